// Image files decoded once and shared by name: pixels and sizes of RGB and RGBA pictures, the
// warning for other pixel layouts, null entries for missing files, the warning for a missing
// picture a user needs, and addTexture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gl/GL_MemTexture.h"
#include "gl/GL_TextureManager.h"
#include "gl/ScreenQuad.h"
#include "tests/gl/TestPng.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/GLTestContext.h"

using namespace tavoFramework;
using namespace tavoTest;

namespace {

// Each test gets a GL context and a fresh temporary folder, which is removed even when the test
// fails.
class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.valid());
        // mkdtemp fills in the XXXXXX in place, so `pattern` names the created folder afterwards.
        char pattern[] = "/tmp/tavo-textures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The file's name in the system's own style: backslashes between folders.
    std::string systemName(const std::string& file) const { return folder + "\\" + file; }
    // The tests hand the manager systemName() but expect its messages to show the file in this
    // slash form.
    std::string path(const std::string& file) const { return folder + "/" + file; }

    GLTestContext context{8, 8};
    std::string folder;
};

TEST_F(TextureManagerTest, RgbAndRgbaImagesKeepTheirSizeAndPixelsWithTheTopRowUpWhenFlipped)
{
    // Three columns make RGB rows of 9 bytes, which no 4-byte row alignment fits.
    const struct {
        const char* file;
        PngColourType type;
        int channels;
        GLenum format;
    } cases[] = {{"rgb.png", PNG_RGB, 3, GL_RGB}, {"rgba.png", PNG_RGBA, 4, GL_RGBA}};
    const int width = 3, height = 2;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::uint8_t> samples;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The values are distinct per texel and stay within 0..255. For example, x=2, y=1
                // gives 140, 180, 80, 155. RGB takes only the first three bytes.
                const std::uint8_t texel[4] = {static_cast<std::uint8_t>(40 + 100 * y), static_cast<std::uint8_t>(20 + 80 * x),
                                               static_cast<std::uint8_t>(200 - 30 * x - 60 * y), static_cast<std::uint8_t>(255 - 50 * x)};
                samples.insert(samples.end(), texel, texel + c.channels);
            }
        ASSERT_TRUE(writePng(path(c.file), width, height, c.type, 8, samples));

        GL_TextureManager manager;
        // Clamping keeps linear filtering at the edges from mixing in texels from the opposite
        // side.
        GL_Texture* texture = manager.getTexture(systemName(c.file).c_str(), GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width, width);
        EXPECT_EQ(texture->height, height);
        EXPECT_EQ(texture->format, c.format);

        // One texel per pixel: the viewport is the image's size, so linear filtering samples centres.
        glViewport(0, 0, width, height);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        texture->bind(GL_TEXTURE0);
        drawScreenQuad(true);
        texture->unbind();
        // Four bytes per pixel, bottom row first, as the `* 4` indexing below assumes.
        const std::vector<std::uint8_t> drawn = readPixels(0, 0, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // With height 2, file row 0 is expected in screen row 1, the top one.
                const int screenRow = height - 1 - y;  // file row 0 at the top
                for (int channel = 0; channel < c.channels; ++channel)
                    EXPECT_EQ(drawn[(screenRow * width + x) * 4 + channel], samples[(y * width + x) * c.channels + channel])
                        << "texel " << x << ", " << y << " channel " << channel;
            }
    }
}

