// Replacing a file so that readers see either the old or the new content, never a half-written
// one, and so that a save cut short (the process killed, the disk full) leaves nothing behind: the
// bytes go to an unnamed file in the same folder (O_TMPFILE), which gets a name only once it is
// complete and flushed, just before it is renamed over the target. Where the file system has no
// unnamed files, a named temporary stands in. Either way a temporary can outlive its process only
// when that process dies between naming and renaming it; the next save of the same file removes
// such leftovers.
#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>  // opendir: the leftovers of earlier saves
#include <fcntl.h>   // open, O_TMPFILE, linkat
#include <signal.h>  // kill(pid, 0): is the process that made a temporary still running
#include <unistd.h>  // write, fsync, close, unlink, getpid

namespace tavoFramework {
namespace platform {

namespace {

// Temporaries are named "<target>.tmp<pid>-<serial>": the process that made one is in its name.
constexpr const char* TEMPORARY_MARK = ".tmp";

// `step` and the system's reason for the latest failure (errno), as the caller's warning shows it.
void noteFailure(std::string* reason, const char* step)
{
    if (reason)
        *reason = std::string(step) + ": " + std::strerror(errno);
}

bool writeAll(int descriptor, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Writes `size` bytes to `descriptor` and flushes them to disk; false with the reason noted.
bool writeAndFlush(int descriptor, const void* data, std::size_t size, std::string* reason)
{
    if (!writeAll(descriptor, static_cast<const unsigned char*>(data), size)) {
        noteFailure(reason, "cannot write");
        return false;
    }
    if (::fsync(descriptor) != 0) {
        noteFailure(reason, "cannot flush to disk");
        return false;
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the rename itself durable; a folder that cannot be opened or synced only loses that.
void syncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// The process id in the name of one of `baseName`'s temporaries ("<baseName>.tmp<pid>-<serial>"),
// or 0 when `entry` is no such name.
pid_t temporaryOwner(const char* entry, const std::string& baseName)
{
    const std::string prefix = baseName + TEMPORARY_MARK;
    if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0)
        return 0;
    const char* digits = entry + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || errno != 0 || pid <= 0)
        return 0;
    const char* serial = end + 1;
    std::strtoul(serial, &end, 10);
    if (end == serial || *end != '\0')
        return 0;
    return static_cast<pid_t>(pid);
}

// Removes the temporaries that saves of `path` left when their process died before renaming them.
// Those of running processes (a save in progress elsewhere, or in this process) stay.
void removeLeftovers(const std::string& path)
{
    const std::string folder = folderOf(path);
    const std::string baseName = baseNameOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = temporaryOwner(entry->d_name, baseName);
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        ::unlink((folder + "/" + entry->d_name).c_str());
    }
    ::closedir(dir);
}

// A new temporary name beside `path`, unique to this process and call.
std::string temporaryName(const std::string& path)
{
    static unsigned serial = 0;
    return path + TEMPORARY_MARK + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

// Creates a new named temporary beside `path` for writing; -1 on failure, with the reason noted.
int createNamedTemporary(const std::string& path, std::string& temporary, std::string* reason)
{
    // O_EXCL never reuses a stray file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(path);
        const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0)
            return descriptor;
        if (errno != EEXIST)
            break;
    }
    noteFailure(reason, "cannot create a temporary file");
    return -1;
}

// Gives the unnamed file open as `descriptor` the name `temporary`; false when the system cannot
// (no /proc, or a file system that cannot link it).
bool nameUnnamed(int descriptor, std::string& temporary, const std::string& path)
{
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(path);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

}  // namespace

bool replaceFile(const char* name, const void* data, std::size_t size, std::string* reason)
{
    const std::string path = filePath(name);
    const std::string folder = folderOf(path);
    removeLeftovers(path);

    // Unnamed first: killed while writing, it vanishes with its process. Its mode is what a named
    // temporary gets (0666 less the umask).
    std::string temporary;  // the temporary's name once it has one
    int descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
        if (!writeAndFlush(descriptor, data, size, reason)) {
            ::close(descriptor);
            return false;
        }
        if (!nameUnnamed(descriptor, temporary, path)) {
            ::close(descriptor);  // written in vain: write a named temporary instead
            temporary.clear();
        }
    }
    if (temporary.empty()) {
        descriptor = createNamedTemporary(path, temporary, reason);
        if (descriptor < 0)
            return false;
        if (!writeAndFlush(descriptor, data, size, reason)) {
            ::close(descriptor);
            ::unlink(temporary.c_str());
            return false;
        }
    }

    if (::close(descriptor) != 0) {
        noteFailure(reason, "cannot write");
        ::unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        noteFailure(reason, "cannot put the new file in place");
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

}  // namespace platform
}  // namespace tavoFramework
