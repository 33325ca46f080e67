// The timed-lyrics readers: syllable times and word ends from LRC, enhanced LRC and UltraStar
// texts, the tags, and the texts they refuse or partly skip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lib/TimedLyrics.h"

using namespace tavoFramework;

namespace {

// "text@seconds" per syllable, "/" after a word's last syllable, "|" between lines.
std::string outline(const TimedLyrics& lyrics)
{
    // Builds the compact string that every case compares against. Line separators are only added
    // between lines, so a single line has no "|".
    std::string result;
    char time[32];
    for (const LyricLine& line : lyrics.lines) {
        if (!result.empty())
            result += "|";
        for (const LyricSyllable& syllable : line.syllables) {
            // Two decimals are enough for the cases: at 0.8 s over 5 characters, "cd" starts at 1
            // + 0.8 × 3/5 = 1.48.
            std::snprintf(time, sizeof time, "%.2f", syllable.seconds);
            result += syllable.text + "@" + time + (syllable.endsWord ? "/" : "");
        }
    }
    return result;
}

}  // namespace

// lyrics::read is given all three forms with no hint of which one it is, so it must tell them
// apart from the text itself.
TEST(TimedLyrics, ReadsTheThreeForms)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // In "an empty timed line" the 0.5 s gap spreads "ab cd" to 1 + 0.5 × 3/5 = 1.30, and the
    // empty line adds no line of its own. In UltraStar a beat lasts 15/BPM seconds: at 60 BPM,
    // beat 8 is 2.00 s.
    const Case cases[] = {
        // "ab cd": 5 characters over the 0.8 s to the next line, cd after 3 of them.
        {"line times spread by length", "[00:01.00]ab cd\n[00:01.80]efg\n", "ab@1.00/cd@1.48/|efg@1.80/"},
        // 0.2 s a character at most: "ab cd" lasts 1 s, not the 9 s before the next line.
        {"long gaps do not stretch a line", "[00:01.00]ab cd\n[00:10.00]x\n", "ab@1.00/cd@1.60/|x@10.00/"},
        {"an empty timed line ends the one above", "[00:01.00]ab cd\n[00:01.50]\n", "ab@1.00/cd@1.30/"},
        {"three-digit fractions and CRLF", "\xEF\xBB\xBF[01:02.250]x\r\n", "x@62.25/"},
        {"word times, parts of a word joined", "[00:01.00]<00:01.00>Street<00:01.50>lights <00:02.00>shine<00:02.40>\n",
         "Street@1.00lights@1.50/shine@2.00/"},
        {"text before the first word time starts with the line", "[00:04.00]Oh <00:05.00>yes\n", "Oh@4.00/yes@5.00/"},
        {"spaces around word times", "[00:01.00] <00:01.00> we <00:01.20> go\n", "we@1.00/go@1.20/"},
        {"repeated line times", "[00:01.00][00:05.00]la\n[00:03.00]mi\n", "la@1.00/|mi@3.00/|la@5.00/"},
        {"offset makes lyrics earlier", "[offset:+500]\n[00:01.00]x\n", "x@0.50/"},
        // 120 BPM: a beat of the file is 0.125 s; the gap is 1 s.
        {"UltraStar notes and line breaks",
         "#TITLE:T\n#BPM:120\n#GAP:1000\n: 0 2 5 Hel\n: 2 2 5 lo \n* 4 2 7 you\n- 8\nF 8 2 0 there\nE\n",
         "Hel@1.00lo@1.25/you@1.50/|there@2.00/"},
        {"UltraStar held syllables and decimal commas", "#BPM:60,0\n: 0 1 0 go\n: 4 1 0 ~\n: 8 1 0  on\n",
         "go@0.00/on@2.00/"},
        {"UltraStar relative beats", "#BPM:60\n#RELATIVE:yes\n: 0 1 0 a\n- 4 8\n: 0 1 0 b\n", "a@0.00/|b@2.00/"},
        {"UltraStar duets: the first voice", "#BPM:60\nP1\n: 0 1 0 a\n: 4 1 0  b\nP2\n: 0 1 0 x\nP 1\n: 8 1 0 c\n",
         "a@0.00/b@1.00/|c@2.00/"},
    };
    for (const Case& c : cases) {
        TimedLyrics lyrics;
        LyricProblem error;
        ASSERT_TRUE(lyrics::read(c.text, lyrics, error)) << c.name << ": line " << error.line << " " << error.message;
        EXPECT_EQ(outline(lyrics), c.expected) << c.name;
        // gtest streams the message only on failure, so front() is called only when skipped is not
        // empty.
        EXPECT_TRUE(lyrics.skipped.empty()) << c.name << ": " << lyrics.skipped.front().message;
    }
}

