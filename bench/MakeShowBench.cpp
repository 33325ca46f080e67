// Time to make a show for a 4-minute song: a WAV file of plucked tones on a 120 BPM beat with a
// louder half-minute every minute, and LRC lyrics of 60 lines of six words, made into a folder
// under the temporary folder with the maker's own progress lines. Prints the seconds of each run
// and the best. Run from anywhere:
//   ./build/bench/bench_MakeShowBench [RUNS]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/lib/ContentFiles.h"
#include "tools/lib/ShowMaker.h"
#include "tools/lib/StereoAudio.h"
#include "tools/lib/WaveFile.h"

using namespace tavoFramework;

namespace {

constexpr double songSeconds = 240;
constexpr double pi = 3.14159265358979323846;

StereoAudio song()
{
    StereoAudio audio(44100, static_cast<std::size_t>(songSeconds * 44100));
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        const double level = std::fmod(t, 60.0) >= 30.0 ? 1.0 : 0.3;
        const double pluck = std::exp(-8.0 * std::fmod(t, 0.5)) * std::sin(2 * pi * 110.0 * t);
        const double chord = std::sin(2 * pi * (330.0 + 110.0 * std::floor(std::fmod(t / 8.0, 3.0))) * t);
        audio.left[i] = static_cast<float>(0.5 * pluck + 0.2 * level * chord);
        audio.right[i] = static_cast<float>(0.4 * pluck + 0.2 * level * chord);
    }
    return audio;
}

std::string lyrics()
{
    const char* const words[] = {"leave", "the", "lights", "on", "and", "sing", "along", "tonight"};
    std::string text = "[ti:Four Minutes]\n[ar:The Bench]\n";
    for (int line = 0; line < 60; ++line) {
        const double seconds = 2.0 + line * 3.9;
        char time[32];
        std::snprintf(time, sizeof time, "[%02d:%05.2f]", static_cast<int>(seconds / 60), std::fmod(seconds, 60.0));
        text += time;
        for (int word = 0; word < 6; ++word)
            text += std::string(word ? " " : "") + words[(line * 3 + word) % 8];
        text += "\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench-makeshow";
    std::filesystem::remove_all(folder);
    MakeShowOptions options;
    options.music = (folder / "song.wav").string();
    options.lyrics = (folder / "song.lrc").string();
    options.output = (folder / "show").string();
    options.force = true;
    if (!writeContentFile(options.music, encodeWave(song())) || !writeContentFile(options.lyrics, lyrics()))
        return 1;

    double best = HUGE_VAL;
    for (int run = 0; run < runs; ++run) {
        const auto started = std::chrono::steady_clock::now();
        const MakeShowResult result = ShowMaker::make(options, stdout, stderr);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (result.status != MakeShowResult::Made) {
            std::fprintf(stderr, "%s\n", result.message.c_str());
            return 1;
        }
        std::printf("run %d: a %.0f s song made into a show in %.2f s\n", run + 1, songSeconds, seconds);
        best = std::min(best, seconds);
    }
    std::printf("best: %.2f s\n", best);
    std::filesystem::remove_all(folder);
    return 0;
}
