// The prompter's files as the prompter itself reads them: time codes at the sung notes' frames,
// one dot per syllable on the row its scan visits, and lyrics lines inside the strip's full band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "ContentPaths.h"
#include "gl/GL_TextureManager.h"
#include "layers/Layer_Prompter.h"
#include "tools/lib/FontFace.h"
#include "tools/lib/KaraokeSheet.h"

using namespace tavoFramework;

namespace {

// Each test gets a new fixture, so each starts with an empty prompter, with resources/ as the
// working directory for the relative file names.
class KaraokeFiles : public tavoTest::InResources {
protected:
    // One entry per syllable of the committed time-code file, read by the prompter's reader.
    void readEntries()
    {
        ASSERT_TRUE(prompter.readTimeCodes("karaoke//mytirrel_timecode.txt"));
    }

    Layer_Prompter prompter;
};

}  // namespace

TEST(KaraokeSheet, TimeCodesRoundToTheNearestFrame)
{
    // The fields are hours, minutes, seconds and frames at 30 frames per second. For example,
    // 59.99 s is 1799.7 frames, which rounds to 1800, a whole minute, so it carries into the
    // minutes field; 3600.5 s gives 15 frames.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0 0 0 0"},        {16.0, "0 0 16 0"},     {16.125, "0 0 16 4"},  // 3.75 frames
        {16.25, "0 0 16 8"},     // 7.5 frames: halves go up
        {59.99, "0 1 0 0"},      {61.5, "0 1 1 15"},     {3600.5, "1 0 0 15"},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(KaraokeSheet::timeCode(seconds), expected) << seconds;
}

TEST(KaraokeSheet, ScanRowsFollowThePrompterWalk)
{
    const std::vector<int> rows = KaraokeSheet::scanRows();
    ASSERT_EQ(rows.size(), 103u);
    EXPECT_EQ(rows[0], 20);
    EXPECT_EQ(rows[1], 59);   // 59.77
    EXPECT_EQ(rows[2], 99);   // 99.54
    EXPECT_EQ(rows.back(), 4076);
}

TEST_F(KaraokeFiles, TimeCodesAreTheSungNotesInOrder)
{
    readEntries();
    const std::vector<ScoreNote> notes = tavoTest::song().sungNotes();
    ASSERT_EQ(prompter.entries.size(), notes.size()) << "one line per sung syllable";
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double seconds = tavoTest::song().seconds(notes[i].start);
        // The expected time is the note's time rounded to the nearest 1/30 s frame, the same
        // rounding that timeCode performs.
        EXPECT_NEAR(prompter.entries[i].time, std::floor(seconds * 30.0 + 0.5) / 30.0, 1e-4) << i;
        // Half a frame is 1/60 s; the extra 1e-4 allows for the float that the prompter stores.
        EXPECT_LE(std::fabs(prompter.entries[i].time - seconds), 1.0 / 60.0 + 1e-4) << "within half a frame";
        EXPECT_EQ(std::string(prompter.entries[i].text), ". " + notes[i].syllable);
        if (i > 0) {
            EXPECT_GT(prompter.entries[i].time, prompter.entries[i - 1].time)
                << "strictly ascending: of two syllables at one time the first would never be sung";
        }
    }
}

TEST_F(KaraokeFiles, DotsGiveEverySyllableItsOwnDotOnItsLine)
{
    readEntries();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, bytesPerPixel = 0;
    ASSERT_TRUE(loadImageFile("karaoke//dots.png", pixels, width, height, bytesPerPixel));
    std::unique_ptr<unsigned char[]> owned(pixels);
    EXPECT_EQ(width, KaraokeSheet::width);
    EXPECT_EQ(height, KaraokeSheet::height);

    // assignDots reports its per-line dot counts on stderr, so the report is captured and parsed
    // back; text lines that do not match the pattern are ignored.
    testing::internal::CaptureStderr();
    prompter.assignDots(pixels, width, height, bytesPerPixel);
    const std::string report = testing::internal::GetCapturedStderr();

    // The scan's own report: dots found on each line.
    std::map<int, int> dotsPerLine;
    std::istringstream lines(report);
    for (std::string text; std::getline(lines, text);) {
        int line = 0, dots = 0;
        if (std::sscanf(text.c_str(), "line: %d, dots per line: %d", &line, &dots) == 2)
            dotsPerLine[line] = dots;
    }
    const Score& score = tavoTest::song();
    // There is one report line for every scan row, including rows beyond the score's lines, which
    // must report no dots.
    ASSERT_EQ(dotsPerLine.size(), KaraokeSheet::scanRows().size());
    for (const auto& [scanned, count] : dotsPerLine) {
        const std::size_t expected =
            static_cast<std::size_t>(scanned) < score.lines.size() ? score.lines[static_cast<std::size_t>(scanned)].notes.size() : 0;
        EXPECT_EQ(static_cast<std::size_t>(count), expected) << "line " << scanned;
    }

    // Each entry got the dot of its own syllable, in order along its line.
    KaraokeSheet sheet;
    std::string error;
    // The sheet is rebuilt from the score to give the expected line and dot position of each
    // syllable independently of the prompter's scan.
    ASSERT_TRUE(sheet.build(score, FontFace::sansBold, error)) << error;
    ASSERT_EQ(sheet.syllables().size(), prompter.entries.size());
    for (std::size_t i = 0; i < prompter.entries.size(); ++i) {
        EXPECT_EQ(prompter.entries[i].line, sheet.syllables()[i].line) << i;
        EXPECT_FLOAT_EQ(prompter.entries[i].dotX, static_cast<float>(sheet.syllables()[i].dotX)) << i;
        if (i > 0 && prompter.entries[i].line == prompter.entries[i - 1].line) {
            EXPECT_GT(prompter.entries[i].dotX, prompter.entries[i - 1].dotX) << i;
        }
    }
}

