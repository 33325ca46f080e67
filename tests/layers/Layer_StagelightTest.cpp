// The stage lights: the music level, the picture on real GL read back pixel by pixel, missing
// flare pictures, and the GL state the layer leaves.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "gl/GL_MemTexture.h"
#include "gl/GL_TextureManager.h"
#include "layers/Layer_Stagelight.h"
#include "runtime/Demo.h"
#include "sync/Sync_ControllerList.h"
#include "tests/gl/TestPng.h"
#include "tests/layers/ShowLayersSupport.h"
#include "tests/support/GLTestContext.h"

using namespace tavoFramework;
using namespace tavoTest;

namespace {

// 32 low bands adding up to `sum`, and high bands that must not count.
std::vector<float> spectrumSumming(float sum)
{
    std::vector<float> spectrum(512, 7.0f);
    for (int band = 0; band < 32; ++band)
        spectrum[band] = sum / 32.0f;
    return spectrum;
}

Demo_FrameTime frame(float delta, const float* spectrum)
{
    Demo_FrameTime record;
    record.time = 12.0f;
    record.delta = delta;
    record.spectrum = spectrum;
    return record;
}

}  // namespace

// Each light's colour and swing from the light phase, the two controllers and the music level.
// Expected values worked out from the lights' formulas: red = S sin(k + P + L/4)^2,
// green = S sin(cos(P/2 - k/3) + k + P)^3, blue = S cos(sin(P/2 - k/3) + k + P),
// angle = 25 W sin(k + 0.4 P) degrees; corners (2L, L, 2L) at +45 and -45 degrees.
TEST(Layer_StagelightLook, ColourAndSwingFollowTheLightsFormulas)
{
    constexpr float pi = 3.14159265f;
    const struct {
        const char* name;
        int light;
        float phase, intensity, swing, level;
        Layer_Stagelight::LightLook look;
    } cases[] = {
        {"light 0 at phase 0: no red, sin(1)^3 green, full blue, hanging straight", 0, 0, 1, 1, 0,
         {0, 0.595823f, 1, 0}},
        {"a level of 2 pi turns red full on, all scaled by the intensity", 0, 0, 0.5f, 1, 2 * pi,
         {0.5f, 0.297912f, 0.5f, 0}},
        {"a swing of 0 hangs straight down whatever the phase", 2, 0, 1, 0, 0, {0.826822f, 0.042236f, 0.188040f, 0}},
        {"at 0.4 P = pi / 2 light 4 swings by 25 cos(4) degrees", 4, pi / 0.8f, 1, 1, 0,
         {0.994679f, 0.257776f, -0.614920f, -16.341091f}},
        {"negative channels stay negative (GL clamps them)", 3, 1.5f, 0.8f, 0.6f, 0.2f,
         {0.779089f, -0.307680f, -0.355010f, -6.637807f}},
        {"a negative phase and a swing above 1", 1, -2, 1, 2, 0.4f, {0.613601f, -0.331899f, -0.390470f, 9.933467f}},
        {"with the intensity at 0 the light is black but still swings", 2, 7, 0, 1, 0.5f, {0, 0, 0, -24.904115f}},
        {"the left corner ignores the controllers and the phase", 5, 123, 0, 1, 0.3f, {0.6f, 0.3f, 0.6f, 45}},
        {"the right corner tilts the other way", 6, 123, 1, 0, 0.3f, {0.6f, 0.3f, 0.6f, -45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Layer_Stagelight::LightLook look =
            Layer_Stagelight::lightLook(c.light, c.phase, c.intensity, c.swing, c.level);
        EXPECT_NEAR(look.red, c.look.red, 2e-5f);
        EXPECT_NEAR(look.green, c.look.green, 2e-5f);
        EXPECT_NEAR(look.blue, c.look.blue, 2e-5f);
        EXPECT_NEAR(look.angle, c.look.angle, 1e-4f);
    }
}

TEST(Layer_StagelightLevel, FollowsATenthOfTheLowSpectrumAndFallsInSilence)
{
    const std::vector<float> loud = spectrumSumming(10.0f);  // target level 1
    const struct {
        const char* name;
        float delta;
        const float* spectrum;
        float level;
    } steps[] = {
        {"a tenth of the way in 0.01 s", 0.01f, loud.data(), 0.1f},
        {"again a tenth of what is left", 0.01f, loud.data(), 0.19f},
        {"no spectrum counts as silence: half way down in 0.05 s", 0.05f, nullptr, 0.095f},
        {"a frame of 0.5 s reaches the target without overshooting", 0.5f, loud.data(), 1.0f},
        {"and falls to silence without going below 0", 0.3f, nullptr, 0.0f},
    };
    Layer_Stagelight lights;
    EXPECT_EQ(lights.level(), 0.0f);
    for (const auto& step : steps) {
        lights.update(frame(step.delta, step.spectrum));
        EXPECT_NEAR(lights.level(), step.level, 1e-5f) << step.name;
    }
}

class Layer_StagelightPicture : public ::testing::Test {
protected:
    static constexpr int width = 320;
    static constexpr int height = 180;

    void SetUp() override
    {
        ASSERT_TRUE(context.valid());
        ASSERT_TRUE(folder.valid());
    }

    // Loads the layer from the pictures in the scratch folder; the phase stays where it is
    // because "change stagelight" stays 0.
    void load()
    {
        ASSERT_TRUE(lights.load(&textures, &controllers));
        intensity = controllers.findOrCreate("stagelight");
        swing = controllers.findOrCreate("rotate stagelight");
    }

    // One frame at level `level` (a frame of 0.1 s takes the level all the way), read back.
    std::vector<std::uint8_t> draw(float level)
    {
        const std::vector<float> spectrum = spectrumSumming(10.0f * level);
        glClearColor(0.5f, 0.2f, 0.1f, 1);  // the layer clears to black itself
        glClear(GL_COLOR_BUFFER_BIT);
        drawSlot(lights, frame(0.1f, spectrum.data()));
        return readPixels(0, 0, width, height);
    }

    GLTestContext context{width, height};
    ScratchFolder folder;
    GL_TextureManager textures;
    Sync_ControllerList controllers;
    Layer_Stagelight lights;
    Sync_Controller* intensity = nullptr;
    Sync_Controller* swing = nullptr;
};

TEST_F(Layer_StagelightPicture, NoIntensityAndSilenceGiveBlack)
{
    ASSERT_TRUE(writeFlatPicture("flare1.png", 8, 8, {255, 255, 255}));
    ASSERT_TRUE(writeFlatPicture("flare2.png", 8, 8, {255, 255, 255}));
    load();
    swing->value = 1;
    const std::vector<std::uint8_t> picture = draw(0.0f);
    for (std::size_t i = 0; i < picture.size(); i += 4)
        ASSERT_EQ(picture[i] + picture[i + 1] + picture[i + 2], 0) << "pixel " << i / 4;
}

// Only the beams show (the glow picture is black): each corner beam adds (2L, L, 2L).
TEST_F(Layer_StagelightPicture, CornerLightsGlowMagentaInProportionToTheLevel)
{
    ASSERT_TRUE(writeFlatPicture("flare1.png", 8, 8, {255, 255, 255}));
    ASSERT_TRUE(writeFlatPicture("flare2.png", 8, 8, {0, 0, 0}));
    load();
    const std::vector<std::uint8_t> low = draw(0.1f);
    swing->value = 1;  // the corner lights do not swing
    const std::vector<std::uint8_t> high = draw(0.2f);

    int lit = 0;
    for (std::size_t i = 0; i < low.size(); i += 4) {
        const int r = low[i], g = low[i + 1], b = low[i + 2];
        ASSERT_NEAR(r, b, 1) << "pixel " << i / 4;
        ASSERT_NEAR(r, 2 * g, 2) << "pixel " << i / 4;
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(high[i + c], 2 * low[i + c], 2) << "pixel " << i / 4 << " channel " << c;
        if (g > 0) {
            ++lit;
            ASSERT_TRUE((g >= 25 && g <= 26) || (g >= 50 && g <= 52)) << "one or two beams of level 0.1: " << g;
        }
    }
    EXPECT_GT(lit, width * height / 20);
}

// Beams drawn through a picture lit only in its middle columns show their axes: straight down
// they are vertical lines, the same columns lit on every row they cross.
TEST_F(Layer_StagelightPicture, RotateZeroHangsTheFiveLightsStraightDown)
{
    std::vector<std::uint8_t> stripe;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            for (int c = 0; c < 3; ++c)
                stripe.push_back(x >= 15 && x <= 16 ? 255 : 0);
    ASSERT_TRUE(writePicture("flare1.png", 32, 16, 3, stripe));
    ASSERT_TRUE(writeFlatPicture("flare2.png", 8, 8, {0, 0, 0}));
    load();
    intensity->value = 1;

    // Rows 30 % and 90 % down the picture: every beam of lights 0 to 4 crosses both.
    auto litColumns = [](const std::vector<std::uint8_t>& picture, int row) {
        std::vector<int> columns;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &picture[(row * width + x) * 4];
            columns.push_back(p[0] + p[1] + p[2]);
        }
        return columns;
    };
    const int upper = height * 7 / 10, lower = height / 10;

    swing->value = 0;
    const std::vector<std::uint8_t> hanging = draw(0.0f);
    const std::vector<int> upperColumns = litColumns(hanging, upper);
    const std::vector<int> lowerColumns = litColumns(hanging, lower);
    for (int x = 0; x < width; ++x)
        ASSERT_NEAR(upperColumns[x], lowerColumns[x], 3) << "column " << x;

    // Lights 1 and 2 hang 0.1 right of their places, 4.5 and 5 units deep: lit on their axes,
    // dark between them.
    auto axis = [](float x, float depth) {
        return static_cast<int>((1.0 + 1.0 / std::tan(22.5 * M_PI / 180.0) / 1.77 * x / depth) * width / 2);
    };
    const int axis1 = axis(-0.4f, 4.5f), axis2 = axis(0.1f, 5.0f);
    EXPECT_GT(upperColumns[axis1], 0);
    EXPECT_GT(upperColumns[axis2], 0);
    EXPECT_EQ(upperColumns[(axis1 + axis2) / 2], 0);

    swing->value = 1;
    const std::vector<std::uint8_t> swinging = draw(0.0f);
    EXPECT_NE(litColumns(swinging, upper), litColumns(swinging, lower));
}

// The light phase moves with every update, drawn or not, and with a render that had no update
// (a paused frame) by the latest delta: the rate's sign is flipped to walk it back to a phase
// already drawn, whose picture must come back exactly.
TEST_F(Layer_StagelightPicture, ThePhaseMovesWithEveryUpdateAndWithPausedFrames)
{
    ASSERT_TRUE(writeFlatPicture("flare1.png", 8, 8, {255, 255, 255}));
    ASSERT_TRUE(writeFlatPicture("flare2.png", 8, 8, {255, 255, 255}));
    load();
    Sync_Controller* rate = controllers.findOrCreate("change stagelight");
    intensity->value = 1;
    swing->value = 1;
    auto render = [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        Demo::drawLayer(lights, nullptr);
        return readPixels(0, 0, width, height);
    };

    rate->value = 1;
    const std::vector<std::uint8_t> first = draw(0.0f);  // phase p + 0.1

    // Updated but not drawn: back to p, then forward to p + 0.1 again.
    rate->value = -1;
    lights.update(frame(0.1f, nullptr));
    rate->value = 1;
    EXPECT_EQ(draw(0.0f), first) << "an update without a render moves the phase as a drawn frame does";

    // Paused frames: rendered without an update, each moves the phase by the latest delta.
    rate->value = -1;
    EXPECT_NE(render(), first) << "a paused frame moves the lights on";
    rate->value = 1;
    EXPECT_EQ(render(), first);
}

// A missing or unusable flare picture leaves its quads out: the picture is the one drawn with a
// black picture in its place (black adds nothing). Untextured quads would have washed it out.
TEST_F(Layer_StagelightPicture, MissingOrUnusableFlaresAreNotDrawn)
{
    enum Flare { WHITE, BLACK, MISSING, PALETTE };
    const struct {
        const char* name;
        Flare beam, glow;
        bool lit;  // whether anything shows
    } cases[] = {
        {"both missing", MISSING, MISSING, false},
        {"beam missing", MISSING, WHITE, true},
        {"glow missing", WHITE, MISSING, true},
        {"beam without an image", PALETTE, WHITE, true},
        {"glow without an image", WHITE, PALETTE, true},
    };
    auto write = [](const char* file, Flare flare) {
        if (flare == WHITE || flare == BLACK) {
            const std::uint8_t grey = flare == WHITE ? 255 : 0;
            return writeFlatPicture(file, 8, 8, {grey, grey, grey});
        }
        if (flare == PALETTE)  // one byte a pixel: the texture manager makes a texture without an image
            return writePng(file, 2, 2, PNG_PALETTE, 8, {0, 0, 0, 0}, {255, 255, 255});
        return true;
    };
    // One frame at level 0.3 with intensity 1 and some swing, from a fresh layer, read back.
    auto picture = [&](Flare beam, Flare glow) {
        ScratchFolder caseFolder;
        EXPECT_TRUE(caseFolder.valid());
        EXPECT_TRUE(write("flare1.png", beam));
        EXPECT_TRUE(write("flare2.png", glow));
        GL_TextureManager caseTextures;
        Layer_Stagelight layer;
        EXPECT_TRUE(layer.load(&caseTextures, &controllers));
        controllers.findOrCreate("stagelight")->value = 1;
        controllers.findOrCreate("rotate stagelight")->value = 0.5f;
        const std::vector<float> spectrum = spectrumSumming(3.0f);
        glClearColor(0.5f, 0.2f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawSlot(layer, frame(0.1f, spectrum.data()));
        return readPixels(0, 0, width, height);
    };
    auto blackInPlaceOf = [](Flare flare) { return flare == MISSING || flare == PALETTE ? BLACK : flare; };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShowTraceSettings trace;
        testing::internal::CaptureStderr();
        const std::vector<std::uint8_t> drawn = picture(c.beam, c.glow);
        const std::vector<std::string> warnings =
            linesStartingWith(testing::internal::GetCapturedStderr(), "WARNING (stagelight): ");
        const std::vector<std::uint8_t> expected = picture(blackInPlaceOf(c.beam), blackInPlaceOf(c.glow));

        int lit = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            ASSERT_NEAR(drawn[i], expected[i], 1) << "byte " << i;
            lit += i % 4 != 3 && drawn[i] > 0;
        }
        EXPECT_EQ(lit > 0, c.lit);
        const std::size_t missing = (c.beam == MISSING ? 1u : 0u) + (c.glow == MISSING ? 1u : 0u);
        EXPECT_EQ(warnings.size(), missing);
    }
}