TEST_F(TextureManagerTest, OtherPixelLayoutsMakeATextureWithoutImageAndAWarning)
{
    const struct {
        const char* file;
        PngColourType type;
        int bitDepth;
        std::vector<std::uint8_t> samples;
        std::vector<std::uint8_t> palette;
        int bytesPerPixel;
    } cases[] = {
        {"palette.png", PNG_PALETTE, 8, {0, 1, 1, 0}, {255, 0, 0, 0, 0, 255}, 1},
        {"grey.png", PNG_GREY, 8, {0, 80, 160, 255}, {}, 1},
        {"grey-alpha.png", PNG_GREY_ALPHA, 8, {0, 255, 80, 255, 160, 0, 255, 9}, {}, 2},
        {"deep.png", PNG_RGB, 16, std::vector<std::uint8_t>(2 * 2 * 6, 0x80), {}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writePng(path(c.file), 2, 2, c.type, c.bitDepth, c.samples, c.palette));

        unsigned char* pixels = nullptr;
        int width = 0, height = 0, bytesPerPixel = 0;
        // The decoder must report the layout the warning will name. The caller frees the pixels
        // with delete[].
        ASSERT_TRUE(loadImageFile(path(c.file).c_str(), pixels, width, height, bytesPerPixel));
        delete[] pixels;
        EXPECT_EQ(bytesPerPixel, c.bytesPerPixel);

        TraceCapture trace;
        GL_TextureManager manager;
        const std::string name = systemName(c.file);
        GL_Texture* texture = manager.getTexture(name.c_str(), GL_REPEAT, GL_REPEAT);
        ASSERT_NE(texture, nullptr);
        // A 32×32 entry with GL name 0 stands for the picture that could not become a texture.
        EXPECT_EQ(texture->width, 32);
        EXPECT_EQ(texture->height, 32);
        EXPECT_EQ(texture->textureId, 0u);
        // The second request returns the same entry and adds no second warning, since the message
        // count stays 1.
        EXPECT_EQ(manager.getTexture(name.c_str(), GL_REPEAT, GL_REPEAT), texture);

        const std::vector<std::string> messages = trace.messages();
        ASSERT_EQ(messages.size(), 1u);
        // `rfind(prefix, 0) == 0` is a starts-with test.
        EXPECT_EQ(messages[0].rfind("WARNING (textureManager): " + path(c.file) + " has ", 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find(std::to_string(c.bytesPerPixel) + " bytes per pixel"), std::string::npos) << messages[0];
    }
}

TEST_F(TextureManagerTest, ANameIsDecodedOnceAndKeepsTheWrapModesOfItsFirstRequest)
{
    const std::vector<std::uint8_t> pixel = {10, 20, 30};
    ASSERT_TRUE(writePng(path("flare1.png"), 1, 1, PNG_RGB, 8, pixel));
    GL_TextureManager manager;
    const std::string name = systemName("flare1.png");

    GL_Texture* first = manager.getTexture(name.c_str(), GL_REPEAT, GL_CLAMP_TO_EDGE);
    ASSERT_NE(first, nullptr);
    // With the file gone, getting `first` back can only come from the stored entry.
    std::filesystem::remove(path("flare1.png"));  // a second decode would now fail
    EXPECT_EQ(manager.getTexture(name.c_str(), GL_CLAMP_TO_EDGE, GL_REPEAT), first);

    // The second request's swapped wrap modes are ignored: GL still holds those of the first
    // request.
    glBindTexture(GL_TEXTURE_2D, first->textureId);
    GLint wrapS = 0, wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(wrapS, GL_REPEAT);
    EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
}

TEST_F(TextureManagerTest, NamesDifferingInCaseOrSeparatorsAreSeparateEntries)
{
    const std::vector<std::uint8_t> pixel = {10, 20, 30};
    ASSERT_TRUE(writePng(path("pic.png"), 1, 1, PNG_RGB, 8, pixel));
    ASSERT_TRUE(writePng(path("PIC.png"), 1, 1, PNG_RGB, 8, pixel));
    GL_TextureManager manager;

    // All three names resolve to files on disk, yet each gets its own entry and GL name. Lookup
    // uses the name as written, with no case folding and no separator merging.
    GL_Texture* backslash = manager.getTexture((folder + "\\pic.png").c_str(), GL_REPEAT, GL_REPEAT);
    GL_Texture* doubled = manager.getTexture((folder + "//pic.png").c_str(), GL_REPEAT, GL_REPEAT);
    GL_Texture* upper = manager.getTexture((folder + "\\PIC.png").c_str(), GL_REPEAT, GL_REPEAT);
    ASSERT_NE(backslash, nullptr);
    ASSERT_NE(doubled, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(backslash, doubled);
    EXPECT_NE(backslash, upper);
    EXPECT_NE(backslash->textureId, doubled->textureId);
}

TEST_F(TextureManagerTest, AMissingFileGivesNullSilentlyAndIsTriedAgainOnTheNextRequest)
{
    TraceCapture trace;
    GL_TextureManager manager;
    const std::string name = systemName("later.png");
    // Asked twice, it gives null both times and no message (checked at the end).
    EXPECT_EQ(manager.getTexture(name.c_str(), GL_REPEAT, GL_REPEAT), nullptr);
    EXPECT_EQ(manager.getTexture(name.c_str(), GL_REPEAT, GL_REPEAT), nullptr);
    // A name with no file behind it is also just null.
    EXPECT_EQ(manager.getTexture("depthPass", GL_REPEAT, GL_REPEAT), nullptr);

    const std::vector<std::uint8_t> pixel = {1, 2, 3, 4};
    ASSERT_TRUE(writePng(path("later.png"), 1, 1, PNG_RGBA, 8, pixel));
    // The earlier null entry does not stop a decode once the file exists.
    GL_Texture* texture = manager.getTexture(name.c_str(), GL_REPEAT, GL_REPEAT);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 1);
    EXPECT_TRUE(trace.messages().empty());
}

TEST_F(TextureManagerTest, ARequiredPictureThatIsMissingIsNamedInOneWarningOfTheCallersModule)
{
    const std::vector<std::uint8_t> pixel = {10, 20, 30};
    ASSERT_TRUE(writePng(path("there.png"), 1, 1, PNG_RGB, 8, pixel));
    GL_TextureManager manager;
    TraceCapture trace;

    const std::string missing = systemName("missing.png");
    // The caller's module name goes into the warning's parentheses.
    EXPECT_EQ(manager.getRequiredTexture(missing.c_str(), GL_REPEAT, GL_REPEAT, "stagelight"), nullptr);
    // The message names the file as the system does.
    EXPECT_EQ(trace.messages(), std::vector<std::string>{"WARNING (stagelight): unable to load file: " + path("missing.png")});

    // Asked for again, by another user: tried again, and named again in that user's module.
    EXPECT_EQ(manager.getRequiredTexture(missing.c_str(), GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, "promptalong"), nullptr);
    // One warning per request; a repeat is not suppressed.
    EXPECT_EQ(trace.messages().size(), 2u);
    EXPECT_EQ(trace.messages().back(), "WARNING (promptalong): unable to load file: " + path("missing.png"));

    // A picture that is there is the manager's one texture for its name, without a word.
    const std::string there = systemName("there.png");
    // A picture that is present gives no message, and the same pointer as getTexture returns.
    GL_Texture* texture = manager.getRequiredTexture(there.c_str(), GL_REPEAT, GL_REPEAT, "stagelight");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 1);
    EXPECT_EQ(manager.getTexture(there.c_str(), GL_REPEAT, GL_REPEAT), texture);
    EXPECT_EQ(trace.messages().size(), 2u);
}

