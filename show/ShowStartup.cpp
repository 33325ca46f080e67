// The show's start-up between its window and its main loop.
#include "show/ShowStartup.h"

#include <cstdio>
#include <memory>

#include "gl/GL_TextureManager.h"
#include "platform/OpenGL.h"
#include "platform/Files.h"
#include "platform/Trace.h"
#include "runtime/Demo.h"
#include "runtime/ShowConstants.h"
#include "show/ShowFiles.h"
#include "show/ShowLayers.h"
#include "sync/Sync_ControllerList.h"

namespace tavoFramework {

namespace {
constexpr float minimumSoundVersion = 3.75f;
}  // namespace

namespace {

void startSound(const std::string& audioDevice)
{
    if (sound::version() >= minimumSoundVersion) {
        sound::selectDriver(1);
        sound::selectDevice(audioDevice);
        // The buffer's size first, so that the device opens once: a reopen waits for the
        // device's thread to finish its current buffer.
        sound::setBufferSize(2000);
        if (sound::init(44100, 32, 0))
            sound::enableSpectrum(true);
    }
}

// Reads the show's controllers (the user's copy when this run plays it, show/ShowFiles.h). The list's reader names a refused file itself; a missing one is
// named here, since the whole show then runs without its keys.
void loadSyncFile(Sync_ControllerList& controllers)
{
    const std::string& file = ShowFiles::current().playedSyncFile;
    const platform::LoadResult loaded = controllers.loadFile(file.c_str());
    if (loaded.outcome == platform::LoadResult::Missing)
        Trace::write(WARNING, "syncFile",
                     "unable to load file: %s %s: expected the show's controllers there; every controller starts at 0",
                     platform::filePath(file.c_str()).c_str(), loaded.error.c_str());
}

}  // namespace

std::future<sound::Stream*> startSoundInBackground(const std::string& audioDevice)
{
    // SDL's subsystems are started on the main thread: starting audio beside the window's video
    // calls races inside SDL (the sanitized build saw its lists lose an allocation). Decoding the
    // music, the long part, is what overlaps the loading.
    startSound(audioDevice);
    return std::async(std::launch::async, [] {
        return sound::openStream(showMusicFile, sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
    });
}

void prepareShow(Demo& demo, Sync_ControllerList* controllers, int width, int height, bool startGate)
{
    demo.setTextures(std::make_unique<GL_TextureManager>());
    demo.setControllers(controllers);
    demo.setSyncFile(ShowFiles::current().playedSyncFile);
    loadSyncFile(*controllers);
    buildShowLayers(demo, width, height, startGate);
}

const std::vector<std::string>& showWatchedFolders()
{
    static const std::vector<std::string> folders = {".", "data", "data\\textures", "karaoke", "editor"};
    return folders;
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
