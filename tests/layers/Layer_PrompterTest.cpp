// The karaoke prompter: reading time codes, giving syllables their dots, following the song in
// update, and drawing the strip and the point on real GL.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "gl/GL_TextureManager.h"
#include "layers/Layer_Prompter.h"
#include "sync/Sync_ControllerList.h"
#include "tests/layers/ShowLayersSupport.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TraceCapture.h"

using namespace tavoFramework;
using namespace tavoTest;

namespace {

// The entry is zero-filled first, so any field not set here is 0. The text ".x" is what the
// syllable-naming test expects to see printed.
Layer_Prompter::Entry entry(float time, float dotX, int line)
{
    Layer_Prompter::Entry e = {};
    e.time = time;
    std::strcpy(e.text, ".x");
    e.dotX = dotX;
    e.line = line;
    return e;
}

// Each frame gets a fixed delta of 0.02 s. Inside Layer_PrompterPicture this helper is hidden by
// the fixture's own at(), so it is called there as ::at.
Demo_FrameTime at(float time)
{
    Demo_FrameTime frame;
    frame.time = time;
    frame.delta = 0.02f;
    return frame;
}

}  // namespace

// A line holds hours, minutes, seconds and frames, and time is hours * 3600 + minutes * 60 +
// seconds + frames / 30: "1 2 3 6" gives 3600 + 120 + 3 + 0.2 = 3723.2. The text is stored after a
// ". " prefix; with no text only "." is stored. Of a 300-character text, 253 characters are kept
// after the prefix. A field out of range or a malformed line is skipped with a warning that gives
// its line number, and "000000000000001" frames reads as 1, which is 1/30 s.
TEST(Layer_PrompterTimeCodes, ReadsOneEntryPerLineWithItsTimeAndText)
{
    const std::string longText(300, 'a');
    const std::string numbers = "it does not begin with four numbers (hours, minutes, seconds, frames)";
    const struct {
        const char* name;
        std::string content;
        std::vector<float> times;
        std::vector<std::string> texts;
        std::vector<std::string> warnings;  // after "WARNING (promptalong): codes.txt line "
    } cases[] = {
        {"line end at the end", "0 0 1 15 hel-\n0 1 2 0 lo\n", {1.5f, 62.0f}, {". hel-", ". lo"}, {}},
        {"no line end at the end", "0 0 1 15 hel-\n0 1 2 0 lo", {1.5f, 62.0f}, {". hel-", ". lo"}, {}},
        {"hours and frames", "1 2 3 6 x\n", {3723.2f}, {". x"}, {}},
        {"nothing after the numbers", "0 0 4 0\n", {4.0f}, {"."}, {}},
        {"tabs, leading zeros and the largest values", "\t00 59\t59 029 y\n23 0 0 0\n", {3599.0f + 29.0f / 30.0f, 82800.0f}, {". y", "."}, {}},
        {"carriage returns", "0 0 1 0 one\r\n0 0 2 0 two\r\n", {1.0f, 2.0f}, {". one", ". two"}, {}},
        {"blank lines", "0 0 1 0 a\n\n \r\n0 0 2 0 b\n\n\n", {1.0f, 2.0f}, {". a", ". b"}, {}},
        {"empty file", "", {}, {}, {}},
        {"longer than the field", "0 0 1 0 " + longText + "\n0 0 2 0 next\n", {1.0f, 2.0f},
         {". " + std::string(253, 'a'), ". next"}, {}},
        {"a line without numbers", "0 0 1 0 a\nla la\n0 0 2 0 b\n", {1.0f, 2.0f}, {". a", ". b"},
         {"2 skipped: " + numbers + ": \"la la\""}},
        // Three numbers: the next line is read as itself, not as the missing fourth number.
        {"three numbers", "0 0 1 0 a\n0 0 2 b\n0 0 3 0 c\n", {1.0f, 3.0f}, {". a", ". c"},
         {"2 skipped: " + numbers + ": \"0 0 2 b\""}},
        {"three numbers and the line end", "0 0 2\n0 0 3 0 c\n", {3.0f}, {". c"}, {"1 skipped: " + numbers}},
        {"a number glued to its text", "0 0 1 5x\n0 0 1.5 0 y\n", {}, {}, {"1 skipped: " + numbers, "2 skipped: " + numbers}},
        {"signs", "0 0 -1 0 a\n0 +1 0 0 b\n- 0 0 0 c\n", {}, {},
         {"1 skipped: seconds -1 is not between 0 and 59", "2 skipped: " + numbers, "3 skipped: " + numbers}},
        {"out of range", "24 0 0 0 a\n0 60 0 0 b\n0 0 60 0 c\n0 0 0 30 d\n0 0 0 29 e\n", {29.0f / 30.0f}, {". e"},
         {"1 skipped: hours 24 is not between 0 and 23", "2 skipped: minutes 60 is not between 0 and 59",
          "3 skipped: seconds 60 is not between 0 and 59", "4 skipped: frames 30 is not between 0 and 29"}},
        {"too large for an integer", "0 0 99999999999999999999 0 a\n0 0 0 000000000000001 b\n", {1.0f / 30.0f}, {". b"},
         {"1 skipped: seconds 99999999999999999999 is not between 0 and 59"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes and reads codes.txt inside a fresh scratch folder.
        ScratchFolder folder;
        ASSERT_TRUE(folder.valid());
        ASSERT_TRUE(writeText("codes.txt", c.content));
        Layer_Prompter prompter;
        TraceCapture trace;
        // Reading succeeds even when lines are skipped or the file is empty.
        ASSERT_TRUE(prompter.readTimeCodes("codes.txt"));
        ASSERT_EQ(prompter.entries.size(), c.times.size());
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            const Layer_Prompter::Entry& e = prompter.entries[i];
            EXPECT_FLOAT_EQ(e.time, c.times[i]) << i;
            EXPECT_EQ(std::string(e.text), c.texts[i]) << i;
            // The stored text must end inside its fixed-size field, including the case where it
            // was cut short.
            EXPECT_LT(std::strlen(e.text), sizeof e.text);
            // Parsing leaves the dot position and the line number at 0; assignDots sets them
            // later.
            EXPECT_EQ(e.dotX, 0.0f);
            EXPECT_EQ(e.line, 0);
        }
        const std::vector<std::string> messages = trace.messages();
        ASSERT_EQ(messages.size(), c.warnings.size());
        for (std::size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(messages[i].rfind("WARNING (promptalong): codes.txt line " + c.warnings[i], 0), 0u) << messages[i];
    }
}

TEST(Layer_PrompterTimeCodes, ABufferParsesAsTheFileWouldWithoutGL)
{
    const char text[] = "0 0 1 0 a\n0 0 2 b\n0 0 3 0 c";
    std::vector<Layer_Prompter::Entry> entries;
    TraceCapture trace;
    // parseTimeCodes is called on the class with a caller-owned vector and needs no GL. "buffer"
    // takes the place of the file name in warnings, and sizeof text - 1 leaves out the terminating
    // NUL.
    Layer_Prompter::parseTimeCodes(text, sizeof text - 1, "buffer", entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FLOAT_EQ(entries[1].time, 3.0f);
    EXPECT_EQ(std::string(entries[1].text), ". c");
    ASSERT_EQ(trace.messages().size(), 1u);
    EXPECT_EQ(trace.messages()[0].rfind("WARNING (promptalong): buffer line 2 skipped", 0), 0u);
}

// The text is read as `size` bytes, not up to a NUL: a number at its very end ends there, though
// more digits follow in memory.
TEST(Layer_PrompterTimeCodes, ANumberAtTheEndOfTheTextEndsThere)
{
    const char text[] = "0 0 1 25";
    std::vector<Layer_Prompter::Entry> entries;
    TraceCapture trace;
    // sizeof text - 2 hands over the 7 bytes "0 0 1 2", so the frames field is 2, not 25, and the
    // time is 1 + 2/30.
    Layer_Prompter::parseTimeCodes(text, sizeof text - 2, "buffer", entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FLOAT_EQ(entries[0].time, 1.0f + 2.0f / 30.0f);
    EXPECT_TRUE(trace.messages().empty());
}

TEST(Layer_PrompterTimeCodes, MissingFileReadsNothing)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.valid());
    Layer_Prompter prompter;
    // The doubled slash is part of the path handed over. A missing file reports Missing and adds
    // no entries.
    EXPECT_EQ(prompter.readTimeCodes("karaoke//none.txt").outcome, platform::LoadResult::Missing);
    EXPECT_TRUE(prompter.entries.empty());
}

// A file of garbage is not a flood: the first 20 skipped lines are named, one line counts the rest.
TEST(Layer_PrompterTimeCodes, SkippedLinesPastTwentyAreCountedInOneWarning)
{
    std::string text;
    for (int line = 1; line <= 25; ++line)
        text += line == 13 ? "0 0 1 0 kept\n" : "garbage\n";
    std::vector<Layer_Prompter::Entry> entries;
    TraceCapture trace;
    // The warnings below print this path with a single slash.
    Layer_Prompter::parseTimeCodes(text.data(), text.size(), "karaoke//codes.txt", entries);
    EXPECT_EQ(entries.size(), 1u);
    const std::vector<std::string> messages = trace.messages();
    ASSERT_EQ(messages.size(), 21u);
    EXPECT_EQ(messages[0].rfind("WARNING (promptalong): karaoke/codes.txt line 1 skipped", 0), 0u) << messages[0];
    EXPECT_EQ(messages[19].rfind("WARNING (promptalong): karaoke/codes.txt line 21 skipped", 0), 0u) << messages[19];
    EXPECT_EQ(messages[20], "WARNING (promptalong): karaoke/codes.txt: 4 more lines skipped, not named one by one");
}

// An 8 x 64 picture: its rows 20 and 59 are walked. Row 20 holds runs at x 1-2 and 5 and one
// touching the right edge; row 59 a run at x 0-2. Only a pixel's first byte counts.
TEST(Layer_PrompterDots, RunsGiveDotsInOrderAndARunAtTheRightEdgeIsNone)
{
    // Three bytes per pixel. In row 20, x 3 is lit only in its second and third bytes, so it
    // counts as dark, and the run at x 7 ends at the right edge. Row 59's run has a first byte of
    // 1, and any value above zero counts as lit.
    const int width = 8, height = 64, bytes = 3;
    std::vector<std::uint8_t> pixels(width * height * bytes, 0);
    auto set = [&](int x, int y, std::uint8_t first, std::uint8_t rest) {
        std::uint8_t* p = &pixels[(y * width + x) * bytes];
        p[0] = first;
        p[1] = p[2] = rest;
    };
    for (int x : {1, 2, 5, 7})
        set(x, 20, 255, 255);
    set(3, 20, 0, 255);  // lit in the other bytes only: dark
    for (int x : {0, 1, 2})
        set(x, 59, 1, 0);
    set(4, 21, 255, 255);  // on a row the walk skips

    const struct {
        int entries;
        std::vector<float> dotX;
        std::vector<int> lines;
        std::string output;
    } cases[] = {
        {4, {1.5f, 5.0f, 1.0f, 0.0f}, {0, 0, 1, 0}, "1.50\n5.00\nline: 0, dots per line: 2\n1.00\nline: 1, dots per line: 1\n"},
        {2, {1.5f, 5.0f}, {0, 0}, "1.50\n5.00\nline: 0, dots per line: 2\nline: 1, dots per line: 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        Layer_Prompter prompter;
        for (int i = 0; i < c.entries; ++i)
            prompter.entries.push_back(entry(static_cast<float>(i), 0, 0));
        testing::internal::CaptureStderr();
        // Each dot is printed with two decimals, followed by a count for each walked line, which
        // the captured stderr is compared against in full.
        prompter.assignDots(pixels.data(), width, height, bytes);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.output);
        for (int i = 0; i < c.entries; ++i) {
            EXPECT_FLOAT_EQ(prompter.entries[i].dotX, c.dotX[i]) << i;
            EXPECT_EQ(prompter.entries[i].line, c.lines[i]) << i;
        }
    }
}

// Syllables: two on line 0, a line change of 2 s to line 1, one of 0.5 s to line 2, two at one
// time, and the last one.
class Layer_PrompterUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        prompter.entries = {entry(1.0f, 100, 0), entry(2.0f, 300, 0), entry(4.0f, 50, 1), entry(4.5f, 200, 2),
                            entry(6.0f, 400, 2), entry(6.0f, 500, 2), entry(7.0f, 600, 2)};
    }
    Layer_Prompter prompter;
};