TEST_F(KaraokeFiles, EveryLyricsLineSitsInsideTheStripsFullBand)
{
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, bytesPerPixel = 0;
    ASSERT_TRUE(loadImageFile("karaoke//lyrics.png", pixels, width, height, bytesPerPixel));
    std::unique_ptr<unsigned char[]> owned(pixels);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 4096);
    ASSERT_EQ(bytesPerPixel, 4);

    const std::size_t lines = tavoTest::song().lines.size();
    // Each line's left edge starts at the width and its right edge at -1, so a line that stays at
    // -1 has no ink.
    std::vector<int> inkLeft(lines, width), inkRight(lines, -1);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            // Pixels are row-major with 4 bytes each; byte 3 is alpha, and fully transparent
            // pixels are not ink.
            if (pixels[(static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + 3] == 0)
                continue;
            // The strip shows rows [39.77 n + 7, 39.77 n + 40] of line n fully.
            const int n = static_cast<int>(std::floor((row - KaraokeSheet::bandTop) / KaraokeSheet::lineStep));
            ASSERT_GE(n, 0) << "ink above the first line, row " << row;
            ASSERT_LT(static_cast<std::size_t>(n), lines) << "ink below the last line, row " << row;
            const float start = KaraokeSheet::lineStep * static_cast<float>(n);
            ASSERT_GE(row, start + KaraokeSheet::bandTop) << "row " << row;
            // A pixel row covers [row, row + 1), so it is its lower edge that must stay within the
            // band.
            ASSERT_LE(row + 1, start + KaraokeSheet::bandBottom) << "row " << row << " of line " << n;
            inkLeft[static_cast<std::size_t>(n)] = std::min(inkLeft[static_cast<std::size_t>(n)], x);
            inkRight[static_cast<std::size_t>(n)] = std::max(inkRight[static_cast<std::size_t>(n)], x + 1);
        }
    for (std::size_t n = 0; n < lines; ++n) {
        ASSERT_GE(inkRight[n], 0) << "line " << n << " has no ink";
        // Centring compares the left margin with the right one, allowing up to 2 pixels of
        // difference.
        EXPECT_LE(std::abs(inkLeft[n] - (width - inkRight[n])), 2) << "line " << n << " is centred";
    }
}

TEST(KaraokeSheet, WideLinesSplitAtWordEnds)
{
    // 36 syllables in 12 three-syllable words: far wider than the picture at the sheet's size.
    ScoreLine wide;
    // Each note's start is its index, so the check below can prove that splitting keeps the
    // syllables in order.
    for (int word = 0; word < 12; ++word)
        for (const char* syllable : {"Mi-", "ra-", "cle"})
            wide.notes.push_back({static_cast<double>(wide.notes.size()), 1, 60, syllable});
    ScoreLine narrow{"", {{40, 1, 60, "short"}}};
    std::vector<ScoreLine> lines = {wide, narrow};
    std::string error;
    ASSERT_TRUE(KaraokeSheet::splitWideLines(lines, FontFace::sansBold, error)) << error;

    ASSERT_GE(lines.size(), 3u) << "the wide line is split";
    EXPECT_EQ(lines.back().text(), "short") << "a line that fits is kept whole";
    FontFace font;
    ASSERT_TRUE(font.open(FontFace::sansBold, KaraokeSheet::fontSize, error));
    std::size_t syllables = 0;
    for (std::size_t n = 0; n + 1 < lines.size(); ++n) {
        const FontFace::Layout placed = font.layout(lines[n].text());
        // The test allows ink up to 20 pixels narrower than the picture.
        EXPECT_LE(placed.inkRight - placed.inkLeft, KaraokeSheet::width - 20) << lines[n].text();
        EXPECT_EQ(lines[n].notes.back().syllable, "cle") << "line " << n << " ends inside a word";
        for (const ScoreNote& note : lines[n].notes)
            EXPECT_EQ(note.start, static_cast<double>(syllables++)) << "syllables keep their order";
    }
    EXPECT_EQ(syllables, wide.notes.size());
    // Each part but the last is as long as fits: its next word would not.
    ScoreLine longer = lines[0];
    longer.notes.insert(longer.notes.end(), lines[1].notes.begin(), lines[1].notes.begin() + 3);
    const FontFace::Layout placed = font.layout(longer.text());
    EXPECT_GT(placed.inkRight - placed.inkLeft, KaraokeSheet::width - 20);

    // A single 80-character word has no word end to split at, so splitting must fail with the
    // too-wide message.
    std::vector<ScoreLine> oneWord = {ScoreLine{"", {{0, 1, 60, std::string(80, 'W')}}}};
    EXPECT_FALSE(KaraokeSheet::splitWideLines(oneWord, FontFace::sansBold, error));
    EXPECT_NE(error.find("is too wide for the lyrics picture"), std::string::npos) << error;
}
