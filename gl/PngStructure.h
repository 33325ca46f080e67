// The chunk structure of a PNG file held in memory, checked before any decoder sees it: a length
// that runs past the end, a failed CRC or an image too large for its data would otherwise make the
// decoder read past the end of its input (without end) or allocate for pixels that cannot come.
#pragma once

#include <cstddef>
#include <string>

namespace tavoFramework {

// Largest picture accepted, in pixels (8192 x 8192): bounds the memory one decode may take.
constexpr unsigned long long maxPngPixels = 8192ull * 8192ull;

// True when `bytes` (`size` of them) are a PNG signature followed by whole chunks, each with a
// valid type and CRC, the first a 13-byte IHDR for a picture of at most maxPngPixels pixels, at
// least one IDAT with enough data to hold that picture, and an IEND (bytes after it are ignored).
// Otherwise false, with `error` saying what does not fit and at which byte.
bool checkPngStructure(const unsigned char* bytes, std::size_t size, std::string& error);

}  // namespace tavoFramework
