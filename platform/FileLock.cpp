// The lock file behind FileLock: flock on the open file, the holder's process id as its content.
// The holder removes the file when it lets go, so a caller that opened the file just before that
// may lock a file that no longer has the name; it checks that the name still leads to the file it
// locked, and tries again otherwise.
#include "platform/FileLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>     // open
#include <sys/file.h>  // flock
#include <sys/stat.h>  // fstat, stat
#include <unistd.h>    // pread, pwrite, ftruncate, unlink, close, getpid

#include "platform/Files.h"

namespace tavoFramework {
namespace platform {

namespace {

constexpr int attempts = 16;  // renewed lock files in a row before giving up

// The process id written in an open lock file; 0 when it holds none.
int readHolder(int descriptor)
{
    char text[32] = {};
    const ssize_t count = ::pread(descriptor, text, sizeof text - 1, 0);
    if (count <= 0)
        return 0;
    text[count] = 0;
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

bool sameFile(int descriptor, const std::string& path)
{
    struct stat opened{};
    struct stat named{};
    return ::fstat(descriptor, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}  // namespace

FileLock::Result FileLock::acquire(const char* name)
{
    release();
    holderId = 0;
    failureText.clear();
    const std::string lockPath = filePath(name);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int opened = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (opened < 0) {
            failureText = "cannot open " + lockPath + ": " + std::strerror(errno);
            return Result::Failed;
        }
        if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK)
                holderId = readHolder(opened);
            else
                failureText = "cannot lock " + lockPath + ": " + std::strerror(error);
            ::close(opened);
            return error == EWOULDBLOCK ? Result::HeldByOther : Result::Failed;
        }
        if (!sameFile(opened, lockPath)) {
            ::close(opened);  // its holder removed it between the open and the lock
            continue;
        }
        const std::string id = std::to_string(::getpid()) + "\n";
        if (::ftruncate(opened, 0) != 0 || ::pwrite(opened, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size())) {
            failureText = "cannot write " + lockPath + ": " + std::strerror(errno);
            ::unlink(lockPath.c_str());
            ::close(opened);
            return Result::Failed;
        }
        descriptor = opened;
        path = lockPath;
        return Result::Taken;
    }
    failureText = "cannot lock " + lockPath + ": it is removed and made again all the time";
    return Result::Failed;
}

void FileLock::release()
{
    if (descriptor < 0)
        return;
    // Removed while still locked, so nobody locks the old file after this holder let go.
    ::unlink(path.c_str());
    ::close(descriptor);
    descriptor = -1;
    path.clear();
}

}  // namespace platform
}  // namespace tavoFramework
