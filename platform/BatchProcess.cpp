// The stop flag behind SIGINT and SIGTERM, the terminal check and the choice of off-screen drawing.
#include "platform/BatchProcess.h"

#include <csignal>

#include <signal.h>  // sigaction
#include <stdlib.h>  // setenv
#include <unistd.h>  // isatty

namespace tavoFramework {
namespace platform {

namespace {

volatile std::sig_atomic_t stopFlag = 0;

extern "C" void onStopSignal(int signalNumber)
{
    if (stopFlag) {
        // Asked twice: the default action (the process ends).
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    stopFlag = 1;
}

}  // namespace

void catchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested()
{
    return stopFlag != 0;
}

bool standardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

void drawOffScreen()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

}  // namespace platform
}  // namespace tavoFramework
