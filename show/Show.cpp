// The owner of the running show.
#include "show/Show.h"

#include "runtime/ShowConstants.h"
#include "show/ShowLayers.h"
#include "show/ShowStartup.h"

namespace tavoFramework {

Show::Show()
{
    // These pointers are handed over before anything opens; their members are declared before the
    // runtime, so they outlive it.
    runtime.setControllers(&controllerList);
    runtime.setMusic(&track);
}

Show::~Show()
{
    // This runs in the destructor body, before any member is destroyed, so the window's last
    // messages still reach a live runtime.
    closeWindow();
}

bool Show::openWindow(const char* title, int width, int height, bool fullscreen)
{
    return glWindow.create(title, width, height, static_cast<float>(SHOW_ASPECT), fullscreen, demoWindowProcedure,
                           &runtime);
}

void Show::prepare(bool startGate)
{
    prepareShow(runtime, &controllerList, glWindow.width, glWindow.height, startGate);
}

void Show::takeMusic(sound::Stream* stream)
{
    track.stream = stream;
    track.loaded = stream != nullptr;
    track.file = showMusicFile;
}

void Show::play()
{
    // run returns only when the show ends, so the music's stream is stopped after the loop.
    runtime.run(glWindow.window);
    if (track.stream)
        sound::stop(track.stream);
}

}  // namespace tavoFramework
