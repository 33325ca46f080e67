// The small window that asks, before anything else is created, at which resolution and in which
// mode the show runs: "launch", "exit", a list of seven resolutions and a "fullscreen" box.
#pragma once

#include "platform/LauncherResult.h"
#include "platform/LauncherState.h"

namespace tavoFramework {

class Launcher {
public:
    // Opens the launcher centred on the primary screen and runs its message loop until "launch",
    // "exit", Escape, the close box or a quit request (platform::quitRequested) ends it;
    // everything it opened is released before it returns. The quit message that ends it is
    // consumed here. Without a display: cancelled. Enter launches, like "launch". The controls
    // start from the last choice launched by this program, remembered in the user's configuration
    // folder under the name `memory` (LauncherState::memoryFile); a launch remembers its own.
    // Without a memory the controls start at 1680x1050 and `fullscreen` for the check box.
    static LauncherResult show(bool fullscreen = true, const char* memory = LauncherState::showMemory);

    // The last launched choice, or the launcher's first state (1680x1050, `fullscreen`) without
    // one; never cancelled. For starts that skip the launcher.
    static LauncherResult remembered(bool fullscreen = true, const char* memory = LauncherState::showMemory);
};

}  // namespace tavoFramework
