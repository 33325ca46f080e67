// The keyboard's state and the mouse cursor, asked for outside the message loop.
#pragma once

#include <cstdint>

namespace tavoFramework {
namespace platform {

// Asynchronous key state of a virtual key: bit 0x8000 when the key is down now, bit 0x0001 when it
// was pressed since the previous query of the same key. Works while nothing takes messages.
std::int16_t asyncKeyState(int virtualKey);

// Cursor display counter: each hide request lowers it, each show request raises it; the cursor is
// visible while it is 0 or above. Returns the new counter.
int showCursor(bool show);
void setCursorPosition(int x, int y);  // screen pixels
void cursorPosition(int& x, int& y);   // screen pixels

}  // namespace platform
}  // namespace tavoFramework