TEST_F(TextureManagerTest, ARequiredPictureThatIsThereButDamagedIsNamedOnceByTheLoader)
{
    {
        std::FILE* file = std::fopen(path("damaged.png").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Text with no PNG signature, so the file exists but cannot be decoded.
        std::fputs("not a picture at all", file);
        std::fclose(file);
    }
    GL_TextureManager manager;
    TraceCapture trace;
    const std::string damaged = systemName("damaged.png");
    // The only warning is the loader's under textureManager; the caller's module adds no second
    // one.
    EXPECT_EQ(manager.getRequiredTexture(damaged.c_str(), GL_REPEAT, GL_REPEAT, "stagelight", "drawn without it"),
              nullptr);
    ASSERT_EQ(trace.messages().size(), 1u);
    EXPECT_EQ(trace.messages()[0].rfind("WARNING (textureManager): " + path("damaged.png") + " is not loaded: ", 0), 0u)
        << trace.messages()[0];
}

// In addTexture, false means accepted and now owned by the manager; true means refused, and the
// caller keeps ownership.
TEST_F(TextureManagerTest, AddTextureFillsAnEmptyOrNullEntryButNeverReplaces)
{
    GL_TextureManager manager;
    const std::string missing = systemName("missing.png");
    ASSERT_EQ(manager.getTexture(missing.c_str(), GL_REPEAT, GL_REPEAT), nullptr);  // a null entry now

    GL_MemTexture* first = new GL_MemTexture;
    GL_MemTexture* second = new GL_MemTexture;
    // It fills the null entry left by the failed request above.
    EXPECT_FALSE(manager.addTexture(missing.c_str(), first));
    EXPECT_EQ(manager.getTexture(missing.c_str(), GL_REPEAT, GL_REPEAT), first);
    // Refused, because the entry is already occupied.
    EXPECT_TRUE(manager.addTexture(missing.c_str(), second));
    EXPECT_EQ(manager.getTexture(missing.c_str(), GL_REPEAT, GL_REPEAT), first);
    delete second;  // refused, so still ours

    GL_MemTexture* fresh = new GL_MemTexture;
    // A name never requested is accepted as a new entry.
    EXPECT_FALSE(manager.addTexture("never asked for", fresh));
    EXPECT_EQ(manager.getTexture("never asked for", GL_REPEAT, GL_REPEAT), fresh);
}

TEST_F(TextureManagerTest, DestroyingTheManagerDeletesItsTextures)
{
    const std::vector<std::uint8_t> pixel = {10, 20, 30};
    ASSERT_TRUE(writePng(path("owned.png"), 1, 1, PNG_RGB, 8, pixel));
    auto manager = std::make_unique<GL_TextureManager>();
    GL_Texture* texture = manager->getTexture(systemName("owned.png").c_str(), GL_REPEAT, GL_REPEAT);
    ASSERT_NE(texture, nullptr);
    const GLuint name = texture->textureId;
    // The GL name is live while the manager exists and is deleted with it.
    EXPECT_TRUE(glIsTexture(name));
    manager.reset();
    EXPECT_FALSE(glIsTexture(name));
}

}  // namespace

