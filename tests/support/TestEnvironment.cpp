// Every test program runs headless unless its environment says otherwise: SDL's offscreen video
// driver (EGL on Mesa) and its dummy audio driver. Set before main, so before any test starts SDL.
#include <cstdlib>

namespace {

struct HeadlessDefaults {
    HeadlessDefaults()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} headlessDefaults;

}  // namespace
