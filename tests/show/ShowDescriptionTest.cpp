// The show description: the entries it reads, the lines it refuses (leaving the description as it
// was), and a folder without one.
#include <gtest/gtest.h>

#include <string>

#include "show/ShowDescription.h"

using namespace tavoFramework;

TEST(ShowDescription, ReadsEndTitleAndArtist)
{
    ShowDescription description;
    std::string error;
    // Comment lines and blank lines are skipped, a trailing carriage return is dropped, the title
    // keeps its inner and trailing spaces but loses those after the key.
    ASSERT_TRUE(parseShowDescription("# made\n\nend 187.25\r\ntitle  Night  Song \nartist Ana B\n", description, error)) << error;
    EXPECT_DOUBLE_EQ(description.endSeconds, 187.25);
    EXPECT_EQ(description.title, "Night  Song ");
    EXPECT_EQ(description.artist, "Ana B");

    ShowDescription titleOnly;
    ASSERT_TRUE(parseShowDescription("title x", titleOnly, error));
    // Without an end entry the end stays at 0.0, since that entry is optional.
    EXPECT_EQ(titleOnly.endSeconds, 0.0) << "no end given";
}

TEST(ShowDescription, RefusesWhatItCannotRead)
{
    // Each message gives the 1-based line number and the text as read. The end must be a plain
    // decimal number above 0, so a suffix, hex, exponent, nan or 5000000 is refused.
    const std::pair<const char*, const char*> cases[] = {
        {"end\n", "line 1: the end is no number of seconds above 0: ''"},
        {"title a\nend 0\n", "line 2: the end is no number of seconds above 0: '0'"},
        {"end -3\n", "line 1: the end is no number of seconds above 0: '-3'"},
        {"end 12s\n", "line 1: the end is no number of seconds above 0: '12s'"},
        {"end nan\n", "line 1: the end is no number of seconds above 0: 'nan'"},
        {"end 0x10\n", "line 1: the end is no number of seconds above 0: '0x10'"},
        {"end 1e2\n", "line 1: the end is no number of seconds above 0: '1e2'"},
        {"end 5000000\n", "line 1: the end is no number of seconds above 0: '5000000'"},
        {"tempo 120\n", "line 1: unknown entry 'tempo' (end, title or artist)"},
    };
    for (const auto& [text, message] : cases) {
        ShowDescription description;
        // Set first so a refusal is shown to leave the description untouched, even after a good
        // title line as in the second case.
        description.title = "kept";
        std::string error;
        EXPECT_FALSE(parseShowDescription(text, description, error)) << text;
        EXPECT_EQ(error, message) << text;
        EXPECT_EQ(description.title, "kept") << text;
    }
}

TEST(ShowDescription, AbsentFileIsNoError)
{
    ShowDescription description;
    // Preset so the test sees a missing file return false and clear the error.
    std::string error = "stale";
    EXPECT_FALSE(readShowDescription("no-such-folder\\show.txt", description, error));
    EXPECT_TRUE(error.empty());
}
