// Keeps the GL library, and with it Mesa's driver, loaded for the whole run of a test program that
// opens GL windows. Otherwise SDL unloads EGL whenever a test's last GL window goes, Mesa unloads
// its driver (swrast_dri.so) with it, and the driver state that Mesa keeps in that library's
// globals is left behind unreferenced: LeakSanitizer reports it, from a library it can no longer
// name. It also spares every test the driver's reload.
#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class KeepGLLoaded : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;  // the tests that need video report it themselves
        SDL_GL_LoadLibrary(nullptr);
    }
};

// Registered before main runs the tests; gtest owns the environment.
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new KeepGLLoaded);

}  // namespace
