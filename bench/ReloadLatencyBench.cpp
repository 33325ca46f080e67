// How long a changed picture takes to reach the screen: from the rename that puts a new picture in
// place to the first frame that shows it. The runtime's own main loop (Demo::run) watches a fresh
// resources folder and draws one layer, the picture over the whole window, in frames paced at
// 60 per second as a display would pace them; a thread of the benchmark replaces the picture the way
// tools save (a temporary file renamed over it) at moments unrelated to the frames, noting the time
// of the rename. The layer reads back the middle pixel of each frame it draws and notes the time of
// the first one in the new colour. Both ends on the same clock (the performance counter).
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build/bench/bench_ReloadLatencyBench [rounds]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gl/GL_Texture.h"
#include "gl/GL_TextureManager.h"
#include "gl/ScreenQuad.h"
#include "platform/GL_Window.h"
#include "platform/Files.h"
#include "platform/MessageQueue.h"
#include "platform/OpenGL.h"
#include "platform/Time.h"
#include "runtime/Demo.h"
#include "runtime/Layer_Base.h"
#include "tests/gl/TestPng.h"

using namespace tavoFramework;

namespace {

constexpr const char* pictureFile = "flare1.png";
constexpr double frameMs = 1000.0 / 60.0;
constexpr int pictureSide = 256;  // the size of the show's flares

double nowMs()
{
    return static_cast<double>(platform::performanceCounter()) * 1000.0 / static_cast<double>(platform::performanceFrequency());
}

// Colour of round `round`'s picture: a different plain colour each round.
std::uint8_t red(int round) { return static_cast<std::uint8_t>(round % 2 ? 255 : 0); }
std::uint8_t blue(int round) { return static_cast<std::uint8_t>(round % 2 ? 0 : 255); }

bool writePicture(const std::string& path, int round)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < pictureSide * pictureSide; ++i)
        pixels.insert(pixels.end(), {red(round), 40, blue(round)});
    return tavoTest::writePng(path, pictureSide, pictureSide, tavoTest::PNG_RGB, 8, pixels);
}

// What the two ends noted, per round: the rename (by the replacing thread) and the first frame in
// the round's colour (by the layer). The layer only reads the rename times of rounds it has seen.
struct Timeline {
    std::vector<double> renamed, shown;
    std::atomic<int> renamedRounds{0};
    std::atomic<int> shownRounds{0};
    int rounds = 0;
};

class PictureLayer : public Layer_Base {
public:
    explicit PictureLayer(Timeline& timeline) : timeline(timeline) {}

    bool load(GL_TextureManager* textures, Sync_ControllerList*) override
    {
        picture = textures->getTexture(pictureFile, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        nextFrameMs = nowMs();
        return picture != nullptr;
    }
    void update(const Demo_FrameTime&) override {}
    void render() override
    {
        glColor3f(1, 1, 1);
        picture->bind(GL_TEXTURE0);
        drawScreenQuad(false);
        picture->unbind();
        unsigned char pixel[4] = {};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        const int waiting = timeline.shownRounds.load();
        if (waiting < timeline.renamedRounds.load() && pixel[0] == red(waiting + 1) && pixel[2] == blue(waiting + 1)) {
            timeline.shown[static_cast<std::size_t>(waiting)] = nowMs();
            if (++timeline.shownRounds == timeline.rounds)
                platform::postQuitMessage(0);
        }
        // The display's pace: the next frame no sooner than a frame after this one.
        nextFrameMs += frameMs;
        const double wait = nextFrameMs - nowMs();
        if (wait > 0)
            platform::sleepMs(static_cast<unsigned>(wait));
        else
            nextFrameMs = nowMs();
    }
    void unload() override {}

private:
    Timeline& timeline;
    GL_Texture* picture = nullptr;
    double nextFrameMs = 0;
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
    return values[at];
}

}  // namespace

int main(int argc, char** argv)
{
    Timeline timeline;
    timeline.rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    timeline.renamed.assign(static_cast<std::size_t>(timeline.rounds), 0);
    timeline.shown.assign(static_cast<std::size_t>(timeline.rounds), 0);

    const std::string root = platform::workingDirectory();
    char pattern[] = "/tmp/tavo-reload-XXXXXX";
    if (!mkdtemp(pattern) || !platform::setWorkingDirectory(pattern) || !writePicture(pictureFile, 0)) {
        std::printf("no folder to work in\n");
        return 1;
    }
    int status = 0;
    {
        Demo demo;
        GL_Window window;
        if (!window.create("reload", 320, 180, 16.0f / 9.0f, false, demoWindowProcedure, &demo)) {
            std::printf("no GL window\n");
            return 1;
        }
        demo.setTextures(std::make_unique<GL_TextureManager>());
        demo.addLayer("picture", std::make_unique<PictureLayer>(timeline));
        demo.schedule("picture", 0);
        demo.watchFolders({"."});
        if (!demo.loadLayers(window.window)) {
            std::printf("the picture did not load\n");
            return 1;
        }
        std::thread replacing([&timeline] {
            for (int round = 1; round <= timeline.rounds; ++round) {
                // 400 to 500 ms apart, at no fixed phase of the frames.
                platform::sleepMs(400 + static_cast<unsigned>(round * 37 % 100));
                writePicture("flare1.png.tmp", round);
                timeline.renamed[static_cast<std::size_t>(round - 1)] = nowMs();
                std::filesystem::rename("flare1.png.tmp", pictureFile);
                timeline.renamedRounds = round;
                // The next picture only once this one showed, so none is skipped; a picture that
                // never shows ends the rounds (the main loop then ends at its end time).
                while (timeline.shownRounds.load() < round) {
                    if (nowMs() - timeline.renamed[static_cast<std::size_t>(round - 1)] > 5000)
                        return;
                    platform::sleepMs(5);
                }
            }
        });
        demo.setEndTime(static_cast<std::uint32_t>((timeline.rounds + 2) * 600 + 5000));
        demo.run(window.window);
        replacing.join();
        window.destroy();
        if (timeline.shownRounds.load() < timeline.rounds) {
            std::printf("only %d of %d pictures reached the screen\n", timeline.shownRounds.load(), timeline.rounds);
            status = 1;
        }
    }
    platform::setWorkingDirectory(root.c_str());
    std::filesystem::remove_all(pattern);

    std::vector<double> latency;
    for (int i = 0; i < timeline.shownRounds.load(); ++i)
        latency.push_back(timeline.shown[static_cast<std::size_t>(i)] - timeline.renamed[static_cast<std::size_t>(i)]);
    if (!latency.empty())
        std::printf("rename to first frame showing it, %zu pictures, frames at 60 per second: median %.1f ms, 90th "
                    "percentile %.1f ms, worst %.1f ms (target: 250 ms + one frame = %.1f ms)\n",
                    latency.size(), percentile(latency, 0.5), percentile(latency, 0.9), percentile(latency, 1.0),
                    250 + frameMs);
    return status;
}
