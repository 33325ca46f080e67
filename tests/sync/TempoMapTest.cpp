// The tempo map: both forms of its file, its refusals with their lines, the grid's lines and
// snapping, and the division that fits a zoom.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "sync/TempoMap.h"

namespace tavoTest {
namespace {

using namespace tavoFramework;

// Parses `text` with a show end of 60 s by default; a refused parse is recorded as a test failure
// with its error, and the map is returned either way so a test can go on looking at it.
TempoMap parsed(const std::string& text, double end = 60)
{
    TempoMap map;
    std::string error;
    EXPECT_TRUE(map.parse(text, end, error)) << error;
    return map;
}

TEST(TempoMap, ParametricMapMakesBarsAndBeatsToTheEnd)
{
    // At 120 beats per minute a beat is 0.5 s, so 0 to 10 s inclusive gives 21 beats. With four
    // beats a bar every fourth beat is a downbeat, and bar lines fall every 2 s; the "#" line is
    // skipped.
    const TempoMap map = parsed("# our song\ntempo 120\nbar 4\ndownbeat 0\n", 10);
    ASSERT_EQ(map.beats.size(), 21u) << "0 to 10 s at half a second";
    EXPECT_DOUBLE_EQ(map.beats[3].seconds, 1.5);
    EXPECT_TRUE(map.beats[0].downbeat);
    EXPECT_FALSE(map.beats[3].downbeat);
    EXPECT_TRUE(map.beats[4].downbeat);
    EXPECT_EQ(map.lines(GridDivision::Bar, 0, 10, 100), (std::vector<double>{0, 2, 4, 6, 8, 10}));
}

TEST(TempoMap, DownbeatAfterZeroCountsPickupBeatsBack)
{
    // A beat lasts 1 s, so beats before the downbeat at 2.5 s count back to 1.5 and 0.5; the next
    // downbeats come three beats later, at 5.5 s.
    const TempoMap map = parsed("tempo 60\nbar 3\ndownbeat 2.5\n", 6);
    ASSERT_GE(map.beats.size(), 3u);
    EXPECT_DOUBLE_EQ(map.beats[0].seconds, 0.5);
    EXPECT_FALSE(map.beats[0].downbeat);
    EXPECT_DOUBLE_EQ(map.beats[2].seconds, 2.5);
    EXPECT_TRUE(map.beats[2].downbeat);
    EXPECT_TRUE(map.beats[5].downbeat) << "three beats a bar";
}

TEST(TempoMap, TempoChangesTakeEffectAtTheNextBeat)
{
    // The change at 2 s applies from the beat at 2 s, giving 2.5 next. The change at 3.2 s does
    // not touch the beat already running from 3 to 3.5 s; from 3.5 s each beat lasts 1 s again,
    // giving 4.5 and 5.5.
    const TempoMap map = parsed("tempo 60\nchange 2 120\nchange 3.2 60\n", 6);
    std::vector<double> times;
    for (const TempoMap::Beat& beat : map.beats)
        times.push_back(beat.seconds);
    EXPECT_EQ(times, (std::vector<double>{0, 1, 2, 2.5, 3, 3.5, 4.5, 5.5}));
}

TEST(TempoMap, BeatListAsTheShowMakerWritesIt)
{
    // In the list form each beat line gives its own time and a 1 or 0 for downbeat; the "tempo"
    // line is still required. Bar lines are only the downbeats (0.3, 1.5), and half lines split
    // each listed gap: 0.3, 0.6, 0.9, 1.2.
    const TempoMap map = parsed("# analysis\ntempo 101.500\nbeat 0.3000 1\nbeat 0.9000 0\nbeat 1.5000 1\n");
    ASSERT_EQ(map.beats.size(), 3u);
    EXPECT_DOUBLE_EQ(map.beatsPerMinute, 101.5);
    EXPECT_EQ(map.lines(GridDivision::Bar, 0, 60, 100), (std::vector<double>{0.3, 1.5}));
    const std::vector<double> halves = map.lines(GridDivision::Half, 0, 1.2, 100);
    ASSERT_EQ(halves.size(), 4u);
    EXPECT_NEAR(halves[1], 0.6, 1e-9) << "halfway between two listed beats";
}

TEST(TempoMap, RefusalsNameTheLineAndChangeNothing)
{
    // Each case pairs a refused text with the start of the error it must give.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"tempo 120\nbar 0\n", "line 2: \"bar BEATS\""},
        {"tempo 0x10\n", "line 1: \"tempo BPM\""},
        {"tempo 1e3\n", "line 1: \"tempo BPM\""},
        {"bar 4\n", "no \"tempo BPM\" line"},
        {"tempo 120\ntempo 90\n", "line 2: a second \"tempo\""},
        {"tempo 120\n\nswing 3\n", "line 3: unknown statement \"swing\""},
        {"tempo 120\nbeat 1 1\nbeat 0.5 0\n", "line 3: beats must come in increasing time"},
        {"tempo 120\nbeat 1 2\n", "line 2: \"beat SECONDS DOWNBEAT\""},
        {"tempo 120\nbeat 1 1\nbar 3\n", "line 3: a list of beats does not mix"},
        {"tempo 120\nchange 5 90\nchange 4 100\n", "line 3: tempo changes must come in increasing time"},
        {"tempo 120\ndownbeat 2\nchange 1 90\n", "a tempo change at or before the first downbeat"},
    };
    for (const auto& c : cases) {
        // Starting from a good map at 90 beats per minute makes it visible whether a refused parse
        // left the map as it was.
        TempoMap map = parsed("tempo 90\n");
        std::string error;
        EXPECT_FALSE(map.parse(c.text, 60, error)) << c.text;
        // rfind(prefix, 0) can only match at position 0, so this checks that the error starts with
        // the expected text and lets the explanation after it vary.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
        EXPECT_DOUBLE_EQ(map.beatsPerMinute, 90) << "the map is kept: " << c.text;
    }
}

TEST(TempoMap, FileMissingDamagedOrRead)
{
    const std::string folder = testing::TempDir() + "tempo-map";
    std::filesystem::create_directories(folder);
    const std::string name = folder + "/tempo.txt";
    // Removing the file first makes the first load see a missing file, even after an earlier run.
    std::filesystem::remove(name);
    TempoMap map;
    // Presetting the error shows that a missing file clears it rather than leaving it as it was.
    std::string error = "x";
    EXPECT_FALSE(map.load(name.c_str(), 60, error));
    EXPECT_EQ(error, "") << "a missing file is no fault";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before load reads it.
    std::ofstream(name) << "tempo 120\nbar four\n";
    EXPECT_FALSE(map.load(name.c_str(), 60, error));
    EXPECT_EQ(error, name + ": line 2: \"bar BEATS\" needs a whole number of beats per bar from 1 to 32");
    std::ofstream(name) << "tempo 120\n";
    EXPECT_TRUE(map.load(name.c_str(), 60, error));
    // 0 to 60 s at 0.5 s a beat, both ends included.
    EXPECT_EQ(map.beats.size(), 121u);
    std::filesystem::remove_all(folder);
}

TEST(TempoMap, DivisionFollowsTheZoom)
{
    // 120 beats per minute in 4/4: a beat is 0.5 s, a bar 2 s; lines at least 0.01 of the screen apart.
    const TempoMap map = parsed("tempo 120\n", 3000);
    // The finest division whose spacing is at least 0.01 of the span wins: 50 s needs 0.5 s (a
    // beat), 25 s needs 0.25 s (a half), 12 s needs 0.12 s (a quarter is 0.125), and 6 s needs
    // 0.06 s (an eighth is 0.0625). Past a bar (200 s needs 2 s) it stays Bar, and below an eighth
    // it stays Eighth.
    const struct {
        double span;  // seconds across the screen
        GridDivision division;
    } cases[] = {
        {2105, GridDivision::Bar}, {200, GridDivision::Bar},     {50, GridDivision::Beat}, {25, GridDivision::Half},
        {12, GridDivision::Quarter}, {6, GridDivision::Eighth}, {1, GridDivision::Eighth},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.divisionFor(c.span, 100, 0.01), c.division) << c.span << " s on screen";
}

TEST(TempoMap, NearestLineOfEachDivision)
{
    const TempoMap map = parsed("tempo 120\n", 100);
    // Bar lines lie every 2 s, so 2.9 goes back to 2 and 3.1 goes on to 4. An eighth is 0.0625 s,
    // so 30.07 snaps to 30.0625.
    EXPECT_DOUBLE_EQ(map.nearest(GridDivision::Bar, 2.9), 2);
    EXPECT_DOUBLE_EQ(map.nearest(GridDivision::Bar, 3.1), 4);
    EXPECT_DOUBLE_EQ(map.nearest(GridDivision::Beat, 30.26), 30.5);
    EXPECT_DOUBLE_EQ(map.nearest(GridDivision::Half, 30.12), 30);
    EXPECT_DOUBLE_EQ(map.nearest(GridDivision::Quarter, 30.2), 30.25);
    EXPECT_DOUBLE_EQ(map.nearest(GridDivision::Eighth, 30.07), 30.0625);
    EXPECT_DOUBLE_EQ(TempoMap().nearest(GridDivision::Beat, 3.3), 3.3) << "no beats, no snap";
}

}  // namespace
}  // namespace tavoTest
