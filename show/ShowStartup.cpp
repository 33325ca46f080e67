// The show's start-up between its window and its main loop.
#include "show/ShowStartup.h"

#include <memory>

#include "gl/GL_TextureManager.h"
#include "platform/OpenGL.h"
#include "runtime/Demo.h"
#include "show/ShowLayers.h"
#include "sync/Sync_ControllerList.h"

namespace tavoFramework {

namespace {
constexpr float minimumSoundVersion = 3.75f;
const char* const musicFile = "data\\Veltrin - Say My Tirrel.mp3";
}  // namespace

namespace {

void startSound()
{
    if (sound::version() >= minimumSoundVersion) {
        sound::selectDriver(1);
        if (sound::init(44100, 32, 0)) {
            sound::setBufferSize(2000);
            sound::enableSpectrum(true);
        }
    }
}

}  // namespace

std::future<sound::Stream*> startSoundInBackground()
{
    return std::async(std::launch::async, [] {
        startSound();
        return sound::openStream(musicFile, sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
    });
}

void prepareShow(Demo& demo, Sync_ControllerList* controllers, int width, int height, bool startGate)
{
    demo.setTextures(std::make_unique<GL_TextureManager>());
    demo.setControllers(controllers);
    controllers->loadFile("data\\demosynch.dat");
    buildShowLayers(demo, width, height, startGate);
}

void warmUpShow(Demo& demo)
{
    if (demo.state() != DEMO_LOADED)
        return;
    demo.drawFrame(static_cast<float>(static_cast<double>(demo.showStart()) / 1000.0), 0.0f, nullptr);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glFinish();
}

}  // namespace tavoFramework
