// The running show and what it owns: the runtime object, the controllers, the music track and the
// demo window. The show programs, the offline show, the tools and the benchmarks each make one; the
// window's messages reach this show's runtime through the window's user data.
#pragma once

#include "platform/GL_Window.h"
#include "platform/audio/Sound.h"
#include "runtime/Demo.h"
#include "runtime/MusicTrack.h"
#include "sync/Sync_ControllerList.h"

namespace tavoFramework {

class Show {
public:
    // The runtime borrows the controllers and the music track from the start; nothing is opened.
    Show();
    // Closes the window if open (its last messages still reach the runtime), then the runtime goes
    // (what run did not release, without GL calls), then the music track and the controllers. The
    // music's stream is not stopped here (play stops it).
    ~Show();
    Show(const Show&) = delete;
    Show& operator=(const Show&) = delete;

    // Opens the demo window titled `title` with a client area of width x height pixels (full
    // screen at that resolution when `fullscreen`) and the show's picture aspect; its messages go
    // to demo(). False, nothing open, without a window or GL context (the window says why).
    bool openWindow(const char* title, int width, int height, bool fullscreen);
    // Restores the display and closes the window; nothing when it is not open.
    void closeWindow() { glWindow.destroy(); }

    // Gives the runtime a texture manager, reads the sync file into the controllers and builds the
    // show's layers for the window's size. `startGate` holds loading until Control is pressed.
    void prepare(bool startGate);
    // Loads the layers behind the loading picture in the window; true (DEMO_LOADED) when all loaded.
    bool load() { return runtime.loadLayers(glWindow.window); }

    // Takes the music's stream (none: the show is silent); owned by the sound module.
    void takeMusic(sound::Stream* stream);
    // The main loop in the window until the show ends, then the music's stream stops.
    void play();

    Demo& demo() { return runtime; }
    Sync_ControllerList& controllers() { return controllerList; }
    MusicTrack& music() { return track; }
    GL_Window& window() { return glWindow; }
    const GL_Window& window() const { return glWindow; }

private:
    // In this order, so that the runtime goes before what it borrows.
    GL_Window glWindow;
    Sync_ControllerList controllerList;
    MusicTrack track;
    Demo runtime;
};

}  // namespace tavoFramework
