// The LRC reader (line times and word times) on any text: it either refuses it with a reason or
// gives lines of named syllables at finite times from 0 on, in order within each line.
#include <cmath>
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/LyricsChecks.h"
#include "tools/lib/TimedLyrics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tavoFramework::TimedLyrics lyrics;
    tavoFramework::LyricProblem error;
    const bool read = tavoFramework::lyrics::readLrc(std::string(reinterpret_cast<const char*>(data), size), lyrics, error);
    tavoFuzz::checkLyrics(read, lyrics, error);
    return 0;
}
