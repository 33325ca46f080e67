// The F10 read-out drawn over a white picture: the darkened left quarter and the two strokes of
// the frame-time graph, read back from a hidden GL context.
#include <gtest/gtest.h>

#include "platform/OpenGL.h"
#include "runtime/Demo_FrameTimeOverlay.h"
#include "tests/support/GLTestContext.h"

namespace tavoTest {
namespace {

using namespace tavoFramework;
using Pixel = std::array<std::uint8_t, 4>;

constexpr int width = 400;
constexpr int height = 200;

// Whether a pixel of the given colour lies within two pixels of (x, y), y counted from the top.
bool colourNear(int x, int yFromTop, Pixel colour)
{
    const std::vector<std::uint8_t> pixels = readPixels(x - 2, height - 1 - yFromTop - 2, 5, 5);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        if (Pixel{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]} == colour)
            return true;
    return false;
}

TEST(FrameTimeOverlay, DarkensTheLeftQuarterAndDrawsTheGraph)
{
    GLTestContext context(width, height);
    ASSERT_TRUE(context.valid());
    Demo_FrameTimeOverlay overlay;
    // 99 recent samples of 50 ms, older ones of 100 ms: a whole history of 100 ms frames, then 99
    // of 50 ms. This frame's delta, 50 ms, is sample 99.
    for (std::uint32_t i = 0; i < Demo_FrameTimeOverlay::HISTORY_SIZE; ++i)
        overlay.draw(0.1f, nullptr);
    for (std::uint32_t i = 0; i < 99; ++i)
        overlay.draw(0.05f, nullptr);
    ASSERT_EQ(overlay.historyIndex(), 99u);
    ASSERT_EQ(overlay.framesCounted(), 9u) << "nine 50 ms frames since the last value";
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    overlay.draw(0.05f, nullptr);

    EXPECT_EQ(overlay.historyIndex(), 100u);
    EXPECT_EQ(overlay.sample(99), 0.05f);
    EXPECT_EQ(overlay.sample(100), 0.1f);
    const Pixel darkened{64, 51, 51, 255};
    const Pixel white{255, 255, 255, 255};
    EXPECT_EQ(readPixel(5, height - 1 - 20), darkened) << "the left quarter, multiplied by (0.25, 0.2, 0.2)";
    EXPECT_EQ(readPixel(95, 5), darkened);
    EXPECT_EQ(readPixel(105, height / 2), white) << "the rest is untouched";
    // Sample i at x = i / 1000 of the width (0.4 pixels apart), y = 0.25 + 4 x delta of the height
    // from the top: the red samples 0 to 99 at x 0 to 40, y 90; the olive 100 to 249 at x 40 to 100, y 130.
    const Pixel red{255, 0, 0, 255};
    const Pixel olive{128, 128, 0, 255};
    EXPECT_TRUE(colourNear(10, 90, red)) << "samples since the wrap in red";
    EXPECT_TRUE(colourNear(35, 90, red));
    EXPECT_TRUE(colourNear(60, 130, olive)) << "older samples in olive";
    EXPECT_TRUE(colourNear(95, 130, olive));
    EXPECT_FALSE(colourNear(20, 130, olive));
    EXPECT_FALSE(colourNear(60, 90, red));
    EXPECT_EQ(overlay.framesPerSecond(), 20u) << "this frame is counted: ten of 50 ms make half a second";
    EXPECT_EQ(overlay.framesCounted(), 0u);

    GLint blend = 1, lighting = 1;
    glGetIntegerv(GL_BLEND, &blend);
    glGetIntegerv(GL_LIGHTING, &lighting);
    EXPECT_EQ(blend, GL_FALSE);
    EXPECT_EQ(lighting, GL_FALSE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Frames longer than the graph's scale (0.185 s) are held at the picture's bottom in magenta,
// newer and older samples alike; shorter ones keep their colour and place.
TEST(FrameTimeOverlay, FramesBeyondTheScaleAreHeldAtTheBottomInMagenta)
{
    GLTestContext context(width, height);
    ASSERT_TRUE(context.valid());
    Demo_FrameTimeOverlay overlay;
    // Older: 150 samples of 1 s. Newer: samples 0 to 49 of 0.5 s, then 50 to 99 of 50 ms.
    for (std::uint32_t i = 0; i < Demo_FrameTimeOverlay::HISTORY_SIZE; ++i)
        overlay.draw(1.0f, nullptr);
    for (std::uint32_t i = 0; i < 50; ++i)
        overlay.draw(0.5f, nullptr);
    for (std::uint32_t i = 0; i < 49; ++i)
        overlay.draw(0.05f, nullptr);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    overlay.draw(0.05f, nullptr);

    // y 0.99 of 200 rows is row 198 from the top; x = i / 1000 of 400 pixels.
    const Pixel magenta{255, 0, 255, 255};
    const Pixel red{255, 0, 0, 255};
    EXPECT_TRUE(colourNear(10, 197, magenta)) << "newer long frames";
    EXPECT_TRUE(colourNear(80, 197, magenta)) << "older long frames";
    EXPECT_TRUE(colourNear(30, 90, red)) << "short frames keep their place and colour";
    EXPECT_FALSE(colourNear(30, 197, magenta));
}

TEST(FrameTimeOverlay, FramesPerSecondOverHalfSeconds)
{
    GLTestContext context(8, 8);
    ASSERT_TRUE(context.valid());
    Demo_FrameTimeOverlay overlay;
    const std::uint32_t expected[] = {0, 0, 0, 0, 10, 10, 10, 10, 10, 10};  // 5 frames of 0.1 s reach 0.5 s
    for (std::uint32_t value : expected) {
        overlay.draw(0.1f, nullptr);
        EXPECT_EQ(overlay.framesPerSecond(), value);
    }
}

}  // namespace
}  // namespace tavoTest