namespace {

// A prefetched picture is decoded ahead and taken by the next loadImageFile, once: the call after
// it reads the file again (here gone). A prefetch made from another working directory is not
// taken for a relative name.
TEST_F(TextureManagerTest, APrefetchedPictureIsTakenOnceFromTheSameFolder)
{
    const std::vector<std::uint8_t> pixel = {10, 20, 30};
    ASSERT_TRUE(writePng(path("ahead.png"), 1, 1, PNG_RGB, 8, pixel));
    prefetchImageFile(systemName("ahead.png").c_str());

    unsigned char* pixels = nullptr;
    int width = 0, height = 0, bytesPerPixel = 0;
    ASSERT_TRUE(loadImageFile(systemName("ahead.png").c_str(), pixels, width, height, bytesPerPixel));
    const std::unique_ptr<unsigned char[]> owned(pixels);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    ASSERT_EQ(bytesPerPixel, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 3), pixel);
    std::filesystem::remove(path("ahead.png"));
    // The prefetch was used up by the first load, so this call reads the disk, where the file is
    // now gone.
    EXPECT_FALSE(loadImageFile(systemName("ahead.png").c_str(), pixels, width, height, bytesPerPixel));

    // Relative names: prefetched in one folder, asked for in another.
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::create_directory(path("a"));
    std::filesystem::create_directory(path("b"));
    ASSERT_TRUE(writePng(path("a/same.png"), 1, 1, PNG_RGB, 8, pixel));
    std::filesystem::current_path(path("a"));
    prefetchImageFile("same.png");
    std::filesystem::current_path(path("b"));
    // The prefetch keyed on the relative name in `a` must not answer a load made from `b`.
    EXPECT_FALSE(loadImageFile("same.png", pixels, width, height, bytesPerPixel)) << "b holds no same.png";
    std::filesystem::current_path(previous);
    // Called last so no prefetch made here is left for later tests in this process.
    dropImagePrefetches();
}

}  // namespace

