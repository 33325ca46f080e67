// Frames per second of the show's frame drawn off-screen: the show's own layer set (built by
// buildShowLayers, loaded by the runtime) drawn by Demo::drawFrame, so the post-processor's two
// uses around the stage lights and the karaoke prompter come in the show's slot order; with the
// post-processor's blur off and at factor 1, at 1280 x 720 and 1920 x 1080; beside a frame that
// only clears and swaps, so the ratio shows what the layers cost. Run from the repository root:
// the layers load the show's pictures from resources/ (a missing picture is drawn without it).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/Blur.h"
#include "gl/GL_TextureManager.h"
#include "platform/GL_Window.h"
#include "platform/OpenGL.h"
#include "platform/Platform.h"
#include "runtime/Demo.h"
#include "show/ShowLayers.h"
#include "sync/Sync_ControllerList.h"

using namespace tavoFramework;

namespace {

constexpr int framesMeasured = 60;
constexpr float frameSeconds = 1.0f / 60.0f;
constexpr float pictureAspect = 1.77f;  // the show's

// The show's window on the off-screen driver; no message is taken while measuring.
bool openWindow(GL_Window& window, int width, int height)
{
    return window.create("bench", width, height, pictureAspect, false, platform::defaultWindowProcedure);
}

// Swapped, and finished so that the measured time holds the whole of the frame's drawing.
void swapFrame(GL_Window& window)
{
    platform::swapBuffers(window.window);
    glFinish();
}

void clearAndSwap(benchmark::State& state)
{
    GL_Window window;
    if (!openWindow(window, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("no GL window");
        return;
    }
    // Cleared as the main loop clears a frame.
    for (auto _ : state) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        swapFrame(window);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// range(0) x range(1): the window; range(2): the blur factor in hundredths.
void showFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    GL_Window window;
    if (!openWindow(window, width, height)) {
        state.SkipWithError("no GL window");
        return;
    }
    const std::string root = platform::workingDirectory();
    platform::setWorkingDirectory("resources");
    initBlur(width, height);
    {
        Sync_ControllerList controllers;
        Demo demo;  // ends before the window: the layers go while the context is current
        demo.setControllers(&controllers);
        demo.setTextures(std::make_unique<GL_TextureManager>());
        buildShowLayers(demo, width, height, false);
        if (!demo.loadLayers(window.window)) {
            state.SkipWithError("a layer did not load");
        } else {
            // Every light lit and swinging, the prompter shown, the chosen blur. The controllers
            // have no keys, so the frame's evaluation keeps these values.
            controllers.findOrCreate("stagelight")->value = 1;
            controllers.findOrCreate("rotate stagelight")->value = 1;
            controllers.findOrCreate("change stagelight")->value = 1;
            controllers.findOrCreate("Karaoke: Text Transparency")->value = 1;
            controllers.findOrCreate("Karaoke: Text Position (Y)")->value = 0.25f;
            controllers.findOrCreate("Karaoke: Point Size")->value = 0.2f;
            controllers.findOrCreate("Postprocessor: blur factor")->value = static_cast<float>(state.range(2)) / 100.0f;

            const std::vector<float> spectrum(512, 0.05f);
            float seconds = 0;
            for (auto _ : state) {
                seconds += frameSeconds;
                demo.drawFrame(seconds, frameSeconds, spectrum.data());
                swapFrame(window);
            }
            state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        }
    }
    shutdownBlur();
    platform::setWorkingDirectory(root.c_str());
}

}  // namespace

BENCHMARK(clearAndSwap)
    ->ArgNames({"width", "height"})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Iterations(framesMeasured)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(showFrame)
    ->ArgNames({"width", "height", "blur%"})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 100})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 100})
    ->Iterations(framesMeasured)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
