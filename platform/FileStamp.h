// What a file held when it was looked at: enough to tell later whether another program replaced
// or changed it since (an editor about to save over a file it did not write last).
#pragma once

#include <cstdint>

namespace tavoFramework {
namespace platform {

struct FileStamp {
    bool exists = false;     // false: nothing of that name could be opened
    bool regular = false;    // a regular file (only these are read for the size and hash)
    std::uint64_t size = 0;  // bytes
    std::uint64_t hash = 0;  // 64-bit FNV-1a of the whole content

    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && regular == other.regular && size == other.size && hash == other.hash;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// Stamps the file `name` (a name in the system's style) as it is now. Never blocks on a FIFO or a
// device: only a regular file, checked on the opened descriptor, is read.
FileStamp stampFile(const char* name);

}  // namespace platform
}  // namespace tavoFramework
