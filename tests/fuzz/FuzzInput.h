// Shared by the fuzz targets: the readers under test open files by name, so each input is written
// to a scratch file of this process first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace tavoFuzz {

// A path under $TMPDIR (or /tmp) that belongs to this process, ending in `suffix`.
inline std::string scratchPath(const char* suffix)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/tavo-fuzz-" + std::to_string(getpid()) + suffix;
}

// Replaces the file at `path` with `size` bytes; aborts when that fails, since every later result
// would be meaningless.
inline void writeInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write the fuzz input to %s\n", path.c_str());
        std::abort();
    }
}

// Stops the run with a message when a property of the code under test does not hold; libFuzzer
// reports it as a crash and keeps the input.
inline void check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace tavoFuzz
