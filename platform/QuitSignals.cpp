// Quit requests: SIGTERM, SIGINT and SIGHUP, and the window system's own quit event, become one
// flag that the message queue turns into WM_QUIT and that waiting code can ask. SIGPIPE is ignored.
#include "platform/QuitSignals.h"

#include <atomic>

#include <signal.h>  // sigaction

#include "platform/MessageQueue.h"
#include "platform/PlatformWindow.h"

namespace tavoFramework {
namespace platform {

namespace {

// Set from a signal handler, on whichever thread the signal lands: lock-free, nothing else there.
std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

// Main thread only: whether the WM_QUIT for the request has been posted.
bool quitPosted = false;

void onQuitSignal(int)
{
    requested.store(true);
}

}  // namespace

void catchQuitSignals()
{
    // Installed before SDL starts, so SDL keeps its own handlers out. Not reset after the first
    // signal: a second one is the same request, not a harder one.
    struct sigaction action{};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A closed terminal is a quit request too: a show or a capture over a lost connection ends
    // as it does on SIGTERM, with its files complete.
    sigaction(SIGHUP, &action, nullptr);
    // A reader of the output that went away (a pipe into `head`) makes writes fail, which the
    // program shrugs off, instead of ending it.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool quitRequested()
{
    return requested.load();
}

void requestQuit()
{
    requested.store(true);
}

void postPendingQuit()
{
    if (requested.load() && !quitPosted) {
        quitPosted = true;
        postQuitMessage(0);
    }
}

}  // namespace platform
}  // namespace tavoFramework
