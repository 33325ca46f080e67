// Peak resident memory of the show: start-up as the show does it (show/ShowStartup.h), then the
// frames of the first seconds of play, drawn at show times a fixed step apart, at a chosen size.
// Reports the process's peak resident set (VmHWM of /proc/self/status) after loading and at the
// end. "off" loads and draws with the render savings off (the buffers as they were made before).
// Run from the repository root:
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/bench/bench_PeakMemoryBench
//       [WIDTH HEIGHT [SECONDS [FRAMES_PER_SECOND [off]]]]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gl/Blur.h"
#include "gl/RenderSavings.h"
#include "bench/ProcessMemory.h"
#include "platform/GL_Window.h"
#include "platform/OpenGL.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "platform/audio/Sound.h"
#include "runtime/Demo.h"
#include "runtime/ShowConstants.h"
#include "show/ShowStartup.h"
#include "sync/Sync_ControllerList.h"

using namespace tavoFramework;

using tavoBench::statusMegabytes;

namespace {

double peakResidentMegabytes()
{
    return statusMegabytes("VmHWM:");
}

}  // namespace

int main(int argc, char** argv)
{
    const int width = argc > 2 ? std::atoi(argv[1]) : 1920;
    const int height = argc > 2 ? std::atoi(argv[2]) : 1080;
    const float playSeconds = argc > 3 ? static_cast<float>(std::atof(argv[3])) : 30.0f;
    const float framesPerSecond = argc > 4 ? static_cast<float>(std::atof(argv[4])) : 10.0f;
    const bool savings = !(argc > 5 && std::string(argv[5]) == "off");
    setRenderSavings(savings);
    platform::returnLargeBlocksWhenFreed();  // as the show's main does

    platform::setWorkingDirectory("resources");
    GL_Window window;
    if (!window.create("bench", width, height, static_cast<float>(SHOW_ASPECT), false, platform::defaultWindowProcedure)) {
        std::printf("no GL window\n");
        return 1;
    }
    std::future<sound::Stream*> opening = startSoundInBackground();
    Sync_ControllerList controllers;
    double loadedPeak = 0;
    {
        Demo demo;
        prepareShow(demo, &controllers, width, height, false);
        demo.loadLayers(window.window);
        warmUpShow(demo);
        sound::Stream* stream = opening.get();
        initBlur(width, height);
        loadedPeak = peakResidentMegabytes();
        const float step = 1.0f / framesPerSecond;
        for (float time = 0; time < playSeconds; time += step) {
            demo.drawFrame(time, step, sound::spectrum());
            platform::swapBuffers(window.window);
        }
        glFinish();
        if (stream)
            sound::stop(stream);
        shutdownBlur();
    }
    std::printf("%dx%d, savings %s, %.0f s of play at %.0f frames per second: peak resident %.1f MB after loading, "
                "%.1f MB at the end\n",
                width, height, savings ? "on" : "off", static_cast<double>(playSeconds),
                static_cast<double>(framesPerSecond), loadedPeak, peakResidentMegabytes());
    std::printf("  resident at the end: %.1f MB\n", statusMegabytes("VmRSS:"));
    window.destroy();
    return 0;
}
