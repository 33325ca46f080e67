// What a program that works through a long batch (a video capture) needs of the system besides a
// polite stop (catchQuitSignals and quitRequested: the work checks the flag between steps and
// finishes what it holds): a terminal check, and drawing without a display.
#pragma once

namespace tavoFramework {
namespace platform {

// True when standard error is a terminal (progress can then be redrawn on one line).
bool standardErrorIsTerminal();

// Windows made from now on are drawn off-screen (SDL's offscreen driver, GL through EGL), so
// nothing needs a display and no other window can hide their pixels. A video driver chosen in
// the environment (SDL_VIDEODRIVER) is kept. Call before the first window.
void drawOffScreen();

}  // namespace platform
}  // namespace tavoFramework
