// What the show's frame costs, in a unit that the machine's load cancels out: one textured,
// additively blended full-screen quad at the same size, timed in the same run, interleaved round
// by round with the frames, medians over the rounds. Times are the process's processor time (all
// of the driver's threads), which a loaded machine disturbs far less than the wall clock. The show is the real one: its layer set
// (buildShowLayers), loaded by the runtime and drawn by Demo::drawFrame, once with the render
// savings on and once with them off (the frames the long way), so "against before" is a ratio of
// the same run.
//   fixed frames: every light lit and swinging, the prompter shown, blur off and at factor 1;
//   watching:     the fixed frames with the render savings on, once as above and once with the
//                 main loop's poll of the resource files' watcher (as with --watch) in the frame;
//   whole show:   the real sync file, 40 show times evenly over the song (0 to 228 s) and 10 over
//                 the rest of the show; the mean frame over them (at 1280 x 720 only).
// Run from the repository root (the layers load the show's pictures from resources/):
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/bench/bench_ShowFrameBench [rounds]
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gl/Blur.h"
#include "gl/GL_MemTexture.h"
#include "gl/GL_TextureManager.h"
#include "gl/RenderSavings.h"
#include "gl/ScreenQuad.h"
#include "platform/GL_Window.h"
#include "platform/OpenGL.h"
#include "platform/FileWatcher.h"
#include "platform/Files.h"
#include "platform/MessageQueue.h"
#include "platform/Time.h"
#include "runtime/Demo.h"
#include "runtime/ShowConstants.h"
#include "show/ShowLayers.h"
#include "show/ShowStartup.h"
#include "sync/Sync_ControllerList.h"

using namespace tavoFramework;

namespace {

constexpr float frameSeconds = 1.0f / 60.0f;
constexpr float songEnd = 228.0f;       // seconds: the song has rung out
constexpr float showEnd = static_cast<float>(SHOW_END_SECONDS);
constexpr int songSamples = 40;
constexpr int restSamples = 10;
constexpr int quadSamplesPerRound = 3;  // each one quad, finished on its own like a frame

// Processor seconds of the whole process, every thread of the GL driver included: unlike the wall
// clock, they hardly grow when other programs load the machine. Frames end with glFinish.
double seconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// The unit: a window-sized picture of noise drawn over the whole window, added onto it.
class ReferenceQuad {
public:
    ReferenceQuad(int width, int height)
    {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
        unsigned state = 12345;
        for (unsigned char& byte : pixels) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<unsigned char>(state >> 24);
        }
        texture.upload(pixels.data(), width, height, GL_RGB, GL_REPEAT, GL_REPEAT);
    }
    ~ReferenceQuad() { texture.release(); }

    // Seconds for one quad, finished.
    double time()
    {
        glFinish();
        const double start = seconds();
        texture.bind(GL_TEXTURE0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColor3f(1, 1, 1);
        drawScreenQuad(false);
        glDisable(GL_BLEND);
        texture.unbind();
        glFinish();
        return seconds() - start;
    }

private:
    GL_MemTexture texture;
};

// One loaded show: its own controllers (keyed from the sync file, or set by hand), its layers
// loaded with the savings as they were switched at loading.
struct Show {
    Sync_ControllerList controllers;
    Demo demo;  // ends before the window: the layers go while the context is current

    Show(GL_Window& window, int width, int height, bool savings, bool syncFile)
    {
        setRenderSavings(savings);
        demo.setControllers(&controllers);
        demo.setTextures(std::make_unique<GL_TextureManager>());
        if (syncFile && !controllers.loadFile(SHOW_SYNC_FILE))
            std::fprintf(stderr, "the sync file did not load\n");
        buildShowLayers(demo, width, height, false);
        loaded = demo.loadLayers(window.window);
    }

    // Seconds for the frame at show time `at`, finished; with `watcher`, its poll of the main loop
    // is part of the frame.
    double time(float at, const std::vector<float>& spectrum, bool savings, platform::FileWatcher* watcher = nullptr,
                WindowHandle window = nullptr)
    {
        setRenderSavings(savings);
        glFinish();
        const double start = seconds();
        if (watcher)
            watcher->postChanges(window);
        demo.drawFrame(at, frameSeconds, spectrum.data());
        glFinish();
        return seconds() - start;
    }