// The point does not move evenly: at 1.5 s, half way from entry 0 (100) to entry 1 (300), it is at
// 125, not 200. The fades follow the square of the elapsed share of the scroll: 3.4 s is 0.1 s
// into the last 0.7 s before 4 s, and (0.1 / 0.7)² is about 0.0204; 3.6 s gives (0.3 / 0.7)²,
// about 0.1837; the 0.5 s change from 4.0 to 4.5 s scrolls over all of it, so 4.25 s gives 0.5² =
// 0.25.
TEST_F(Layer_PrompterUpdate, FollowsTheSyllables)
{
    const struct {
        const char* name;
        float time;
        int current, next;
        float pointX, hop, fade;
    } cases[] = {
        {"show start: the point waits left of line 0", 0.0f, -1, 0, -10.0f, 0.00178f, 0},
        {"before the first syllable: sliding in, accelerating", 0.5f, -1, 0, 3.75f, 2.12226f, 0},
        {"same line, half way", 1.5f, 0, 1, 125.0f, 2.12226f, 0},
        {"same line, at the top of the hop", 1.70710678f, 0, 1, 170.71f, 3.0f, 0},
        {"line change, first quarter: out to the right", 2.5f, 1, 2, 315.0f, 0.58691f, 0},
        {"line change before three quarters, scrolling in its last 0.7 s", 3.4f, 1, 2, 629.28f, 2.99855f, 0.0204082f},
        {"line change after three quarters: in from the left", 3.6f, 1, 2, 20.72f, 2.71421f, 0.183673f},
        {"short line change scrolls over the whole interval", 4.25f, 2, 3, 201.25f, 2.12226f, 0.25f},
        {"the first of two at one time is never current", 6.0f, 5, 6, 500.0f, 0.00178f, 0},
        {"just before the pair", 5.999f, 3, 4, 399.6f, 0.01256f, 0},
        {"the last syllable: resting on its dot", 7.0f, 6, 6, 600.0f, 0, 0},
        {"long after the last syllable", 100.0f, 6, 6, 600.0f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one prompter and run in table order, including the step back from 6.0 s
        // to 5.999 s.
        prompter.update(at(c.time));
        EXPECT_EQ(prompter.currentEntry(), c.current);
        EXPECT_EQ(prompter.nextEntry(), c.next);
        EXPECT_NEAR(prompter.pointX(), c.pointX, 0.02f);
        EXPECT_NEAR(prompter.pointHop(), c.hop, 0.01f);
        EXPECT_NEAR(prompter.scrollFade(), c.fade, 1e-4f);
    }
}

TEST_F(Layer_PrompterUpdate, NamesASyllableOnceWhenItBegins)
{
    testing::internal::CaptureStderr();
    // At 0.5 s no syllable has begun. Entry 0 begins by 1.2 s and is printed once; 1.4 s prints
    // nothing new; by 2.1 s entry 1 begins.
    prompter.update(at(0.5f));
    prompter.update(at(1.2f));
    prompter.update(at(1.4f));
    prompter.update(at(2.1f));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "0, .x\n1, .x\n");
}

