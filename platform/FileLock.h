// An advisory lock held through a lock file, so that two processes (an editor started twice on
// the same resources) can tell that one of them already works on a file. The holder writes its
// process id into the lock file; a refused caller is told that id. The lock goes with the holder's
// release or with its process, however that ends.
#pragma once

#include <string>

namespace tavoFramework {
namespace platform {

class FileLock {
public:
    enum class Result {
        Taken,        // this object holds the lock now
        HeldByOther,  // another holder has it (another process, or another FileLock of this one)
        Failed,       // the lock file cannot be made or locked; failure() says why
    };

    FileLock() = default;
    ~FileLock() { release(); }  // releases a lock still held
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on the file `name` (a name in the system's style, made when missing) without
    // waiting, and writes this process's id into it. A lock held before by this object is
    // released first.
    Result acquire(const char* name);

    // Gives the lock up and removes the lock file; nothing when none is held.
    void release();

    bool held() const { return descriptor >= 0; }

    // After HeldByOther: the process id the holder wrote, 0 when it has written none yet.
    int holder() const { return holderId; }

    // After Failed: the step that failed and the system's reason.
    const std::string& failure() const { return failureText; }

private:
    int descriptor = -1;  // the open lock file while the lock is held
    std::string path;     // its path while held
    int holderId = 0;
    std::string failureText;
};

}  // namespace platform
}  // namespace tavoFramework
