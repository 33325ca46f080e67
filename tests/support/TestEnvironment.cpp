// Every test program runs headless unless its environment says otherwise: SDL's offscreen video
// driver (EGL on Mesa) and its dummy audio driver, with the debugger output shown. Set before main, so before any test starts SDL.
// In the sanitized build the sanitizers' options are the program's own defaults (the environment's
// ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS still add to them).
#include <cstdlib>

namespace {

struct HeadlessDefaults {
    HeadlessDefaults()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The tests read the debugger output (loading notes, INFO trace lines) on standard error.
        setenv("TAVO_DEBUG", "1", 0);
    }
} headlessDefaults;

}  // namespace

#ifdef TAVO_ASAN_OPTIONS
extern "C" const char* __asan_default_options() { return TAVO_ASAN_OPTIONS; }
extern "C" const char* __lsan_default_options() { return TAVO_LSAN_OPTIONS; }
extern "C" const char* __ubsan_default_options() { return TAVO_UBSAN_OPTIONS; }
#endif
