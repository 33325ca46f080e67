// Quit requests: SIGTERM, SIGINT, SIGHUP and the window system's quit, turned into one request.
#pragma once

namespace tavoFramework {
namespace platform {

// From this call on, SIGTERM, SIGINT and SIGHUP no longer end the process: they request a quit.
// The next message taken afterwards (peekMessage) is then WM_QUIT, once, so every message loop
// ends as it does for any other quit; code that takes no messages while it waits asks
// quitRequested(). SIGPIPE is ignored: a write to a pipe whose reader is gone fails instead.
// Called first thing by a program; signals ignored when the program started are caught too.
void catchQuitSignals();

// True once a quit was requested: by a signal caught as above, or by the window system.
bool quitRequested();

}  // namespace platform
}  // namespace tavoFramework
