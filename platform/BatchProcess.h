// What a program that works through a long batch (a video capture) needs of the system: a polite
// stop, where Ctrl+C (SIGINT) or SIGTERM sets a flag that the work checks between steps so it can
// finish what it holds (close a file so that it plays); a terminal check; drawing without a display.
#pragma once

namespace tavoFramework {
namespace platform {

// From now on SIGINT and SIGTERM only set the stop flag; a second signal of either kind ends the
// process at once, as it would have without this.
void catchStopSignals();

// True once SIGINT or SIGTERM arrived after catchStopSignals.
bool stopRequested();

// True when standard error is a terminal (progress can then be redrawn on one line).
bool standardErrorIsTerminal();

// Windows made from now on are drawn off-screen (SDL's offscreen driver, GL through EGL), so
// nothing needs a display and no other window can hide their pixels. A video driver chosen in
// the environment (SDL_VIDEODRIVER) is kept. Call before the first window.
void drawOffScreen();

}  // namespace platform
}  // namespace tavoFramework