TEST(Layer_PrompterUpdateEdges, NoEntriesOrAFirstSyllableAtZeroStayFinite)
{
    Layer_Prompter empty;
    empty.update(at(3.0f));
    EXPECT_EQ(empty.currentEntry(), -1);

    // The interval before a syllable at 0 s is empty; at negative show time there is nothing to
    // divide by.
    Layer_Prompter atZero;
    atZero.entries = {entry(0.0f, 100, 0), entry(1.0f, 200, 0)};
    // The interval before a syllable at 0 s has zero length, and -0.5 s lies before it, so the
    // results must stay finite there.
    atZero.update(at(-0.5f));
    EXPECT_EQ(atZero.currentEntry(), -1);
    EXPECT_TRUE(std::isfinite(atZero.pointX()));
    EXPECT_TRUE(std::isfinite(atZero.pointHop()));
    atZero.update(at(0.0f));
    EXPECT_EQ(atZero.currentEntry(), 0);
    EXPECT_FLOAT_EQ(atZero.pointX(), 100.0f);
}

// Drawing, on a 320 x 180 window (a quarter of the prompter's 1280 x 720 screen): the lyrics
// picture has line 0 red, line 1 green and the rest blue; three syllables, two on line 0.
class Layer_PrompterPicture : public ::testing::Test {
protected:
    // Each window pixel covers 4 by 4 units of the prompter's 1280 x 720 screen.
    static constexpr int width = 320;
    static constexpr int height = 180;

