// The display: the connection to it and the size of its primary screen.
#pragma once

namespace tavoFramework {
namespace platform {

// Connects to the display, once per process. Only a display a user can see counts: SDL's off-screen
// driver is used when SDL_VIDEODRIVER asks for it by name (tests and tools), never as a fallback.
// Without a display it says so on the debugger output and returns false.
bool openDisplay();

// Size of the primary screen in pixels.
int screenWidth();
int screenHeight();

}  // namespace platform
}  // namespace tavoFramework
