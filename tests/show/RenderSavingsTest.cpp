// The work the show leaves out must not show: the real show (its layer set, the sync file, the
// pictures under resources/) drawn at show times spread over the song and the rest, once with the
// render savings on and once with them off, gives the same pixels, every one of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gl/Blur.h"
#include "gl/GL_TextureManager.h"
#include "gl/RenderSavings.h"
#include "platform/GL_Window.h"
#include "platform/Files.h"
#include "platform/MessageQueue.h"
#include "runtime/Demo.h"
#include "runtime/Demo_FrameTime.h"
#include "runtime/Layer_Base.h"
#include "show/ShowLayers.h"
#include "sync/Sync_ControllerList.h"
#include "tests/support/GLTestContext.h"

using namespace tavoFramework;

namespace {

constexpr int width = 640;
constexpr int height = 360;
constexpr float frameDelta = 0.1f;  // long enough that the lights' level reaches its target at once

// The show loaded with the savings as they are switched now; the controllers are shared.
struct Show {
    Demo demo;

    Show(GL_Window& window, Sync_ControllerList& controllers)
    {
        demo.setControllers(&controllers);
        demo.setTextures(std::make_unique<GL_TextureManager>());
        buildShowLayers(demo, width, height, false);
        loaded = demo.loadLayers(window.window);
    }

    bool loaded = false;
};

// Restores the working directory and the savings whatever the test's outcome.
struct Restore {
    std::string folder = platform::workingDirectory();
    ~Restore()
    {
        setRenderSavings(true);
        platform::setWorkingDirectory(folder.c_str());
    }
};

// A spectrum that changes with the frame, so the corner lights' level moves.
std::vector<float> spectrumAt(int frame)
{
    std::vector<float> spectrum(512);
    for (std::size_t band = 0; band < spectrum.size(); ++band)
        spectrum[band] = 0.01f * static_cast<float>((frame * 7 + static_cast<int>(band)) % 11);
    return spectrum;
}

struct Coverage {
    int blur = 0, distortion = 0, distortionAtRest = 0, fades = 0;
};

}  // namespace

TEST(RenderSavings, TheShowDrawsTheSamePixelsWithAndWithout)
{
    Restore restore;
    GL_Window window;
    ASSERT_TRUE(window.create("savings", width, height, 1.77f, false, platform::defaultWindowProcedure));
    platform::setWorkingDirectory("resources");
    Sync_ControllerList controllers;
    ASSERT_TRUE(controllers.loadFile("data\\demosynch.dat"));
    initBlur(width, height);
    {
        setRenderSavings(true);
        Show saving(window, controllers);
        setRenderSavings(false);
        Show plain(window, controllers);
        ASSERT_TRUE(saving.loaded && plain.loaded);
        Layer_Base* plainLights = plain.demo.findLayer("stagelight");
        ASSERT_NE(plainLights, nullptr);

        // 24 times over the song (0 to 228 s), 6 over the rest of the show.
        std::vector<float> times;
        for (int i = 0; i < 24; ++i)
            times.push_back(228.0f * (static_cast<float>(i) + 0.5f) / 24.0f);
        for (int i = 0; i < 6; ++i)
            times.push_back(228.0f + (2105.0f - 228.0f) * (static_cast<float>(i) + 0.5f) / 6.0f);

        Coverage coverage;
        for (std::size_t frame = 0; frame < times.size(); ++frame) {
            const float time = times[frame];
            SCOPED_TRACE(time);
            const std::vector<float> spectrum = spectrumAt(static_cast<int>(frame));

            // The light phase is the program's own and advances with each update by its delta:
            // the saving frame advances it, the plain frame draws at the same phase with delta 0,
            // its lights' level brought to the same value by an update of its own beforehand,
            // made with the phase rate at 0 so that it leaves the phase where it is (drawFrame
            // evaluates the rate again).
            setRenderSavings(true);
            saving.demo.drawFrame(time, frameDelta, spectrum.data());
            const std::vector<std::uint8_t> saved = tavoTest::readPixels(0, 0, width, height);

            setRenderSavings(false);
            Demo_FrameTime lightsTime;
            lightsTime.time = time;
            lightsTime.delta = frameDelta;
            lightsTime.spectrum = spectrum.data();
            controllers.findOrCreate("change stagelight")->value = 0.0f;
            plainLights->update(lightsTime);
            plain.demo.drawFrame(time, 0.0f, spectrum.data());
            const std::vector<std::uint8_t> drawn = tavoTest::readPixels(0, 0, width, height);

            ASSERT_EQ(saved.size(), drawn.size());
            int differing = 0;
            int firstDiffering = -1;
            for (std::size_t i = 0; i < drawn.size(); i += 4) {
                if (saved[i] != drawn[i] || saved[i + 1] != drawn[i + 1] || saved[i + 2] != drawn[i + 2]) {
                    if (firstDiffering < 0)
                        firstDiffering = static_cast<int>(i / 4);
                    ++differing;
                }
            }
            EXPECT_EQ(differing, 0) << "first at x " << firstDiffering % width << ", y " << firstDiffering / width;

            const auto value = [&](const char* name) { return controllers.findOrCreate(name)->value; };
            coverage.blur += value("Postprocessor: blur factor") > 0;
            const bool distorted = value("Postprocessor: rgb distortion") != 0 || value("Postprocessor: pixel distortion") != 0;
            coverage.distortion += distorted;
            coverage.distortionAtRest += !distorted;
            coverage.fades += value("Postprocessor: post fadeout") > 0 || value("Postprocessor: fade to black") > 0 ||
                              value("Postprocessor: fade to white") > 0;
        }
        // The times reach each kind of frame the savings change.
        EXPECT_GT(coverage.blur, 0);
        EXPECT_GT(coverage.distortion, 0);
        EXPECT_GT(coverage.distortionAtRest, 0);
        EXPECT_GT(coverage.fades, 0);
        std::printf("frames with blur %d, distortion %d, distortion at rest %d, fades %d of %zu\n", coverage.blur,
                    coverage.distortion, coverage.distortionAtRest, coverage.fades, times.size());
    }
    shutdownBlur();
}