TEST_F(Layer_StagelightPicture, LeavesBlendingAndDepthWritesOffUnitZeroEmptyAndItsProjection)
{
    for (bool withPictures : {false, true}) {
        SCOPED_TRACE(withPictures ? "with pictures" : "without pictures");
        if (withPictures) {
            ASSERT_TRUE(writeFlatPicture("flare1.png", 8, 8, {255, 255, 255}));
            ASSERT_TRUE(writeFlatPicture("flare2.png", 8, 8, {255, 255, 255}));
        }
        GL_TextureManager ownTextures;
        Layer_Stagelight layer;
        ASSERT_TRUE(layer.load(&ownTextures, &controllers));
        glActiveTexture(GL_TEXTURE1);
        glDepthMask(GL_TRUE);
        drawSlot(layer, frame(0.02f, nullptr));

        GLboolean depthWrites = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites, GL_FALSE);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        std::array<GLfloat, 4> clear{};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
        EXPECT_EQ(clear, (std::array<GLfloat, 4>{0, 0, 0, 1}));
        GLint unit = 0, texture = -1;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        EXPECT_EQ(unit, GL_TEXTURE0);
        EXPECT_EQ(texture, 0);

        // gluPerspective(45, 1.77, 0.1, 100)
        std::array<GLfloat, 16> projection{};
        glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
        const float f = static_cast<float>(1.0 / std::tan(22.5 * M_PI / 180.0));
        EXPECT_NEAR(projection[0], f / 1.77f, 1e-5f);
        EXPECT_NEAR(projection[5], f, 1e-5f);
        EXPECT_NEAR(projection[10], -100.1f / 99.9f, 1e-5f);
        EXPECT_NEAR(projection[11], -1.0f, 1e-6f);
        EXPECT_NEAR(projection[14], -2.0f * 100.0f * 0.1f / 99.9f, 1e-5f);
    }
}