    bool loaded = false;
};

// Every light lit and swinging, the prompter shown, the chosen blur; without keys, the frame's
// evaluation keeps these values.
void setFixedFrame(Sync_ControllerList& controllers, float blur)
{
    controllers.findOrCreate("stagelight")->value = 1;
    controllers.findOrCreate("rotate stagelight")->value = 1;
    controllers.findOrCreate("change stagelight")->value = 1;
    controllers.findOrCreate("Karaoke: Text Transparency")->value = 1;
    controllers.findOrCreate("Karaoke: Text Position (Y)")->value = 0.25f;
    controllers.findOrCreate("Karaoke: Point Size")->value = 0.2f;
    controllers.findOrCreate("Postprocessor: blur factor")->value = blur;
}

// The whole show is measured only when `wholeShow` is set (it takes the longest).
void measureSize(int width, int height, int rounds, bool wholeShow)
{
    GL_Window window;
    if (!window.create("bench", width, height, static_cast<float>(SHOW_ASPECT), false, platform::defaultWindowProcedure)) {
        std::printf("%dx%d: no GL window\n", width, height);
        return;
    }
    initBlur(width, height);
    const std::vector<float> spectrum(512, 0.05f);
    {
        ReferenceQuad quad(width, height);
        // [savings off, on]
        std::unique_ptr<Show> fixed[2] = {std::make_unique<Show>(window, width, height, false, false),
                                          std::make_unique<Show>(window, width, height, true, false)};
        std::unique_ptr<Show> whole[2];
        if (wholeShow) {
            whole[0] = std::make_unique<Show>(window, width, height, false, true);
            whole[1] = std::make_unique<Show>(window, width, height, true, true);
        }
        if (!fixed[0]->loaded || !fixed[1]->loaded || (wholeShow && (!whole[0]->loaded || !whole[1]->loaded))) {
            std::printf("%dx%d: a layer did not load\n", width, height);
        } else {
            std::vector<float> times;
            for (int i = 0; wholeShow && i < songSamples; ++i)
                times.push_back(songEnd * (static_cast<float>(i) + 0.5f) / songSamples);
            for (int i = 0; wholeShow && i < restSamples; ++i)
                times.push_back(songEnd + (showEnd - songEnd) * (static_cast<float>(i) + 0.5f) / restSamples);

            // Per round: quad, then each fixed frame, then the whole show, interleaving on and off.
            std::vector<double> quadTimes;
            std::vector<double> fixedRatio[2][2];  // [blur off, on][savings off, on]
            std::vector<double> fixedTimes[2][2];
            std::vector<double> watchTimes[2];  // [not watching, watching], savings on, blur 1
            platform::FileWatcher watcher(showWatchedFolders());
            std::vector<std::vector<double>> wholeTimes[2];  // [savings][time] over rounds
            wholeTimes[0].assign(times.size(), {});
            wholeTimes[1].assign(times.size(), {});
            float at = 1.0f;
            for (int round = 0; round < rounds; ++round) {
                std::vector<double> roundQuads;
                for (int i = 0; i < quadSamplesPerRound; ++i)
                    roundQuads.push_back(quad.time());
                const double q = median(roundQuads);
                quadTimes.insert(quadTimes.end(), roundQuads.begin(), roundQuads.end());
                for (int blur = 0; blur < 2; ++blur) {
                    for (int savings = 0; savings < 2; ++savings) {
                        setFixedFrame(fixed[savings]->controllers, static_cast<float>(blur));
                        at += frameSeconds;
                        const double t = fixed[savings]->time(at, spectrum, savings != 0);
                        fixedTimes[blur][savings].push_back(t);
                        fixedRatio[blur][savings].push_back(t / q);
                    }
                }
                setFixedFrame(fixed[1]->controllers, 1.0f);
                for (int watching = 0; watching < 2; ++watching) {
                    at += frameSeconds;
                    watchTimes[watching].push_back(
                        fixed[1]->time(at, spectrum, true, watching ? &watcher : nullptr, window.window));
                }
                for (std::size_t i = 0; i < times.size(); ++i)
                    for (int savings = 0; savings < 2; ++savings)
                        wholeTimes[savings][i].push_back(whole[savings]->time(times[i], spectrum, savings != 0));
            }
            const double unit = median(quadTimes);
            std::printf("%dx%d, %d rounds: reference quad %.3f ms (median)\n", width, height, rounds, unit * 1000);
            const char* blurName[2] = {"blur off", "blur 1  "};
            for (int blur = 0; blur < 2; ++blur)
                std::printf("  frame, %s: savings off %7.2f ms = %5.2f quads | on %7.2f ms = %5.2f quads | on/off %.3f\n",
                            blurName[blur], median(fixedTimes[blur][0]) * 1000, median(fixedRatio[blur][0]),
                            median(fixedTimes[blur][1]) * 1000, median(fixedRatio[blur][1]),
                            median(fixedTimes[blur][1]) / median(fixedTimes[blur][0]));
            std::printf("  frame, blur 1, savings on: not watching %7.3f ms | watching %7.3f ms | watching/not %.3f\n",
                        median(watchTimes[0]) * 1000, median(watchTimes[1]) * 1000,
                        median(watchTimes[1]) / median(watchTimes[0]));
            {
                // The poll alone, which is all that watching adds to a frame while no file changes.
                constexpr int polls = 100000;
                const std::int64_t begin = platform::performanceCounter();
                for (int i = 0; i < polls; ++i)
                    watcher.postChanges(window.window);
                const double perPoll = static_cast<double>(platform::performanceCounter() - begin) /
                                       static_cast<double>(platform::performanceFrequency()) / polls;
                std::printf("  the watcher's poll alone: %.2f us a frame (wall clock, mean of %d)\n", perPoll * 1e6, polls);
            }
            // The mean over show times of each time's median frame.
            std::vector<double> perTime[2][3];  // [savings][all, song, rest]
            for (int savings = 0; savings < 2; ++savings) {
                for (std::size_t i = 0; i < times.size(); ++i) {
                    const double m = median(wholeTimes[savings][i]);
                    perTime[savings][0].push_back(m);
                    perTime[savings][i < static_cast<std::size_t>(songSamples) ? 1 : 2].push_back(m);
                }
            }
            const char* partName[3] = {"whole show (50 times)", "song (40 times)      ", "rest (10 times)      "};
            for (int part = 0; wholeShow && part < 3; ++part) {
                const double off = mean(perTime[0][part]);
                const double on = mean(perTime[1][part]);
                std::printf("  mean frame, %s: savings off %7.2f ms = %5.2f quads | on %7.2f ms = %5.2f quads | on/off %.3f\n",
                            partName[part], off * 1000, off / unit, on * 1000, on / unit, on / off);
            }
        }
    }
    setRenderSavings(true);
    shutdownBlur();
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string root = platform::workingDirectory();
    platform::setWorkingDirectory("resources");
    measureSize(1280, 720, rounds, true);
    measureSize(1920, 1080, rounds, false);
    platform::setWorkingDirectory(root.c_str());
    return 0;
}
