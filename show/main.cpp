// Entry point of the show: start-up in order (resources, trace, launcher, window, sound,
// controllers, layers, loading), the main loop, and the shut-down. The command line is ignored.
// The result is 0, also after SIGTERM or SIGINT, which take the normal shut-down from any state;
// it is 1 only when there is no resources folder or no display.
// TAVO_START_GATE (1 or 0) is the one difference between the two programs built from this file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "gl/GL_TextureManager.h"
#include "platform/GL_Window.h"
#include "platform/Launcher.h"
#include "platform/Platform.h"
#include "platform/Sound.h"
#include "platform/Trace.h"
#include "runtime/Demo.h"
#include "runtime/MusicTrack.h"
#include "show/ShowLayers.h"
#include "sync/Sync_ControllerList.h"

using namespace tavoFramework;

namespace {

// The demo window: closed until start-up opens it; its destructor closes it at exit if still open.
GL_Window demoWindow;

constexpr float pictureAspect = 1.77f;
constexpr float minimumSoundVersion = 3.75f;

// Reads the show's controllers. The list's reader names a damaged file itself; a file that cannot
// be opened is named here, with the reason, since the whole show then runs without its keys.
void loadSyncFile(Sync_ControllerList& controllers)
{
    const char* const name = "data\\demosynch.dat";
    errno = 0;
    std::FILE* file = platform::openFile(name, "rb");
    if (!file) {
        Trace::write(WARNING, "syncFile",
                     "unable to load file: %s (%s): expected the show's controllers there; every controller starts at 0",
                     name, std::strerror(errno));
        return;
    }
    std::fclose(file);
    controllers.loadFile(name);
}

// Steps from opening the music to stopping it: everything that needs the demo window's context.
void playShow(Demo& demo, const LauncherResult& launch)
{
    // The music track lives until the process ends; without a stream the show runs silent.
    static MusicTrack music;
    if (sound::version() >= minimumSoundVersion) {
        sound::selectDriver(1);
        if (sound::init(44100, 32, 0)) {
            sound::setBufferSize(2000);
            sound::enableSpectrum(true);
        }
    }
    music.stream = sound::openStream("data\\Veltrin - Say My Tirrel.mp3", sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
    music.loaded = music.stream != nullptr;

    // The controller list lives until the process ends; the texture manager until the main loop's end.
    Sync_ControllerList* controllers = new Sync_ControllerList;
    demo.setMusic(&music);
    demo.setTextures(std::make_unique<GL_TextureManager>());
    demo.setControllers(controllers);
    loadSyncFile(*controllers);

    buildShowLayers(demo, launch.width, launch.height, TAVO_START_GATE != 0);
    demo.loadLayers(demoWindow.window);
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
    const LauncherResult launch = Launcher::show();
    // A quit signal in the launcher skips the show, but not the shut-down below.
    const bool quitSignalled = platform::quitRequested();
    if (launch.cancelled && !quitSignalled)
        return 0;
    const bool play = !launch.cancelled && !quitSignalled;

    // Without a window and its GL context nothing can be drawn: the show then ends at once, as it
    // does after its main loop (the window reports why on standard error).
    if (play && demoWindow.create("oru", launch.width, launch.height, pictureAspect, launch.fullscreen, demoWindowProcedure))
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
