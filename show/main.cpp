// Entry point of the show: start-up in order (resources, trace, launcher, window, sound,
// controllers, layers, loading), the main loop, and the shut-down. The command line is ignored.
// The result is 0, also after SIGTERM or SIGINT, which take the normal shut-down from any state;
// it is 1 only when there is no resources folder or no display.
// TAVO_START_GATE (1 or 0) is the one difference between the two show programs built from this
// file; TAVO_EDITOR 1 makes the editor program: an editor attached, the launcher windowed at first.
#include <cstdio>
#include <memory>

#include "editor/Sync_Editor.h"
#include "platform/GL_Window.h"
#include "platform/Launcher.h"
#include "platform/Platform.h"
#include "platform/Sound.h"
#include "platform/Trace.h"
#include "runtime/Demo.h"
#include "runtime/MusicTrack.h"
#include "show/ShowEditor.h"
#include "show/ShowStartup.h"
#include "sync/Sync_ControllerList.h"

using namespace tavoFramework;

namespace {

// The demo window: closed until start-up opens it; its destructor closes it at exit if still open.
GL_Window demoWindow;

constexpr const char* windowTitle = "oru";
constexpr float pictureAspect = 1.77f;

// Steps from opening the music to stopping it: everything that needs the demo window's context.
// The music decodes on a worker thread while the layers load behind the loading picture.
void playShow(Demo& demo, const LauncherResult& launch)
{
    // The music track lives until the process ends; without a stream the show runs silent.
    static MusicTrack music;
    std::future<sound::Stream*> opening = startSoundInBackground();

    // The controller list lives until the process ends; the texture manager until the main loop's end.
    Sync_ControllerList* controllers = new Sync_ControllerList;
    demo.setMusic(&music);
    prepareShow(demo, controllers, launch.width, launch.height, TAVO_START_GATE != 0);
    demo.loadLayers(demoWindow.window);
    warmUpShow(demo);
    music.stream = opening.get();
    music.loaded = music.stream != nullptr;
    // The editor's waveform is read from the music, so it is made once the music is open.
    if (TAVO_EDITOR)
        demo.attachEditor(makeShowEditor(demo, music, windowTitle));
    demo.run(demoWindow.window);

    if (music.stream)
        sound::stop(music.stream);
}

}  // namespace

int main(int, char**)
{
    Demo& demo = Demo::instance();

    platform::catchQuitSignals();
    if (!platform::enterResourceFolder())
        return 1;
    Trace::maxLevel = INFO;
    Trace::outputMode = TRACE_DEBUGGER;
    Trace::write(INFO, "trace", "Trace started");
    Trace::quitLevel = ERROR;
    Trace::write(INFO, "trace", "Enabled quit on trace level: %d", static_cast<int>(Trace::quitLevel));

    if (!platform::openDisplay())
        return 1;
    const LauncherResult launch = Launcher::show(TAVO_EDITOR == 0);
    // A quit signal in the launcher skips the show, but not the shut-down below.
    const bool quitSignalled = platform::quitRequested();
    if (launch.cancelled && !quitSignalled)
        return 0;
    const bool play = !launch.cancelled && !quitSignalled;

    // Without a window and its GL context nothing can be drawn: the show then ends at once, as it
    // does after its main loop (the window reports why on standard error).
    if (play && demoWindow.create(windowTitle, launch.width, launch.height, pictureAspect, launch.fullscreen, demoWindowProcedure))
        playShow(demo, launch);

    demo.setState(DEMO_QUIT);
    demoWindow.destroy();
    if (Trace::outputMode == TRACE_FILE && Trace::file) {
        std::fclose(Trace::file);
        Trace::file = nullptr;
    }
    Trace::write(INFO, "trace", "Trace stopped.");
    return 0;
}
