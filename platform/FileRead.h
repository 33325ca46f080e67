// Reading a whole file of outside data (the sync file, pictures, music, time codes): one reader
// with one way to fail, and the result a loader hands back to say what became of its file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavoFramework {
namespace platform {

// How readWholeFile ended.
enum class ReadStatus {
    Read,        // the whole file is in the bytes
    Missing,     // there is no file of that name
    Unreadable,  // it is there but cannot be opened or read (no permission, an input/output fault)
    NotRegular,  // a folder, a FIFO, a device or a socket: nothing is read from it
    TooLarge,    // it holds more than the reader's cap: nothing beyond the cap is read
};

// Reads the whole regular file `name` (a name in the system's style, see filePath) into `bytes`
// (replacing what they held), as long as it holds at most `maxBytes`. Anything but a regular file
// is refused as it is opened, without waiting on it (a FIFO nobody writes to, a terminal) and
// without reading from it (/dev/zero). Unless the file is read, `bytes` is left empty and `error`
// says why in words that follow a file's name ("is not a regular file (a FIFO)", "cannot be read
// (Permission denied)", "is larger than 64 MB"); it is empty when the file is read. Writes nothing.
ReadStatus readWholeFile(const char* name, std::size_t maxBytes, std::vector<unsigned char>& bytes, std::string& error);

// Opens the regular file `name` (a name in the system's style) for reading with the checks and
// refusals of readWholeFile, for a reader that reads the file where it likes instead of whole (the
// music is read as it plays). On Read, `descriptor` is open (blocking reads, closed on exec; the
// caller closes it) and `size` is the file's size in bytes; otherwise `descriptor` is -1 and
// `error` says why, in readWholeFile's words.
ReadStatus openRegularFile(const char* name, std::size_t maxBytes, int& descriptor, std::size_t& size, std::string& error);

// What a loader did with its file: loaded it; found none (the caller decides whether that is worth
// a word); or refused it, having named the file and the reason in one WARNING (not a regular file,
// unreadable, too large, damaged), the reason kept in `error`. True only when loaded, so a caller
// that only asks whether the file loaded writes `if (load(...))`.
struct LoadResult {
    enum Outcome { Loaded, Missing, Refused };
    Outcome outcome = Missing;
    std::string error;  // the reason, when missing or refused

    explicit operator bool() const { return outcome == Loaded; }
};

}  // namespace platform
}  // namespace tavoFramework
