// Renders the show at chosen show times to PNG files, off-screen:
//   render_stills [--fps N] RESOURCES OUTPUT_FOLDER WIDTHxHEIGHT SECONDS...
// The show's own layers, sync file and music are loaded from RESOURCES as the show loads them, and
// stepped as the capture program steps them: every frame at N per second (60 by default) from 0 s
// updates the layers without drawing, then the frame at the still's time is drawn. A still at a
// time on that frame grid is therefore the capture's frame at that time, pixel for pixel.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/BatchProcess.h"
#include "platform/OpenGL.h"
#include "platform/Files.h"
#include "platform/Trace.h"
#include "show/OfflineShow.h"
#include "tools/lib/ContentFiles.h"
#include "tools/lib/PngImage.h"

using namespace tavoFramework;

namespace {

PngImage readWindow(int width, int height)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    PngImage image(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* from = &rgba[(static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                                              static_cast<std::size_t>(x)) * 4];
            std::copy(from, from + 3, image.pixel(x, y));
        }
    return image;
}

int usage()
{
    std::fprintf(stderr, "usage: render_stills [--fps N] RESOURCES OUTPUT_FOLDER WIDTHxHEIGHT SECONDS...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int rate = 60;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--fps") == 0) {
        rate = std::atoi(argv[2]);
        first = 3;
        if (rate < 1 || rate > 240)
            return usage();
    }
    int width = 0, height = 0;
    if (argc - first < 4 || std::sscanf(argv[first + 2], "%dx%d", &width, &height) != 2 || width < 16 || height < 16)
        return usage();
    std::vector<double> times;
    for (int i = first + 3; i < argc; ++i) {
        char* end = nullptr;
        times.push_back(std::strtod(argv[i], &end));
        if (end == argv[i] || *end != '\0' || times.back() < 0)
            return usage();
    }
    std::sort(times.begin(), times.end());
    const std::filesystem::path output = std::filesystem::absolute(argv[first + 1]);

    platform::drawOffScreen();
    if (!platform::setWorkingDirectory(argv[first])) {
        std::fprintf(stderr, "cannot enter %s\n", argv[first]);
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
    for (double still : times) {
        show.drawAt(still);
        char name[64];
        std::snprintf(name, sizeof name, "still-%08.3f.png", still);
        if (!writeContentFile((output / name).string(), readWindow(width, height).encode()))
            return 1;
        std::printf("%s\n", (output / name).c_str());
    }
    return 0;
}