    void SetUp() override
    {
        ASSERT_TRUE(context.valid());
        ASSERT_TRUE(folder.valid());
    }

    void writeShowFiles(bool timeCodes, bool emptyTimeCodes, bool pictures)
    {
        if (timeCodes) {
            ASSERT_TRUE(writeText("karaoke/mytirrel_timecode.txt", emptyTimeCodes ? "" : "0 0 1 0 a\n0 0 2 0 b\n0 0 3 0 c\n"));
        }
        if (!pictures)
            return;
        // Dots are marked in the first byte only. Two of them lie on row 20 and one on row 59, the
        // rows the dot walk reads.
        std::vector<std::uint8_t> dots(1024 * 64 * 3, 0);
        for (const auto& dot : {std::pair<int, int>{100, 20}, {500, 20}, {300, 59}})
            dots[(dot.second * 1024 + dot.first) * 3] = 255;
        ASSERT_TRUE(writePicture("karaoke/dots.png", 1024, 64, 3, dots));
        std::vector<std::uint8_t> lyrics;
        // The lyrics picture is 4 texels wide: rows 0-39 are red, 40-79 green, and 80 onwards
        // blue, so the colour at a point shows which line's rows are drawn there.
        for (int row = 0; row < 4096; ++row)
            for (int x = 0; x < 4; ++x) {
                const std::uint8_t texel[4] = {static_cast<std::uint8_t>(row < 40 ? 255 : 0),
                                               static_cast<std::uint8_t>(row >= 40 && row < 80 ? 255 : 0),
                                               static_cast<std::uint8_t>(row >= 80 ? 255 : 0), 255};
                lyrics.insert(lyrics.end(), texel, texel + 4);
            }
        ASSERT_TRUE(writePicture("karaoke/lyrics.png", 4, 4096, 4, lyrics));
        ASSERT_TRUE(writeFlatPicture("karaoke/derspringendepunkt.png", 4, 4, {255, 255, 255, 255}));
    }

