// From the click on "launch" to the first show frame, against the pacing that the loading
// sequence requires, both measured in the same run, round after round (medians):
//   pacing:      the loading frames alone, their draws and their sleeps: the runtime loading four
//                layers that have nothing to load, its loading picture already decoded;
//   start-up:    what the show does after the launcher closes (show/ShowStartup.h): the window,
//                the sound library, the music, the sync file, the layers built and loaded, the
//                blur made, then the first show frame drawn and finished; with the time of each
//                step, and of the next two frames, which a warmed-up first frame should not exceed.
// Run from the repository root:
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/bench/bench_StartupBench [rounds [music-first]]
// "music-first" decodes the music before the loading, as start-up did before it overlapped them.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gl/Blur.h"
#include "gl/GL_TextureManager.h"
#include "platform/GL_Window.h"
#include "platform/OpenGL.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "platform/audio/Sound.h"
#include "runtime/Demo.h"
#include "runtime/Layer_Base.h"
#include "runtime/ShowConstants.h"
#include "show/Show.h"
#include "show/ShowStartup.h"

using namespace tavoFramework;

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr float frameSeconds = 1.0f / 60.0f;

double seconds()
{
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

class NothingToLoad : public Layer_Base {
public:
    bool load(GL_TextureManager*, Sync_ControllerList*) override { return true; }
    void update(const Demo_FrameTime&) override {}
    void render() override {}
    void unload() override {}
};

double processorSeconds();

// The loading frames of four layers, as the show has four: their draws, swaps and sleeps. The
// processor time of the same goes to `cpu`.
double pacing(std::vector<double>& cpu)
{
    GL_Window window;
    if (!window.create("bench", width, height, static_cast<float>(SHOW_ASPECT), false, platform::defaultWindowProcedure))
        return 0;
    double elapsed = 0;
    {
        Demo demo;
        demo.setTextures(std::make_unique<GL_TextureManager>());
        demo.textures()->getTexture("data\\textures\\loading.png", GL_REPEAT, GL_REPEAT);
        for (const char* name : {"a", "b", "c", "d"})
            demo.addLayer(name, std::make_unique<NothingToLoad>());
        glFinish();
        const double start = seconds();
        const double cpuStart = processorSeconds();
        demo.loadLayers(window.window);
        glFinish();
        elapsed = seconds() - start;
        cpu.push_back(processorSeconds() - cpuStart);
    }
    window.destroy();
    return elapsed;
}

enum Step { WINDOW, SOUND, PREPARE, LOADING, MUSIC, BLUR, FIRST_FRAME, STEPS };
const char* const stepNames[STEPS] = {"window", "sound started (worker)", "sync file and layers built", "loading and warm-up",
                                      "waiting for the music", "blur made", "first frame"};

// Processor seconds of the whole process, all threads (the music's worker and the driver's
// included): what each step costs, whatever else loads the machine.
double processorSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The seconds of each step (wall clock, and processor time in `cpu`); `later` gets the two frames
// after the first.
// With `musicFirst` the music is decoded before the loading starts, as the show once did.
void startUp(bool musicFirst, std::vector<double> (&steps)[STEPS], std::vector<double> (&cpu)[STEPS],
             std::vector<double>& total, std::vector<double>& later, std::vector<double>& laterCpu)
{
    double mark = seconds();
    double cpuMark = processorSeconds();
    const double start = mark;
    auto lap = [&](Step step) {
        const double now = seconds();
        const double cpuNow = processorSeconds();
        steps[step].push_back(now - mark);
        cpu[step].push_back(cpuNow - cpuMark);
        mark = now;
        cpuMark = cpuNow;
    };
    {
        // The show goes at the block's end: its layers, then its window.
        Show show;
        if (!show.openWindow("bench", width, height, false))
            return;
        lap(WINDOW);
        std::future<sound::Stream*> opening = startSoundInBackground();
        if (musicFirst)
            opening.wait();
        lap(SOUND);
        Demo& demo = show.demo();
        show.prepare(false);
        lap(PREPARE);
        show.load();
        warmUpShow(demo);
        lap(LOADING);
        sound::Stream* stream = opening.get();
        lap(MUSIC);
        initBlur(width, height);
        lap(BLUR);
        const std::vector<float> spectrum(512, 0.05f);
        demo.drawFrame(0.0f, 0.0f, spectrum.data());
        platform::swapBuffers(show.window().window);
        glFinish();
        lap(FIRST_FRAME);
        total.push_back(mark - start);
        for (int frame = 1; frame <= 2; ++frame) {
            demo.drawFrame(frameSeconds * static_cast<float>(frame), frameSeconds, spectrum.data());
            platform::swapBuffers(show.window().window);
            glFinish();
            const double now = seconds();
            const double cpuNow = processorSeconds();
            later.push_back(now - mark);
            laterCpu.push_back(cpuNow - cpuMark);
            mark = now;
            cpuMark = cpuNow;
        }
        if (stream)
            sound::stop(stream);
        shutdownBlur();
    }
    // Each round starts the sound as a program starting afresh does (a reopen would wait for the
    // device's thread).
    sound::shutdown();
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool musicFirst = argc > 2 && std::string(argv[2]) == "music-first";
    platform::returnLargeBlocksWhenFreed();  // as the show's main does
    const std::string root = platform::workingDirectory();
    platform::setWorkingDirectory("resources");
    std::vector<double> paced;
    std::vector<double> pacedCpu;
    std::vector<double> total;
    std::vector<double> later;
    std::vector<double> laterCpu;
    std::vector<double> steps[STEPS];
    std::vector<double> cpu[STEPS];
    for (int round = 0; round < rounds; ++round) {
        paced.push_back(pacing(pacedCpu));
        startUp(musicFirst, steps, cpu, total, later, laterCpu);
    }
    platform::setWorkingDirectory(root.c_str());

    const double pace = median(paced);
    const double whole = median(total);
    std::printf("%dx%d, %d rounds (medians)\n", width, height, rounds);
    std::printf("  mandated pacing (42 loading frames, draws and sleeps): %.3f s\n", pace);
    std::printf("  click to first show frame:                             %.3f s = %.2f x the pacing\n", whole,
                whole / pace);
    for (int step = 0; step < STEPS; ++step)
        std::printf("    %-28s %.3f s (processor %.3f s)\n", stepNames[step], median(steps[step]), median(cpu[step]));
    std::printf("  a later frame:                                         %.3f s (processor %.3f s)\n", median(later),
                median(laterCpu));
    // On a loaded machine the wall clock stretches every step that computes, the sleeps do not.
    // A figure the load hardly moves: the 42 sleeps of 10 ms plus the processor time of all
    // threads, as if nothing ran in parallel (so it counts the music's worker in full; waits
    // without computing, such as the sound device's opening, are not in it).
    double startCpu = 0;
    for (int step = 0; step < STEPS; ++step)
        startCpu += median(cpu[step]);
    const double sleeps = 0.42;
    std::printf("  sleeps + processor time: pacing %.3f s, start-up %.3f s = %.2f x the pacing\n",
                sleeps + median(pacedCpu), sleeps + startCpu, (sleeps + startCpu) / (sleeps + median(pacedCpu)));
    return 0;
}
