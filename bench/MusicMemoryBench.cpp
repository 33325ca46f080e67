// Peak resident memory of the music player against the song's length. For each length a process
// of its own (peak memory is the process's) makes a song of that many minutes from a 10-second
// sweep's MP3 file over and over (its MP3 frames without the information frame, or the whole file
// joined to itself, whose information frame then tells of the first copy only), starts the module as the show does, opens the song, plays it
// from 40 places spread over it (back and forth, 100 ms each, taking spectra as the show does), and
// prints its peak resident set (VmHWM of /proc/self/status) before opening, after opening and at
// the end, with the time the opening took.
//
//   bench_MusicMemoryBench                    # 4 and 60 minutes, both ways
//   bench_MusicMemoryBench MINUTES [joined]   # one length, one way
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ProcessMemory.h"
#include "platform/Time.h"
#include "platform/audio/Sound.h"
#include "tests/sound/Mp3Fixture.h"

namespace sound = tavoFramework::sound;
namespace platform = tavoFramework::platform;

using tavoBench::statusMegabytes;

namespace {

int measure(int minutes, bool joined)
{
    const std::string folder = tavoTest::makeFixtureFolder();
    const std::string source = folder + "/sweep.mp3", song = folder + "/song.mp3";
    std::int64_t period = 0;
    const bool encoded = !folder.empty() && tavoTest::writeMp3(source, tavoTest::sweep(100.0, 8000.0, 10.0, 0.5));
    const int copies = encoded ? static_cast<int>(minutes * 60LL * sound::SAMPLE_RATE /
                                                  (static_cast<std::int64_t>(tavoTest::mp3Frames(tavoTest::fileBytes(source)).size() - 1) * 1152)) + 1
                               : 0;
    if (!encoded || !tavoTest::writeRepeatedMp3(song, source, copies, joined, {}, &period)) {
        std::printf("the song could not be made in %s\n", folder.c_str());
        return 1;
    }
    const double fileMegabytes = static_cast<double>(std::filesystem::file_size(song)) / 1e6;

    setenv("SDL_AUDIODRIVER", "dummy", 0);
    sound::init(sound::SAMPLE_RATE, 32, 0);
    sound::setBufferSize(2000);
    sound::enableSpectrum(true);
    const double before = statusMegabytes("VmHWM:");

    const auto opening = std::chrono::steady_clock::now();
    sound::Stream* stream = sound::openStream(song.c_str(), sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
    const double openSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opening).count();
    if (!stream) {
        std::printf("the song could not be opened\n");
        return 1;
    }
    const double opened = statusMegabytes("VmHWM:");

    sound::play(stream);
    const int lengthMs = minutes * 60 * 1000;
    constexpr int places = 40;
    for (int n = 0; n < places; ++n) {
        sound::setPosition(stream, static_cast<int>(static_cast<std::int64_t>(lengthMs) * ((n * 17) % places) / places));
        for (int step = 0; step < 10; ++step) {
            sound::spectrum();
            platform::sleepMs(10);
        }
    }
    sound::stop(stream);
    std::printf("%3d min song, %s (%.1f MB file): peak resident %.1f MB before opening, %.1f MB opened (in %.2f s), "
                "%.1f MB after playing from %d places\n",
                minutes, joined ? "joined files" : "repeated frames", fileMegabytes, before, opened, openSeconds, statusMegabytes("VmHWM:"), places);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        return measure(std::atoi(argv[1]), argc > 2 && std::string(argv[2]) == "joined");
    int failed = 0;
    for (const char* run : {"4", "60", "4 joined", "60 joined"})
        failed |= std::system((std::string("'") + argv[0] + "' " + run).c_str());
    return failed == 0 ? 0 : 1;
}
