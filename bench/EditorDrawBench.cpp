// The editor's frame at 1280 x 720 beside the show's own frame in the same run: the show drawn by
// the runtime's drawFrame with the show's layer set, then the editor drawn over it with the
// selected controller holding 10, 1,000, 10,000 or 100,000 keys spread over the whole show, all of
// them on screen. Times are the process's processor time (the software renderer's threads too). A second show length (twice as long, same keys) shows that the editor's cost follows
// the keys shown, not the length of the show. Run from the repository root: the layers load the
// show's pictures and the sync file from resources/.
#include <benchmark/benchmark.h>

#include <SDL.h>  // SDL_GL_SwapWindow, SDL_GL_GetCurrentWindow

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/Sync_Editor.h"
#include "gl/Blur.h"
#include "gl/GL_TextureManager.h"
#include "platform/GL_Window.h"
#include "platform/Files.h"
#include "runtime/Demo.h"
#include "show/Show.h"
#include "show/ShowEditor.h"
#include "sync/Sync_ControllerList.h"

using namespace tavoFramework;

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr int framesMeasured = 120;
constexpr int warmUpFrames = 10;
constexpr float frameSeconds = 1.0f / 60.0f;
constexpr std::uint32_t SHOW_SECONDS = SHOW_END_SECONDS;

// One show, loaded once for every benchmark of the run.
struct LoadedShow {
    LoadedShow()
    {
        root = platform::workingDirectory();
        platform::setWorkingDirectory("resources");
        if (!show.openWindow("editor bench", WIDTH, HEIGHT, false))
            return;
        show.prepare(false);
        loaded = show.load();
        initBlur(WIDTH, HEIGHT);
    }
    ~LoadedShow()
    {
        shutdownBlur();
        platform::setWorkingDirectory(root.c_str());
    }

    // One frame of the show at `seconds`, finished.
    void frame(float seconds)
    {
        show.demo().drawFrame(seconds, frameSeconds, nullptr);
    }

    std::string root;
    Show show;
    bool loaded = false;
};

LoadedShow& show()
{
    static LoadedShow instance;
    return instance;
}

void finish()
{
    glFinish();
    SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
}

void showFrame(benchmark::State& state)
{
    LoadedShow& s = show();
    if (!s.loaded) {
        state.SkipWithError("the show did not load");
        return;
    }
    float seconds = 60;
    for (int i = 0; i < warmUpFrames; ++i) {
        s.frame(seconds += frameSeconds);
        finish();
    }
    for (auto _ : state) {
        s.frame(seconds += frameSeconds);
        finish();
    }
}

// range(0): keys of the selected controller; range(1): the show's length in seconds; range(2): 1 to
// compile the timeline's list in every frame, as while a key is dragged (otherwise it is compiled
// only when what it shows changed, i.e. once here).
void editorDraw(benchmark::State& state)
{
    LoadedShow& s = show();
    if (!s.loaded) {
        state.SkipWithError("the show did not load");
        return;
    }
    const int keys = static_cast<int>(state.range(0));
    const std::uint32_t seconds = static_cast<std::uint32_t>(state.range(1));
    Sync_Controller* edited = s.show.controllers().findOrCreate(("bench " + std::to_string(keys)).c_str());
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0, 1);
    edited->keys.clear();
    edited->segments.clear();
    for (int i = 0; i < keys; ++i)
        edited->addKey(static_cast<float>(SHOW_SECONDS) * static_cast<float>(i) / static_cast<float>(keys), value(random));

    const std::uint32_t units = seconds * SHOW_EDITOR_UNITS_PER_SECOND;
    std::vector<std::uint32_t> waveform(units);
    for (std::uint32_t& frame : waveform)
        frame = random() & 0xFFFF0000u;
    Sync_Editor editor(makeShowEditorHost(s.show.demo()), std::move(waveform), units, SHOW_EDITOR_UNITS_PER_SECOND, "", "DejaVu Sans");
    editor.init();
    editor.selectedController = edited;
    editor.timeline.windowEnd = SHOW_SECONDS * SHOW_EDITOR_UNITS_PER_SECOND;  // the keys' span on screen

    // The show's frame is drawn untimed under every editor frame, as in the editor program. The
    // first frames compile the driver's shader variants for every state the editor draws with;
    // they are drawn before the timing starts.
    float time = 60;
    for (int i = 0; i < warmUpFrames; ++i) {
        s.frame(time += frameSeconds);
        glFinish();
        editor.draw();
        finish();
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.frame(time += frameSeconds);
        glFinish();
        state.ResumeTiming();
        if (state.range(2))
            editor.timeline.rebuild();
        editor.draw();
        finish();
    }
    state.counters["keys"] = keys;
}

}  // namespace

BENCHMARK(showFrame)->Iterations(framesMeasured)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

BENCHMARK(editorDraw)
    ->ArgNames({"keys", "showSeconds", "compileEveryFrame"})
    ->Args({10, SHOW_SECONDS, 0})
    ->Args({1000, SHOW_SECONDS, 0})
    ->Args({10000, SHOW_SECONDS, 0})
    ->Args({100000, SHOW_SECONDS, 0})
    ->Args({1000, 2 * SHOW_SECONDS, 0})
    ->Args({10, SHOW_SECONDS, 1})
    ->Args({1000, SHOW_SECONDS, 1})
    ->Args({10000, SHOW_SECONDS, 1})
    ->Args({100000, SHOW_SECONDS, 1})
    ->Args({1000, 2 * SHOW_SECONDS, 1})
    ->Iterations(framesMeasured)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
