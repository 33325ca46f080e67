// Shows made for a song of the user's own: a few seconds of tones with lyrics in each of the three
// forms become a folder whose time codes, dots and lyrics picture the prompter reads as it reads
// ours; bad input is refused with one message naming the file (and line), and nothing is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "gl/GL_TextureManager.h"
#include "layers/Layer_Prompter.h"
#include "show/ShowDescription.h"
#include "sync/TempoMap.h"
#include "tools/lib/ContentFiles.h"
#include "tools/lib/KaraokeSheet.h"
#include "tools/lib/ShowMaker.h"
#include "tools/lib/WaveFile.h"

using namespace tavoFramework;
namespace fs = std::filesystem;

namespace {

// The song's length in seconds. The music runs 6 × 44100 = 264600 frames, the made show should end
// at this plus ShowMaker::endAfterMusic, and the refusal of a line timed 00:07.00 names it as
// 00:06.00.
constexpr double songSeconds = 6.0;
constexpr double pi = 3.14159265358979323846;

// 6 s of a plucked tone on every half second (120 beats per minute) over a quiet drone.
StereoAudio tones(float gain)
{
    // A 44100 Hz stereo buffer long enough for songSeconds; the loop below fills every frame.
    StereoAudio audio(44100, static_cast<std::size_t>(songSeconds * 44100));
    for (std::size_t i = 0; i < audio.frames(); ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        // The fmod restarts the decay every 0.5 s. Just before the next pluck the envelope has
        // fallen to exp(-5), about 0.007, so each half second begins with a sharp onset; the tempo
        // check at the end of the first test relies on this.
        const double pluck = std::exp(-10.0 * std::fmod(t, 0.5)) * std::sin(2 * pi * 220.0 * t);
        // Both channels get the same sample, at most 0.6 × gain in size. With a gain of 0 every
        // sample is zero, which is how silent.wav is made for the "holds no sound" case.
        audio.left[i] = audio.right[i] = gain * static_cast<float>(0.5 * pluck + 0.1 * std::sin(2 * pi * 330.0 * t));
    }
    return audio;
}

// Each test gets a fresh folder holding song.wav, the full-gain tones. The shows, lyrics files and
// other music it makes all go into that folder, and TearDown removes it.
class MadeShow : public testing::Test {
protected:
    void SetUp() override
    {
        // The name joins gtest's random seed with the test's name, so each test in a run has a
        // folder of its own.
        folder = fs::temp_directory_path() / ("tavo-makeshow-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                               "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Any leftover from an earlier run is cleared first. create_directories returns false for
        // a folder that already exists, and the assert below would then fail.
        fs::remove_all(folder);
        ASSERT_TRUE(fs::create_directories(folder));
        ASSERT_TRUE(writeContentFile((folder / "song.wav").string(), encodeWave(tones(1.0f))));
    }
    void TearDown() override { fs::remove_all(folder); }

    // Returns the full path because the makers' messages begin with that path and the tests
    // compare against it.
    std::string write(const std::string& name, const std::string& text)
    {
        EXPECT_TRUE(writeContentFile((folder / name).string(), text));
        return (folder / name).string();
    }

    // The output is always folder/show. The last argument of ShowMaker::make receives warnings, as
    // MalformedLinesAreNamedAndSkipped shows, and both streams are passed as null here.
    MakeShowResult make(const std::string& lyricsFile, const std::string& music = "song.wav", bool force = false)
    {
        MakeShowOptions options;
        options.music = (folder / music).string();
        options.lyrics = lyricsFile;
        options.output = (folder / "show").string();
        options.force = force;
        return ShowMaker::make(options, nullptr, nullptr);
    }

    fs::path folder;
};

struct Form {
    const char* name;
    const char* file;
    const char* text;
    std::vector<std::vector<double>> times;  // expected syllable times, per line
};

const Form forms[] = {
    // "one two three": 13 characters over the 2.5 s to the next line, "two" after 4 of them and
    // "three" after 8; "Día four", the last line, lasts 0.2 s for each of its 8 characters.
    {"LRC", "song.lrc", "[ti:Tones]\n[ar:Sines]\n[00:00.50]one two three\n[00:03.00]Día four\n",
     {{0.5, 0.5 + 2.5 * 4 / 13, 0.5 + 2.5 * 8 / 13}, {3.0, 3.0 + 1.6 * 4 / 8}}},
    {"enhanced LRC", "song.lrc", "[00:00.50]<00:00.50>Street<00:00.90>lights <00:01.40>shine\n[00:02.00]<00:02.00>on <00:02.70>me\n",
     {{0.5, 0.9, 1.4}, {2.0, 2.7}}},
    // 150 BPM: a beat of the file is 0.1 s; the gap 0.25 s.
    {"UltraStar", "song.txt", "#TITLE:Tones\n#ARTIST:Sines\n#BPM:150\n#GAP:250\n: 0 3 60 Hel\n: 4 3 62 lo \n* 9 3 64 you\n- 14\nF 20 4 0 bye\nE\n",
     {{0.25, 0.65, 1.15}, {2.25}}},
};

}  // namespace

TEST_F(MadeShow, EachLyricFormMakesThePrompterFiles)
{
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        // Force is needed because every form after the first finds the previous form's show folder
        // already there.
        const MakeShowResult result = make(write(form.file, form.text), "song.wav", true);
        ASSERT_EQ(result.status, MakeShowResult::Made) << result.message;
        const fs::path show = folder / "show";

        // Time codes within a frame of the lyric times, in order.
        Layer_Prompter prompter;
        ASSERT_TRUE(prompter.readTimeCodes((show / "karaoke/mytirrel_timecode.txt").c_str()));
        std::vector<double> expected;
        for (const auto& line : form.times)
            expected.insert(expected.end(), line.begin(), line.end());
        // The expected times are flattened across lines, so this checks the total syllable count
        // before the times are compared one by one.
        ASSERT_EQ(prompter.entries.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(prompter.entries[i].time, expected[i], 1.0 / 30.0 + 1e-4) << "syllable " << i;

        // One dot per syllable on each line's scan row.
        unsigned char* pixels = nullptr;
        int width = 0, height = 0, bytesPerPixel = 0;
        ASSERT_TRUE(loadImageFile((show / "karaoke/dots.png").c_str(), pixels, width, height, bytesPerPixel));
        // The unique_ptr takes the buffer loadImageFile allocated and frees it with delete[], even
        // when a later ASSERT returns early.
        std::unique_ptr<unsigned char[]> dots(pixels);
        // assignDots reports its count of dots for each line on stderr. The report is captured and
        // parsed below, and it is kept out of the test's output.
        testing::internal::CaptureStderr();
        prompter.assignDots(dots.get(), width, height, bytesPerPixel);
        std::istringstream report(testing::internal::GetCapturedStderr());
        std::map<int, int> dotsPerLine;
        for (std::string text; std::getline(report, text);) {
            int line = 0, count = 0;
            // Lines that do not match the report's format, and lines with no dots, are ignored, so
            // the map holds only the lyric lines that received dots.
            if (std::sscanf(text.c_str(), "line: %d, dots per line: %d", &line, &count) == 2 && count > 0)
                dotsPerLine[line] = count;
        }
        ASSERT_EQ(dotsPerLine.size(), form.times.size());
        for (std::size_t n = 0; n < form.times.size(); ++n)
            EXPECT_EQ(dotsPerLine[static_cast<int>(n)], static_cast<int>(form.times[n].size())) << "line " << n;

        // Ink in the fully shown band of each line of the lyrics picture, and nowhere below them.
        ASSERT_TRUE(loadImageFile((show / "karaoke/lyrics.png").c_str(), pixels, width, height, bytesPerPixel));
        std::unique_ptr<unsigned char[]> lyrics(pixels);
        // inkIn reads the alpha byte at offset 3 of each pixel, so the picture must have four
        // bytes per pixel.
        ASSERT_EQ(bytesPerPixel, 4);
        // Counts the pixels whose alpha is above 128 in rows [first, last).
        auto inkIn = [&](int first, int last) {
            int ink = 0;
            for (int row = first; row < last; ++row)
                for (int x = 0; x < width; ++x)
                    ink += lyrics[(static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + 3] > 128;
            return ink;
        };
        for (std::size_t n = 0; n < form.times.size(); ++n) {
            // Line n starts at row lineStep × n, truncated, and bandTop and bandBottom are offsets
            // from that row.
            const int start = static_cast<int>(KaraokeSheet::lineStep * static_cast<float>(n));
            EXPECT_GT(inkIn(start + KaraokeSheet::bandTop, start + KaraokeSheet::bandBottom), 100) << "line " << n;
        }
        // Rows from where the line after the last one would start down to the bottom of the
        // picture must hold no ink at all.
        EXPECT_EQ(inkIn(static_cast<int>(KaraokeSheet::lineStep * static_cast<float>(form.times.size())), height), 0);

        // The description ends the show a few seconds after the music, with the tags' names.
        ShowDescription description;
        std::string error;
        ASSERT_TRUE(readShowDescription((show / "data/show.txt").c_str(), description, error)) << error;
        EXPECT_NEAR(description.endSeconds, songSeconds + ShowMaker::endAfterMusic, 0.01);
        // Without a [ti:] tag the title falls back to "song", the stem both the music and the
        // lyrics file share in this test.
        EXPECT_EQ(description.title, form.name == std::string("enhanced LRC") ? "song" : "Tones");
        // These files must exist whatever the lyric form.
        for (const char* file : {"data/demosynch.dat", "data/tempo.txt", "data/Veltrin - Say My Tirrel.mp3",
                                 "data/textures/loading.png", "flare1.png", "karaoke/derspringendepunkt.png"})
            EXPECT_TRUE(fs::is_regular_file(show / file)) << file;

        // The editor reads the tempo map: the tones' beats, half a second apart.
        TempoMap tempo;
        ASSERT_TRUE(tempo.load((show / TempoMap::FILE_NAME).c_str(), 10, error)) << error;
        ASSERT_GE(tempo.beats.size(), 4u);
        // The plucks come every 0.5 s, so neighbouring beats of the detected map should lie about
        // 0.5 s apart. A 0.05 s tolerance is allowed.
        EXPECT_NEAR(tempo.beats[2].seconds - tempo.beats[1].seconds, 0.5, 0.05);
    }
}

TEST_F(MadeShow, CommandLineNamesWinOverTags)
{
    MakeShowOptions options;
    options.music = (folder / "song.wav").string();
    // forms[0] carries [ti:Tones] and [ar:Sines]. Only the title is given on the command line, so
    // the artist must still come from the tag.
    options.lyrics = write("song.lrc", forms[0].text);
    options.output = (folder / "show").string();
    options.title = "My Title";
    ASSERT_EQ(ShowMaker::make(options, nullptr, nullptr).status, MakeShowResult::Made);
    ShowDescription description;
    std::string error;
    ASSERT_TRUE(readShowDescription((folder / "show/data/show.txt").c_str(), description, error)) << error;
    EXPECT_EQ(description.title, "My Title");
    EXPECT_EQ(description.artist, "Sines");
}

TEST_F(MadeShow, BadInputIsRefusedAndNothingIsWritten)
{
    std::string tooMany;
    for (int line = 0; line < 110; ++line) {
        char text[40];
        std::snprintf(text, sizeof text, "[00:%02d.%02d]la\n", line / 20, line % 20 * 5);
        tooMany += text;
    }
    ASSERT_TRUE(writeContentFile((folder / "silent.wav").string(), encodeWave(tones(0.0f))));
    write("noise.mp3", "this is not music at all, only words in a file named like music");
    struct Case {
        const char* name;
        const char* music;
        std::string lyrics;
        const char* file;     // the file the message names first
        const char* message;  // what follows its path
    };
    // An empty message checks only the path and ": " prefix. Each music case carries valid lyrics,
    // so the message must name the music file.
    const Case cases[] = {
        {"music that cannot be decoded", "noise.mp3", "[00:01.00]la\n", "noise.mp3", ""},
        {"music file missing", "absent.flac", "[00:01.00]la\n", "absent.flac", "cannot be opened"},
        {"music that holds no sound", "silent.wav", "[00:01.00]la\n", "silent.wav", "holds no sound"},
        {"no timed line", "song.wav", "[ti:x]\nwords\n", "lyrics.txt", "holds no timed line"},
        {"times out of order", "song.wav", "[00:03.00]a\n[00:02.00]b\n", "lyrics.txt", "line 2: is timed 00:02.00, before"},
        {"past the end of the music", "song.wav", "[00:01.00]a\n[00:07.00]b\n", "lyrics.txt",
         "line 2: is timed 00:07.00, past the end of the music (00:06.00)"},
        {"more syllables than the dots picture holds", "song.wav", tooMany, "lyrics.txt",
         "has more syllables than the dots picture holds: 110 lines"},
        {"Latin-1 text", "song.wav", "[00:01.00]D\xEDgame\n", "lyrics.txt", "line 1: is not UTF-8 text"},
        {"a malformed UltraStar note and no other", "song.wav", "#BPM:120\n: x 1 0 la\n", "lyrics.txt",
         "holds no timed line"},
    };
    for (const Case& c : cases) {
        // Every case rewrites lyrics.txt and runs without force, so a folder left by an earlier
        // case would make the next case fail for the wrong reason.
        const MakeShowResult result = make(write("lyrics.txt", c.lyrics), c.music);
        EXPECT_EQ(result.status, MakeShowResult::BadInput) << c.name;
        // rfind(…, 0) == 0 is a starts-with test: the message must begin with the named file's
        // full path, ": " and the expected text.
        EXPECT_EQ(result.message.rfind((folder / c.file).string() + ": " + c.message, 0), 0u) << c.name << ": " << result.message;
        EXPECT_FALSE(fs::exists(folder / "show")) << c.name;
    }
    // Nothing of a partial folder is left beside the output either.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.is_directory()) << entry.path();

    // Lyrics that are no regular file are refused as they are opened, naming what they are.
    ASSERT_TRUE(fs::create_directory(folder / "lyrics"));
    const MakeShowResult notAFile = make((folder / "lyrics").string());
    EXPECT_EQ(notAFile.status, MakeShowResult::BadInput);
    // A directory given as lyrics is refused with exactly this message.
    EXPECT_EQ(notAFile.message, (folder / "lyrics").string() + ": is not a regular file (a folder)");
}

TEST_F(MadeShow, AnExistingFolderIsReplacedOnlyWithForce)
{
    const std::string lyricsFile = write("song.lrc", "[00:01.00]la\n");
    ASSERT_TRUE(fs::create_directories(folder / "show/mine"));
    // Without force, an existing output folder is refused and its contents, here show/mine, are
    // kept.
    const MakeShowResult refused = make(lyricsFile);
    EXPECT_EQ(refused.status, MakeShowResult::BadInput);
    EXPECT_EQ(refused.message, (folder / "show").string() + ": exists already; --force replaces it");
    EXPECT_TRUE(fs::exists(folder / "show/mine"));

    const MakeShowResult replaced = make(lyricsFile, "song.wav", true);
    ASSERT_EQ(replaced.status, MakeShowResult::Made) << replaced.message;
    // With force, the old contents are gone and the new show is in place.
    EXPECT_FALSE(fs::exists(folder / "show/mine"));
    EXPECT_TRUE(fs::exists(folder / "show/karaoke/lyrics.png"));
    std::size_t entries = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        entries += entry.is_directory();
    EXPECT_EQ(entries, 1u) << "only the made folder, no temporary or old one";
}

TEST_F(MadeShow, MalformedLinesAreNamedAndSkipped)
{
    // A temporary file collects the warnings so they can be read back.
    std::FILE* warnings = std::tmpfile();
    ASSERT_NE(warnings, nullptr);
    MakeShowOptions options;
    options.music = (folder / "song.wav").string();
    options.lyrics = write("song.lrc", "[00:01.00]la\n[offset:soon]\n[00:02.00]li\n");
    options.output = (folder / "show").string();
    EXPECT_EQ(ShowMaker::make(options, nullptr, warnings).status, MakeShowResult::Made);
    // Rewinds the file before reading back what was written to it.
    std::rewind(warnings);
    std::string said(4096, '\0');
    // Reads at most 4096 bytes, then shrinks the string to the number actually read.
    said.resize(std::fread(said.data(), 1, said.size(), warnings));
    std::fclose(warnings);
    EXPECT_NE(said.find(options.lyrics + ": line 2: has a malformed tag: '[offset:soon]'; skipped\n"), std::string::npos) << said;
}
