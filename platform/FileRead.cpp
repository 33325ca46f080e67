// The whole-file reader, on POSIX descriptors: the kind of file is checked on the descriptor that
// is read, so nothing can change it between the check and the read.
#include "platform/FileRead.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>     // open, fcntl
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, close

#include "platform/Files.h"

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
    constexpr std::size_t gigabyte = 1024 * megabyte;
    if (bytes >= gigabyte && bytes % gigabyte == 0)
        return std::to_string(bytes / gigabyte) + " GB";
    if (bytes >= megabyte && bytes % megabyte == 0)
        return std::to_string(bytes / megabyte) + " MB";
    return std::to_string(bytes) + " bytes";
}

// Closes a descriptor when it goes out of scope, unless it was handed on (-1).
struct DescriptorCloser {
    int descriptor;
    ~DescriptorCloser()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

std::string tooLargeFor(std::size_t maxBytes)
{
    return "is larger than " + sizeInWords(maxBytes);
}

ReadStatus fail(ReadStatus status, std::string& error, std::string text)
{
    error = std::move(text);
    return status;
}

}  // namespace

ReadStatus openRegularFile(const char* name, std::size_t maxBytes, int& descriptor, std::size_t& size, std::string& error)
{
    descriptor = -1;
    size = 0;
    error.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for good and deaf to signals.
    const int opened = ::open(filePath(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) {
        const int openError = errno;
        return fail(openError == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, error,
                    std::string(openError == ENOENT ? "does not exist (" : "cannot be opened (") +
                        std::strerror(openError) + ")");
    }
    DescriptorCloser closer{opened};
    struct stat status;
    if (::fstat(opened, &status) != 0)
        return fail(ReadStatus::Unreadable, error, std::string("cannot be read (") + std::strerror(errno) + ")");
    if (!S_ISREG(status.st_mode))
        return fail(ReadStatus::NotRegular, error, std::string("is not a regular file (") + kindOf(status.st_mode) + ")");
    if (static_cast<unsigned long long>(status.st_size) > maxBytes)
        return fail(ReadStatus::TooLarge, error, tooLargeFor(maxBytes));
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(ReadStatus::Unreadable, error, std::string("cannot be read (") + std::strerror(errno) + ")");
    descriptor = opened;
    size = static_cast<std::size_t>(status.st_size);
    closer.descriptor = -1;
    return ReadStatus::Read;
}

ReadStatus readWholeFile(const char* name, std::size_t maxBytes, std::vector<unsigned char>& bytes, std::string& error)
{
    bytes.clear();
    int descriptor = -1;
    std::size_t size = 0;
    const ReadStatus opened = openRegularFile(name, maxBytes, descriptor, size, error);
    if (opened != ReadStatus::Read)
        return opened;
    DescriptorCloser closer{descriptor};
    const std::string tooLarge = tooLargeFor(maxBytes);
    // The file may grow while it is read: the cap holds for what is read, not for what fstat said.
    bytes.reserve(size);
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