    void load()
    {
        ASSERT_TRUE(prompter.load(&textures, &controllers));
        controllers.findOrCreate("Karaoke: Text Position (Y)")->value = 0.5f;  // strip top at y 360
        controllers.findOrCreate("Karaoke: Point Size")->value = 0.1f;         // 10 units wide
    }

    // Only the colour buffer is cleared, and no update is called; drawSlot gets the frame with its
    // time.
    std::vector<std::uint8_t> draw(float time)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        Demo_FrameTime frame;
        frame.time = time;
        drawSlot(prompter, frame);
        return readPixels(0, 0, width, height);
    }

    // The pixel showing the prompter's screen position (x, y), y pointing down.
    static std::array<int, 3> at(const std::vector<std::uint8_t>& picture, float x, float y)
    {
        // Screen units are divided by 4 and y is flipped: (800, 382) reads column 200, row 180 - 1
        // - 95 = 84.
        const int column = static_cast<int>(x / 4), row = height - 1 - static_cast<int>(y / 4);
        const std::uint8_t* p = &picture[(row * width + column) * 4];
        return {p[0], p[1], p[2]};
    }

    GLTestContext context{width, height};
    ScratchFolder folder;
    GL_TextureManager textures;
    Sync_ControllerList controllers;
    Layer_Prompter prompter;
};

