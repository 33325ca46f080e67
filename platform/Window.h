// What the rest of the framework does with a window of the platform layer (the demo window and the
// launcher): show what was drawn, name it, measure it and ask whether it still lives.
#pragma once

#include "platform/WindowMessages.h"

namespace tavoFramework {
namespace platform {

void swapBuffers(WindowHandle window);
void setWindowTitle(WindowHandle window, const char* title);
// Size of the client area in pixels (the right and bottom of the client rectangle).
void clientSize(WindowHandle window, int& width, int& height);
bool isWindowAlive(WindowHandle window);

// A pointer the window's owner keeps with the window, for its procedure to find the object it
// serves, as a desktop window's user data; none until set. Not owned: it must outlive the window's
// messages. Nothing (none) for no window.
void setWindowUserData(WindowHandle window, void* data);
void* windowUserData(WindowHandle window);

}  // namespace platform
}  // namespace tavoFramework