TEST(TimedLyrics, TagsGiveTitleAndArtist)
{
    // Spaces around tag values are trimmed, the [al:] tag leaves title and artist alone, and
    // non-ASCII UTF-8 in tags is kept as written.
    TimedLyrics lrc, star;
    LyricProblem error;
    ASSERT_TRUE(lyrics::readLrc("[ti: Night Song ]\n[ar:Ana B]\n[al:x]\n[00:00.50]x\n", lrc, error));
    EXPECT_EQ(lrc.title, "Night Song");
    EXPECT_EQ(lrc.artist, "Ana B");
    ASSERT_TRUE(lyrics::readUltraStar("#ARTIST:Zoë\n#TITLE:Día\n#BPM:100\n: 0 1 0 x\n", star, error));
    EXPECT_EQ(star.title, "Día");
    EXPECT_EQ(star.artist, "Zoë");
}

TEST(TimedLyrics, RefusesWhatCannotBeTimed)
{
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* message;  // the start of the message
    };
    const Case cases[] = {
        {"no timed line", "[ti:x]\n[ar:y]\nplain words\n", 0, "holds no timed line"},
        {"empty text", "", 0, "holds no timed line"},
        {"lines out of order", "[00:05.00]a\n[00:04.00]b\n", 2, "is timed 00:04.00, before the line above it"},
        {"words out of order", "[00:05.00]<00:05.00>a <00:04.00>b\n", 1, "has the word 'b' timed 00:04.00"},
        {"Latin-1", "[00:01.00]ok\n[00:02.00]D\xED" "a\n", 2, "is not UTF-8 text"},
        {"offset before the start", "[offset:2000]\n[00:01.00]x\n", 2, "is timed before the song starts"},
        {"UltraStar without BPM", "#TITLE:x\n: 0 1 0 a\n", 0, "has no #BPM tag"},
        {"UltraStar with a bad BPM", "#BPM:fast\n: 0 1 0 a\n", 1, "has no usable #BPM"},
        {"UltraStar notes out of order", "#BPM:60\n: 4 1 0 a\n: 0 1 0 b\n", 3, "starts at beat 0, before the note above it"},
    };
    for (const Case& c : cases) {
        TimedLyrics lyrics;
        LyricProblem error;
        // On refusal, error carries the 1-based line number and a message, which are checked as a
        // starts-with below.
        EXPECT_FALSE(lyrics::read(c.text, lyrics, error)) << c.name;
        EXPECT_EQ(error.line, c.line) << c.name;
        EXPECT_EQ(error.message.rfind(c.message, 0), 0u) << c.name << ": " << error.message;
    }
}

TEST(TimedLyrics, SkipsMalformedLinesAndKeepsTheRest)
{
    struct Case {
        const char* name;
        const char* text;
        int skippedLine;
        const char* expected;
    };
    // In "a bad note", the x note is dropped, but "c" carries no leading space, so it stays joined
    // to "a" as one word and is not split by the skipped line.
    const Case cases[] = {
        {"a bad line time", "[00:01.00]a\n[0x:02.00]b\n[00:03.00]c\n", 2, "a@1.00/|c@3.00/"},
        {"an unclosed tag", "[00:01.00]a\n[00:02.00\n", 2, "a@1.00/"},
        {"a bad word time", "[00:01.00]a\n[00:02.00]<00:0x>b\n", 2, "a@1.00/"},
        {"a bad offset", "[offset:soon]\n[00:01.00]a\n", 1, "a@1.00/"},
        {"text without a time", "[00:01.00]a\nstray\n", 2, "a@1.00/"},
        {"a bad note", "#BPM:60\n: 0 1 0 a\n: x 1 0 b\n: 8 1 0 c\n", 3, "a@0.00c@2.00/"},
        {"an unknown note kind", "#BPM:60\n: 0 1 0 a\nQ 4 1 0 b\n", 3, "a@0.00/"},
        {"a bad gap", "#BPM:60\n#GAP:later\n: 0 1 0 a\n", 2, "a@0.00/"},
    };
    for (const Case& c : cases) {
        TimedLyrics lyrics;
        LyricProblem error;
        ASSERT_TRUE(lyrics::read(c.text, lyrics, error)) << c.name << ": " << error.message;
        // Each case must report exactly one skipped line while keeping all the others.
        ASSERT_EQ(lyrics.skipped.size(), 1u) << c.name;
        EXPECT_EQ(lyrics.skipped[0].line, c.skippedLine) << c.name << ": " << lyrics.skipped[0].message;
        EXPECT_EQ(outline(lyrics), c.expected) << c.name;
    }
}

TEST(TimedLyrics, Utf8CheckNamesTheFirstBadLine)
{
    // Each text is paired with its first line that is not UTF-8, counted from 1, or 0 when every
    // line is valid.
    const std::pair<std::string, int> cases[] = {
        {"plain\nDía ☀ 🎵\n", 0},   {"a\nb\n\xE9t\xE9\n", 3},        {"\xC0\xAF", 1},  // overlong
        {"\xED\xA0\x80", 1},          {"ok \xF0\x9F\x8E", 1},  // cut short
    };
    for (const auto& [text, line] : cases)
        EXPECT_EQ(lyrics::firstLineNotUtf8(text), line) << text;
    // Characters are counted as code points, not bytes: D, í, a, the space and ☀ make 5.
    EXPECT_EQ(lyrics::characters("Día ☀"), 5u);
}