TEST_F(Layer_PrompterPicture, StripShowsTheCurrentLineAndTheWholeNextLineFaintlyBelow)
{
    writeShowFiles(true, false, true);
    load();
    const struct {
        const char* name;
        float time, opacity;
        std::array<int, 3> line, below, nextLineEnd;
    } cases[] = {
        {"before the first syllable: line 0", 0.5f, 1, {255, 0, 0}, {0, 77, 0}, {0, 77, 0}},
        {"line 0", 1.5f, 1, {255, 0, 0}, {0, 77, 0}, {0, 77, 0}},
        {"scrolling a little towards line 1", 2.5f, 1, {255, 0, 0}, {0, 77, 0}, {0, 0, 77}},
        {"half way scrolled: line 1 shows from row 42", 2.8f, 1, {0, 255, 0}, {0, 77, 0}, {0, 0, 77}},
        {"line 1", 3.5f, 1, {0, 255, 0}, {0, 0, 77}, {0, 0, 77}},
        {"half transparent", 1.5f, 0.5f, {128, 0, 0}, {0, 38, 0}, {0, 38, 0}},
        {"transparent", 1.5f, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        controllers.findOrCreate("Karaoke: Text Transparency")->value = c.opacity;
        const std::vector<std::uint8_t> picture = draw(c.time);
        // Strip rows 22 (the line), 50 (the top of the next one, at 0.3 of the opacity) and 78 (the
        // bottom of the next one, still at 0.3) below its top at 360; x far from the point. Past
        // row 85 the strip has ended.
        for (int channel = 0; channel < 3; ++channel) {
            // The faint next line is 0.3 of the opacity: 255 * 0.3 is about 77, and at opacity 0.5
            // it is about 38.
            EXPECT_NEAR(at(picture, 800, 382)[channel], c.line[channel], 2);
            EXPECT_NEAR(at(picture, 800, 410)[channel], c.below[channel], 2);
            EXPECT_NEAR(at(picture, 800, 438)[channel], c.nextLineEnd[channel], 2);
            // Row 448 lies past the end of the strip, so only the black clear colour may show
            // there.
            EXPECT_EQ(at(picture, 800, 448)[channel], 0);
        }
    }
}

// The last syllable has begun: the point rests on its dot (x 300 of the strip, 128 + 300 on the
// screen) just above the line.
TEST_F(Layer_PrompterPicture, PointRestsOnTheLastDotAndTheStateIsLeftClean)
{
    writeShowFiles(true, false, true);
    load();
    controllers.findOrCreate("Karaoke: Text Transparency")->value = 1;
    // 3.5 s is after the last syllable at 3 s, whose dot is x 300 on row 59. With a point 10 units
    // wide, screen x 429 lies on the point and 445 lies beyond it.
    const std::vector<std::uint8_t> picture = draw(3.5f);
    EXPECT_EQ(at(picture, 429, 362), (std::array<int, 3>{255, 255, 255}));
    EXPECT_NE(at(picture, 445, 362), (std::array<int, 3>{255, 255, 255}));

    // The layer must leave blending off, unit 0 with no texture bound, an identity texture matrix
    // and white as the current colour, so that whatever is drawn next starts from these.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint unit = 0, texture = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    EXPECT_EQ(unit, GL_TEXTURE0);
    EXPECT_EQ(texture, 0);
    std::array<GLfloat, 16> textureMatrix{};
    glGetFloatv(GL_TEXTURE_MATRIX, textureMatrix.data());
    EXPECT_EQ(textureMatrix, (std::array<GLfloat, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    std::array<GLfloat, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    EXPECT_EQ(colour, (std::array<GLfloat, 4>{1, 1, 1, 1}));
}

TEST_F(Layer_PrompterPicture, ADotsPictureThatLeavesSyllablesWithoutADotIsNamed)
{
    const struct {
        const char* name;
        int width, height;
        std::vector<std::pair<int, int>> dots;  // (x, row)
        const char* warning;                    // nullptr: none
    } cases[] = {
        {"one dot per syllable", 1024, 64, {{100, 20}, {500, 20}, {300, 59}}, nullptr},
        {"more dots than syllables", 1024, 64, {{100, 20}, {500, 20}, {300, 59}, {600, 59}}, nullptr},
        {"too short to walk", 1024, 16, {{100, 10}, {500, 10}, {300, 12}}, "gives 0 dots for 3 syllables"},
        {"dots off the walked rows", 512, 64, {{100, 10}, {200, 30}, {300, 59}}, "gives 1 dots for 3 syllables"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh folder, texture manager and layer, so no picture loaded in an
        // earlier case carries over; only the controllers are shared.
        ScratchFolder caseFolder;
        ASSERT_TRUE(caseFolder.valid());
        writeShowFiles(true, false, true);
        std::vector<std::uint8_t> dots(static_cast<std::size_t>(c.width * c.height * 3), 0);
        for (const auto& dot : c.dots)
            dots[static_cast<std::size_t>((dot.second * c.width + dot.first) * 3)] = 255;
        ASSERT_TRUE(writePicture("karaoke/dots.png", c.width, c.height, 3, dots));

        GL_TextureManager caseTextures;
        Layer_Prompter layer;
        ShowTraceSettings trace;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(layer.load(&caseTextures, &controllers));
        const std::vector<std::string> warnings =
            linesStartingWith(testing::internal::GetCapturedStderr(), "WARNING (promptalong): ");
        if (!c.warning) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("WARNING (promptalong): karaoke/dots.png " + std::string(c.warning) +
                                        ": expected one dot per syllable",
                                    0),
                  0u)
            << warnings[0];
    }
}

TEST_F(Layer_PrompterPicture, WithoutTimeCodesOrDotsLoadsAndDrawsNothing)
{
    const struct {
        const char* name;
        bool timeCodes, emptyTimeCodes, pictures;
        std::vector<std::string> named;
    } cases[] = {
        {"no files", false, false, false,
         {"karaoke/mytirrel_timecode.txt", "karaoke/dots.png", "karaoke/lyrics.png", "karaoke/derspringendepunkt.png"}},
        {"empty time-code file", true, true, true, {"karaoke/mytirrel_timecode.txt"}},
        {"no pictures", true, false, false, {"karaoke/dots.png", "karaoke/lyrics.png", "karaoke/derspringendepunkt.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder caseFolder;
        ASSERT_TRUE(caseFolder.valid());
        writeShowFiles(c.timeCodes, c.emptyTimeCodes, c.pictures);
        GL_TextureManager caseTextures;
        Layer_Prompter layer;
        ShowTraceSettings trace;
        testing::internal::CaptureStderr();
        // Load still returns true when files are missing or empty. Each file at fault is named, in
        // the order given for the case.
        const bool loaded = layer.load(&caseTextures, &controllers);
        const std::vector<std::string> warnings =
            linesStartingWith(testing::internal::GetCapturedStderr(), "WARNING (promptalong): ");
        EXPECT_TRUE(loaded);
        ASSERT_EQ(warnings.size(), c.named.size());
        for (std::size_t i = 0; i < warnings.size(); ++i)
            EXPECT_NE(warnings[i].find(c.named[i]), std::string::npos) << warnings[i];

        controllers.findOrCreate("Karaoke: Text Transparency")->value = 1;
        for (float time : {0.0f, 1.5f, 5.0f}) {
            glClearColor(0.2f, 0.4f, 0.6f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            Demo_FrameTime frame;
            frame.time = time;
            drawSlot(layer, frame);
            const std::vector<std::uint8_t> picture = readPixels(0, 0, width, height);
            // The clear colour 0.2, 0.4, 0.6 reads back as 51, 102, 153, so every pixel has to be
            // left untouched.
            for (std::size_t i = 0; i < picture.size(); i += 4)
                ASSERT_EQ((std::array<int, 3>{picture[i], picture[i + 1], picture[i + 2]}), (std::array<int, 3>{51, 102, 153}))
                    << "pixel " << i / 4 << " at " << time << " s";
        }
    }
}

// Changed time codes and dots rebuild the entries, and the layer stays where show time puts it,
// also while paused (no update follows); a file refused, gone or without time codes leaves the
// entries in use, named in one WARNING.
TEST_F(Layer_PrompterPicture, ChangedFilesRebuildTheEntriesInPlaceAndFaultyOnesLeaveThemInUse)
{
    const auto writeDots = [](const std::vector<int>& xs) {
        std::vector<std::uint8_t> dots(1024 * 64 * 3, 0);
        for (int x : xs)
            dots[static_cast<std::size_t>((20 * 1024 + x) * 3)] = 255;
        return writePicture("karaoke/dots.png", 1024, 64, 3, dots);
    };
    const auto dotsOf = [this] {
        std::vector<float> xs;
        for (const Layer_Prompter::Entry& e : prompter.entries)
            xs.push_back(e.dotX);
        return xs;
    };
    const std::vector<std::string> changed = {"karaoke/mytirrel_timecode.txt", "karaoke/dots.png"};
    writeShowFiles(true, false, true);
    load();
    // At 2.5 s entry "b" (2 s) is current.
    prompter.update(::at(2.5f));
    ASSERT_EQ(prompter.currentEntry(), 1);

    // A syllable more before "b": "b" becomes entry 2, and the layer is there at once.
    ASSERT_TRUE(writeText("karaoke/mytirrel_timecode.txt", "0 0 1 0 a\n0 0 1 15 a2\n0 0 2 0 b\n0 0 3 0 c\n"));
    ASSERT_TRUE(writeDots({100, 200, 300, 400}));
    // There is no update after the reload, yet current becomes 2 because "b" is now the third
    // entry; the layer places itself by the last show time.
    prompter.reloadFiles(changed);
    ASSERT_EQ(prompter.entries.size(), 4u);
    EXPECT_FLOAT_EQ(prompter.entries[1].time, 1.5f);
    EXPECT_EQ(dotsOf(), (std::vector<float>{100, 200, 300, 400}));
    EXPECT_EQ(prompter.currentEntry(), 2);
    EXPECT_EQ(prompter.nextEntry(), 3);

    // The dots alone: same syllables, new places.
    ASSERT_TRUE(writeDots({110, 210, 310, 410}));
    prompter.reloadFiles({"karaoke/dots.png"});
    ASSERT_EQ(prompter.entries.size(), 4u);
    EXPECT_EQ(dotsOf(), (std::vector<float>{110, 210, 310, 410}));

    // Fewer syllables while paused at the last one: no index beyond the new entries.
    prompter.update(::at(5));
    ASSERT_EQ(prompter.currentEntry(), 3);
    ASSERT_TRUE(writeText("karaoke/mytirrel_timecode.txt", "0 0 1 0 a\n0 0 2 0 b\n"));
    // With two entries, the current index is pulled back to 1. The dots picture still holds four
    // dots, and the first two are assigned.
    prompter.reloadFiles(changed);
    ASSERT_EQ(prompter.entries.size(), 2u);
    EXPECT_EQ(prompter.currentEntry(), 1);
    EXPECT_EQ(dotsOf(), (std::vector<float>{110, 210}));
    draw(5);  // renders from the new entries without reading past them

    const struct {
        const char* name;
        std::function<bool()> make;
        std::string warning;
    } faults[] = {
        {"time codes empty, as half-written", [] { return writeText("karaoke/mytirrel_timecode.txt", ""); },
         "WARNING (promptalong): no time codes in file: karaoke/mytirrel_timecode.txt; the time codes loaded before stay in use"},
        {"time codes gone", [] { return std::remove("karaoke/mytirrel_timecode.txt") == 0; },
         "WARNING (promptalong): karaoke/mytirrel_timecode.txt is gone; the time codes loaded from it stay in use"},
        {"dots damaged", [] { return writeText("karaoke/dots.png", "\x89PNG\r\n\x1a\n cut short"); },
         "WARNING (textureManager): karaoke/dots.png is not loaded: "},
        {"dots gone", [] { return std::remove("karaoke/dots.png") == 0; },
         "WARNING (promptalong): karaoke/dots.png is gone; the dots loaded from it stay in use"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Both files as loaded, then the one at fault.
        ASSERT_TRUE(writeText("karaoke/mytirrel_timecode.txt", "0 0 1 0 a\n0 0 2 0 b\n"));
        ASSERT_TRUE(writeDots({110, 210}));
        ASSERT_TRUE(fault.make());
        ShowTraceSettings trace;
        testing::internal::CaptureStderr();
        prompter.reloadFiles(changed);
        // Lines are matched on "WARNING" alone because a damaged picture is reported by the
        // texture manager rather than the prompter.
        const std::vector<std::string> warnings = linesStartingWith(testing::internal::GetCapturedStderr(), "WARNING");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind(fault.warning, 0), 0u) << warnings[0];
        // After any of these faults, the entries, their times and their dots stay as they were
        // before the reload.
        ASSERT_EQ(prompter.entries.size(), 2u);
        EXPECT_FLOAT_EQ(prompter.entries[1].time, 2.0f);
        EXPECT_EQ(dotsOf(), (std::vector<float>{110, 210}));
    }
}
