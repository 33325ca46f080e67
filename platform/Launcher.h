// The small window that asks, before anything else is created, at which resolution and in which
// mode the show runs: "launch", "exit", a list of seven resolutions and a "fullscreen" box.
#pragma once

#include "platform/LauncherResult.h"

namespace tavoFramework {

class Launcher {
public:
    // Opens the launcher centred on the primary screen and runs its message loop until "launch",
    // "exit", Escape, the close box or a quit request (platform::quitRequested) ends it;
    // everything it opened is released before it returns. The quit message that ends it is
    // consumed here. Without a display: cancelled. Enter launches, like "launch". The controls
    // start from the last launched choice, remembered in the user's configuration folder
    // (LauncherState::memoryFile); a launch remembers its own.
    static LauncherResult show();

    // The last launched choice, or the launcher's defaults (1680x1050, full screen) without one;
    // never cancelled. For starts that skip the launcher.
    static LauncherResult remembered();
};

}  // namespace tavoFramework
