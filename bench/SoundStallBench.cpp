// How well the music keeps to the show clock through output stalls, on SDL's dummy audio driver.
// The module is started as the show starts it; a clock on the performance counter stands for the
// show clock, and every 10 ms the loop does what a show frame does: tells the module where the
// clock says the music should be (unless following is off), and takes the Enter read-out's
// quantity, show time minus the music's position, both in seconds as 32-bit floats. Every few
// seconds the device's output is stalled for 20 to 40 ms (the stall's length is random, seeded).
// For each stall it prints the read-out's worst while the output is held up, and its worst from
// the first request delivered after the stall until the next stall; then the worst over the play.
//
//   bench_SoundStallBench [seconds (60)] [seconds between stalls (3)] [follow: 1 on (default), 0 off]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/Time.h"
#include "platform/audio/Sound.h"
#include "platform/Trace.h"
#include "tests/sound/DeviceTap.h"
#include "tests/sound/Mp3Fixture.h"

namespace sound = tavoFramework::sound;
namespace platform = tavoFramework::platform;
namespace deviceTap = tavoTest::deviceTap;

namespace {

double seconds(std::int64_t counterTicks)
{
    return static_cast<double>(counterTicks) / static_cast<double>(platform::performanceFrequency());
}

struct Sample {
    std::int64_t counter;
    double readoutMs;  // show time - music position
};

struct Stall {
    std::int64_t counter;  // when it was asked for
    int milliseconds;
};

// The worst |read-out| of the samples taken from `from` (inclusive) to `to` (exclusive).
double worstBetween(const std::vector<Sample>& samples, std::int64_t from, std::int64_t to)
{
    double worst = 0.0;
    for (const Sample& sample : samples)
        if (sample.counter >= from && sample.counter < to)
            worst = std::max(worst, std::abs(sample.readoutMs));
    return worst;
}

}  // namespace

int main(int argc, char** argv)
{
    const int playSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const double stallEvery = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 3.0;
    const bool follow = argc > 3 ? std::atoi(argv[3]) != 0 : true;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    tavoFramework::Trace::configure({tavoFramework::INFO, tavoFramework::TRACE_DEBUGGER, -1});

    const std::string folder = tavoTest::makeFixtureFolder();
    const std::string file = folder + "/music.mp3";
    if (folder.empty() || !tavoTest::writeMp3(file, tavoTest::sweep(100.0, 5000.0, playSeconds + 2.0, 0.4))) {
        std::fprintf(stderr, "the MP3 file could not be made (is lame installed?)\n");
        return 1;
    }
    if (!sound::init(sound::SAMPLE_RATE, 32, 0)) {
        std::fprintf(stderr, "the dummy audio device did not open\n");
        return 1;
    }
    sound::setBufferSize(2000);
    sound::Stream* stream = sound::openStream(file.c_str(), sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
    std::filesystem::remove_all(folder);
    if (!stream)
        return 1;

    // As the runtime starts the music: play, start the clock, put the stream at 0.
    deviceTap::startRecording(static_cast<std::size_t>(playSeconds) * 200, 0);
    sound::play(stream);
    const std::int64_t start = platform::performanceCounter();
    sound::setPosition(stream, 0);

    std::mt19937 random(12);
    std::vector<Sample> samples;
    std::vector<Stall> stalls;
    const std::int64_t frequency = platform::performanceFrequency();
    const std::int64_t step = frequency / 100;
    const std::int64_t stallStep = static_cast<std::int64_t>(stallEvery * static_cast<double>(frequency));
    std::int64_t nextStall = start + stallStep;
    for (std::int64_t next = start + step; next - start < playSeconds * frequency; next += step) {
        while (platform::performanceCounter() < next)
            platform::sleepMs(1);
        const std::int64_t now = platform::performanceCounter();
        const float showSeconds = static_cast<float>(seconds(now - start));
        if (follow)
            sound::followClock(stream, static_cast<int>(static_cast<double>(showSeconds) * 1000.0));
        const float musicSeconds = static_cast<float>(sound::position(stream) / 1000.0);
        samples.push_back({now, 1000.0 * static_cast<double>(showSeconds - musicSeconds)});
        if (now >= nextStall) {
            const int milliseconds = 20 + static_cast<int>(random() % 21);
            sound::stallOutput(milliseconds);
            stalls.push_back({now, milliseconds});
            nextStall += stallStep;
        }
    }
    const std::int64_t end = platform::performanceCounter();
    sound::stop(stream);
    const deviceTap::Recording recording = deviceTap::recording();

    std::printf("following the clock: %s; device buffer %u frames (%.1f ms); %zu read-outs over %d s\n",
                follow ? "on" : "off", recording.spec.samples, 1000.0 * recording.spec.samples / sound::SAMPLE_RATE,
                samples.size(), playSeconds);
    std::printf("read-out (show time - music position) before the first stall: worst %.1f ms\n",
                worstBetween(samples, start, stalls.empty() ? end : stalls.front().counter));
    double worstAfterRecovery = 0.0;
    for (std::size_t i = 0; i < stalls.size(); ++i) {
        // The stalled request is the first one asked for after the stall was; its sound is delivered
        // when the stall ends. From that delivery on the module has had its chance to catch up.
        const deviceTap::Request* stalled = deviceTap::firstRequestAfter(recording, stalls[i].counter);
        const std::int64_t until = i + 1 < stalls.size() ? stalls[i + 1].counter : end;
        if (!stalled || stalled->delivered >= until) {
            std::printf("stall %2zu at %5.2f s (%d ms): no request after it was recorded\n", i + 1,
                        seconds(stalls[i].counter - start), stalls[i].milliseconds);
            continue;
        }
        const double during = worstBetween(samples, stalls[i].counter, stalled->delivered);
        const double after = worstBetween(samples, stalled->delivered, until);
        worstAfterRecovery = std::max(worstAfterRecovery, after);
        std::printf("stall %2zu at %5.2f s (%d ms, device held up %.1f ms): worst read-out %5.1f ms while held up, "
                    "%5.1f ms after recovery\n",
                    i + 1, seconds(stalls[i].counter - start), stalls[i].milliseconds,
                    1000.0 * seconds(stalled->delivered - stalled->counter), during, after);
    }
    std::printf("worst read-out after recovery, over all %zu stalls: %.1f ms; read-out at the end: %+.1f ms\n",
                stalls.size(), worstAfterRecovery, samples.back().readoutMs);
    return 0;
}
