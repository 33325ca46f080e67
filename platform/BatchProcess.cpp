// The terminal check and the choice of off-screen drawing.
#include "platform/BatchProcess.h"

#include <stdlib.h>  // setenv
#include <unistd.h>  // isatty

namespace tavoFramework {
namespace platform {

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
