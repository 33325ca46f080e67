// Stamping a file: its size and a hash of its content, read in chunks.
#include "platform/FileStamp.h"

#include <cerrno>

#include <fcntl.h>     // open
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, close

#include "platform/Files.h"

namespace tavoFramework {
namespace platform {

FileStamp stampFile(const char* name)
{
    FileStamp stamp;
    const int descriptor = ::open(filePath(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return stamp;
    stamp.exists = true;
    struct stat status{};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        stamp.regular = true;
        // Each byte is XORed in and then multiplied by the prime, so an empty file keeps this
        // starting value as its hash.
        std::uint64_t hash = 14695981039346656037ULL;
        unsigned char chunk[65536];
        for (;;) {
            const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR)
                continue;
            // A read error ends the loop just as the end of the file does, and the stamp keeps
            // what was read before it.
            if (count <= 0)
                break;
            for (ssize_t i = 0; i < count; ++i)
                hash = (hash ^ chunk[i]) * 1099511628211ULL;
            stamp.size += static_cast<std::uint64_t>(count);
        }
        stamp.hash = hash;
    }
    ::close(descriptor);
    return stamp;
}

}  // namespace platform
}  // namespace tavoFramework