// A picture changed on disk goes into the same texture object under the same GL name, so every
// borrower draws it; a file that is damaged, gone or of another pixel layout leaves the loaded
// picture in use, named in one WARNING. Files the manager does not hold, or that are not named as
// changed, are not read.
TEST_F(TextureManagerTest, AChangedPictureGoesIntoTheSameTextureAndAFaultyOneLeavesTheLoadedOneInUse)
{
    // Writes a side×side picture of one colour. `channels` takes the first 1, 3 or 4 bytes of {r,
    // g, b, 255}, so grey uses only r.
    const auto writePlain = [this](const char* file, PngColourType type, int channels, std::uint8_t r, std::uint8_t g,
                                   std::uint8_t b, int side) {
        std::vector<std::uint8_t> samples;
        for (int i = 0; i < side * side; ++i) {
            const std::uint8_t texel[4] = {r, g, b, 255};
            samples.insert(samples.end(), texel, texel + channels);
        }
        return writePng(path(file), side, side, type, 8, samples);
    };
    // The picture is plain, so the pixel at (4, 4) of the 8×8 viewport shows its colour.
    const auto drawnColour = [](GL_Texture* texture) {
        glViewport(0, 0, 8, 8);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        texture->bind(GL_TEXTURE0);
        drawScreenQuad(true);
        texture->unbind();
        const std::vector<std::uint8_t> drawn = readPixels(4, 4, 1, 1);
        return std::array<int, 3>{drawn[0], drawn[1], drawn[2]};
    };
    ASSERT_TRUE(writePlain("flare.png", PNG_RGB, 3, 255, 0, 0, 2));
    ASSERT_TRUE(writePlain("other.png", PNG_RGB, 3, 0, 0, 255, 2));
    GL_TextureManager manager;
    GL_Texture* flare = manager.getTexture(systemName("flare.png").c_str(), GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    GL_Texture* other = manager.getTexture(systemName("other.png").c_str(), GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
    ASSERT_NE(flare, nullptr);
    ASSERT_NE(other, nullptr);
    // Kept to check that every reload reuses this GL name.
    const GLuint name = flare->textureId;

    // Another size and layout, renamed into place as tools save.
    ASSERT_TRUE(writePlain("flare.png.tmp", PNG_RGBA, 4, 0, 255, 0, 4));
    std::filesystem::rename(path("flare.png.tmp"), path("flare.png"));
    ASSERT_TRUE(writePlain("other.png", PNG_RGB, 3, 255, 255, 0, 2));  // changed, but not named below
    {
        TraceCapture trace;
        // unheld.png is not held by the manager, so it is neither read nor mentioned; only flare
        // counts.
        EXPECT_EQ(manager.reloadChanged({path("flare.png"), path("unheld.png")}), 1);
        ASSERT_EQ(trace.messages().size(), 1u);
        EXPECT_EQ(trace.messages()[0], "INFO (textureManager): " + path("flare.png") + " reloaded");
    }
    EXPECT_EQ(flare->textureId, name) << "the same GL name";
    EXPECT_EQ(flare->width, 4);
    EXPECT_EQ(flare->format, static_cast<GLenum>(GL_RGBA));
    EXPECT_EQ(drawnColour(flare), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(drawnColour(other), (std::array<int, 3>{0, 0, 255})) << "a file not named as changed is not read";

    const struct {
        const char* name;
        std::function<void()> make;
        std::string warning;  // the one WARNING, up to its reason
    } faults[] = {
        {"damaged", [&] { std::filesystem::resize_file(path("flare.png"), 60); },
         "WARNING (textureManager): " + path("flare.png") + " is not loaded: "},
        {"another layout", [&] { ASSERT_TRUE(writePlain("flare.png", PNG_GREY, 1, 9, 9, 9, 2)); },
         "WARNING (textureManager): " + path("flare.png") + " has 1 bytes per pixel; only 3 (RGB) or 4 (RGBA) make a "
                                                           "texture, so the picture loaded before stays in use"},
        {"gone", [&] { std::filesystem::remove(path("flare.png")); },
         "WARNING (textureManager): " + path("flare.png") + " is gone; the picture loaded from it stays in use"},
    };
    // The faults run in order on what the previous one left, so "gone" has to come last.
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        fault.make();
        TraceCapture trace;
        EXPECT_EQ(manager.reloadChanged({path("flare.png")}), 0);
        ASSERT_EQ(trace.messages().size(), 1u);
        EXPECT_EQ(trace.messages()[0].rfind(fault.warning, 0), 0u) << trace.messages()[0];
        EXPECT_EQ(flare->textureId, name);
        // Still the green picture from the successful reload.
        EXPECT_EQ(drawnColour(flare), (std::array<int, 3>{0, 255, 0})) << "the loaded picture stays in use";
    }
}

