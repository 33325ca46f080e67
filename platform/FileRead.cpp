// The whole-file reader, on POSIX descriptors: the kind of file is checked on the descriptor that
// is read, so nothing can change it between the check and the read.
#include "platform/FileRead.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>     // open, fcntl
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, close

#include "platform/Platform.h"

namespace tavoFramework {
namespace platform {

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

std::string sizeInWords(std::size_t bytes)
{
    constexpr std::size_t megabyte = 1024 * 1024;
    if (bytes >= megabyte && bytes % megabyte == 0)
        return std::to_string(bytes / megabyte) + " MB";
    return std::to_string(bytes) + " bytes";
}

ReadStatus fail(ReadStatus status, std::string& error, std::string text)
{
    error = std::move(text);
    return status;
}

}  // namespace

ReadStatus readWholeFile(const char* name, std::size_t maxBytes, std::vector<unsigned char>& bytes, std::string& error)
{
    bytes.clear();
    error.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for good and deaf to signals.
    const int descriptor = ::open(filePath(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        const int openError = errno;
        return fail(openError == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, error,
                    std::string(openError == ENOENT ? "does not exist (" : "cannot be opened (") +
                        std::strerror(openError) + ")");
    }
    struct DescriptorCloser {
        int descriptor;
        ~DescriptorCloser() { ::close(descriptor); }
    } closer{descriptor};

    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return fail(ReadStatus::Unreadable, error, std::string("cannot be read (") + std::strerror(errno) + ")");
    if (!S_ISREG(status.st_mode))
        return fail(ReadStatus::NotRegular, error, std::string("is not a regular file (") + kindOf(status.st_mode) + ")");
    const std::string tooLarge = "is larger than " + sizeInWords(maxBytes);
    if (static_cast<unsigned long long>(status.st_size) > maxBytes)
        return fail(ReadStatus::TooLarge, error, tooLarge);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(ReadStatus::Unreadable, error, std::string("cannot be read (") + std::strerror(errno) + ")");

    // The file may grow while it is read: the cap holds for what is read, not for what fstat said.
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int readError = errno;
            bytes.clear();
            bytes.shrink_to_fit();
            return fail(ReadStatus::Unreadable, error, std::string("cannot be read (") + std::strerror(readError) + ")");
        }
        if (count == 0)
            return ReadStatus::Read;
        if (static_cast<std::size_t>(count) > maxBytes - bytes.size()) {
            bytes.clear();
            bytes.shrink_to_fit();
            return fail(ReadStatus::TooLarge, error, tooLarge);
        }
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
}

}  // namespace platform
}  // namespace tavoFramework