// The lit part of a flare picture: the texels that are not black, widened by the reach of the
// linear filter (and a texel for rounding), and across the opposite edge where a lit texel sits
// on an edge (the pictures repeat).
TEST(Layer_StagelightLitRegion, CoversTheLitTexelsAndWhatTheFilterReadsOfThem)
{
    GLTestContext context(16, 16);
    ASSERT_TRUE(context.valid());
    struct Case {
        const char* name;
        int left, right, top, bottom;  // lit texels of a 16 x 8 picture; right < left: none lit
        bool empty;
        float s0, s1, t0, t1;
    };
    const Case cases[] = {
        {"inside", 4, 9, 2, 5, false, 2.5f / 16, 11.5f / 16, 0.5f / 8, 7.5f / 8},
        {"one texel", 8, 8, 4, 4, false, 6.5f / 16, 10.5f / 16, 2.5f / 8, 6.5f / 8},
        {"left edge", 0, 3, 2, 3, false, 0.0f, 1.0f, 0.5f / 8, 5.5f / 8},
        {"right and bottom edges", 12, 15, 6, 7, false, 0.0f, 1.0f, 0.0f, 1.0f},
        {"black", 1, 0, 1, 0, true, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> pixels(16 * 8 * 3, 0);
        for (int row = c.top; row <= c.bottom; ++row)
            for (int column = c.left; column <= c.right; ++column)
                pixels[(row * 16 + column) * 3 + (column % 3)] = 1;  // any one channel lights it
        GL_MemTexture texture;
        texture.upload(pixels.data(), 16, 8, GL_RGB, GL_REPEAT, GL_REPEAT);
        const Layer_Stagelight::LitRegion region = Layer_Stagelight::findLitRegion(&texture);
        texture.release();
        EXPECT_EQ(region.empty, c.empty);
        if (c.empty)
            continue;
        EXPECT_FLOAT_EQ(region.s0, c.s0);
        EXPECT_FLOAT_EQ(region.s1, c.s1);
        EXPECT_FLOAT_EQ(region.t0, c.t0);
        EXPECT_FLOAT_EQ(region.t1, c.t1);
    }
    // Without a picture the quad is drawn untextured, all of it.
    const Layer_Stagelight::LitRegion none = Layer_Stagelight::findLitRegion(nullptr);
    EXPECT_FALSE(none.empty);
    EXPECT_EQ(none.s0, 0.0f);
    EXPECT_EQ(none.s1, 1.0f);
    EXPECT_EQ(none.t0, 0.0f);
    EXPECT_EQ(none.t1, 1.0f);
}
