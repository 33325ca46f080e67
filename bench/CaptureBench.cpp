// Cost of the capture per frame against the show's frame drawn alone, in the same run and on the
// same frames' kind: at 1280 x 720 and 60 frames per second, blocks of frames drawn alone (each
// finished with glFinish) alternate with blocks captured into an MP4 file (drawn, read back and
// encoded, the file opened and completed within the block). Prints milliseconds per frame of
// both and their ratio. Run from the repository root:
//   ./build/bench/bench_CaptureBench [SECONDS_PER_BLOCK] [BLOCKS]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/BatchProcess.h"
#include "platform/OpenGL.h"
#include "platform/Files.h"
#include "platform/Time.h"
#include "platform/Trace.h"
#include "show/OfflineShow.h"
#include "show/capture/ShowCapture.h"

using namespace tavoFramework;

namespace {

constexpr int width = 1280;
constexpr int height = 720;
constexpr int rate = 60;
constexpr double firstSecond = 30;  // the lights and the prompter are on from here

double now()
{
    return static_cast<double>(platform::performanceCounter()) / static_cast<double>(platform::performanceFrequency());
}

}  // namespace

int main(int argc, char** argv)
{
    const int blockSeconds = argc > 1 ? std::atoi(argv[1]) : 2;
    const int blocks = argc > 2 ? std::atoi(argv[2]) : 2;
    const std::string output = (std::filesystem::temp_directory_path() / "bench-capture.mp4").string();
    platform::drawOffScreen();
    if (!platform::setWorkingDirectory("resources")) {
        std::fprintf(stderr, "run from the repository root\n");
        return 1;
    }
    Trace::configure(OfflineShow::traceSettings);
    OfflineShow show(rate);
    show.loadMusic();
    std::string error;
    if (!show.open(width, height, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    const std::int64_t framesPerBlock = static_cast<std::int64_t>(blockSeconds) * rate;
    std::int64_t frame = static_cast<std::int64_t>(firstSecond * rate);
    double aloneSeconds = 0, captureSeconds = 0;
    std::int64_t aloneFrames = 0, capturedFrames = 0;
    for (int block = 0; block < blocks; ++block) {
        double start = now();
        for (std::int64_t k = 0; k < framesPerBlock; ++k)
            show.drawFrame(frame++);
        glFinish();
        aloneSeconds += now() - start;
        aloneFrames += framesPerBlock;

        CaptureOptions options;
        options.width = width;
        options.height = height;
        options.framesPerSecond = rate;
        options.from = show.frameTime(frame);
        options.to = show.frameTime(frame + framesPerBlock);
        options.output = output;
        start = now();
        const CaptureResult result = captureShow(show, options, true);
        captureSeconds += now() - start;
        if (!result.written) {
            std::fprintf(stderr, "capture failed: %s\n", result.error.c_str());
            return 1;
        }
        capturedFrames += result.framesWritten;
        frame += framesPerBlock;
    }
    std::filesystem::remove(output);

    const double alone = 1000.0 * aloneSeconds / static_cast<double>(aloneFrames);
    const double captured = 1000.0 * captureSeconds / static_cast<double>(capturedFrames);
    std::printf("%dx%d at %d fps, %lld frames each\n", width, height, rate, static_cast<long long>(aloneFrames));
    std::printf("frame drawn alone:  %8.2f ms per frame (%.2f frames per second)\n", alone, 1000.0 / alone);
    std::printf("frame captured:     %8.2f ms per frame (%.2f frames per second)\n", captured, 1000.0 / captured);
    std::printf("capture / alone:    %8.3f\n", captured / alone);
    return 0;
}
