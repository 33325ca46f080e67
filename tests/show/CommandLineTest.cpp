// The shared command line: what each program accepts, the values it refuses with one line, and
// the usage text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show/CommandLine.h"

namespace {

using namespace tavoFramework;

struct Parsed {
    bool ok;
    CommandLine line;
    std::string error;
};

// Runs the parser the way a real main would. The by-value vector gets "program" inserted at its
// front, so the listed arguments follow a program name in argv's place. Its data() then becomes
// argv, and its size becomes argc.
Parsed parse(ShowProgram program, std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "program");
    Parsed parsed;
    // The parser returns its verdict. It fills the line on success and the error on refusal, so
    // each test checks ok before it reads the line or the error.
    parsed.ok = parseCommandLine(program, static_cast<int>(arguments.size()), arguments.data(), parsed.line, parsed.error);
    return parsed;
}

// Run with nothing, the show and the editor keep every default: no launcher skip, no start, no
// music ending, no resource folder and no audio device.
TEST(CommandLine, NoOptionsChangeNothing)
{
    for (ShowProgram program : {ShowProgram::Show, ShowProgram::Editor}) {
        const Parsed parsed = parse(program, {});
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_FALSE(parsed.line.skipsLauncher());
        // A negative start means that no --start was given. The accepted range begins at 0, so no
        // given value can look like this one.
        EXPECT_LT(parsed.line.start, 0);
        EXPECT_FALSE(parsed.line.endWithMusic);
        EXPECT_TRUE(parsed.line.resources.empty());
        EXPECT_TRUE(parsed.line.audioDevice.empty());
    }
}

// Any of --window, --fullscreen or --size skips the launcher, while --start alone does not. Width
// and height stay 0 without --size, and start stays -1 without --start.
TEST(CommandLine, TheShowsOptions)
{
    const struct {
        const char* name;
        std::vector<const char*> arguments;
        int width, height;
        bool window, fullscreen, skips;
        double start;
    } cases[] = {
        {"window and size", {"--window", "--size", "640x480"}, 640, 480, true, false, true, -1},
        {"any size in a window", {"--size=1000x700", "--window"}, 1000, 700, true, false, true, -1},
        {"a launcher size, full screen", {"--fullscreen", "--size", "1920x1080"}, 1920, 1080, false, true, true, -1},
        {"size alone", {"--size", "1280x720"}, 1280, 720, false, false, true, -1},
        {"a capital X in the size", {"--window", "--size", "640X360"}, 640, 360, true, false, true, -1},
        {"window alone", {"--window"}, 0, 0, true, false, true, -1},
        {"start", {"--start", "60"}, 0, 0, false, false, false, 60},
        {"start with a fraction", {"--start=12.5"}, 0, 0, false, false, false, 12.5},
        {"start in decimals only", {"--start=010.50"}, 0, 0, false, false, false, 10.5},
        {"start without a whole part", {"--start", ".5"}, 0, 0, false, false, false, 0.5},
        {"start with a sign and a point", {"--start", "+7."}, 0, 0, false, false, false, 7},
    };
    for (const auto& c : cases) {
        // Names the failing row in gtest's output, since the cases share one loop.
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(ShowProgram::Show, c.arguments);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.line.width, c.width);
        EXPECT_EQ(parsed.line.height, c.height);
        EXPECT_EQ(parsed.line.window, c.window);
        EXPECT_EQ(parsed.line.fullscreen, c.fullscreen);
        EXPECT_EQ(parsed.line.skipsLauncher(), c.skips);
        // Compared exactly as doubles. 60, 12.5, 10.5, 0.5 and 7 are all exact in binary, so no
        // tolerance is needed.
        EXPECT_EQ(parsed.line.start, c.start);
    }
    // The editor takes the shared options together with "-h", which sets help just as --help does.
    const Parsed all = parse(ShowProgram::Editor, {"--resources", "elsewhere", "--audio-device", "Speakers",
                                                   "--end-with-music", "--list-audio-devices", "-h"});
    ASSERT_TRUE(all.ok) << all.error;
    EXPECT_EQ(all.line.resources, "elsewhere");
    EXPECT_EQ(all.line.audioDevice, "Speakers");
    EXPECT_TRUE(all.line.endWithMusic);
    EXPECT_TRUE(all.line.listAudioDevices);
    EXPECT_TRUE(all.line.help);
}

// Each refusal is checked against its exact text. A caller can then print the error as it stands.
TEST(CommandLine, MistakesAreRefusedWithOneLine)
{
    const struct {
        ShowProgram program;
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {ShowProgram::Show, {"--bogus"}, "unknown option '--bogus'"},
        {ShowProgram::Show, {"-x"}, "unknown option '-x'"},
        {ShowProgram::Show, {"--fps", "30"}, "unknown option '--fps'"},
        {ShowProgram::Capture, {"--start=5", "out.mp4"}, "unknown option '--start'; the capture's first frame is set with --from SECONDS"},
        {ShowProgram::Show, {"--from", "5"}, "unknown option '--from'; the show begins later with --start SECONDS"},
        {ShowProgram::Show, {"--size", "640x"}, "bad value '640x' for --size: a size is written WIDTHxHEIGHT, such as 1280x720"},
        {ShowProgram::Show, {"stray"}, "unexpected argument 'stray'"},
        {ShowProgram::Show, {"--size"}, "--size needs a value (WxH)"},
        {ShowProgram::Show, {"--window=yes"}, "--window takes no value"},
        {ShowProgram::Show, {"--size", "big"}, "bad value 'big' for --size: a size is written WIDTHxHEIGHT, such as 1280x720"},
        {ShowProgram::Show, {"--size", "-640x480"}, "bad value '-640x480' for --size: a size is written WIDTHxHEIGHT, such as 1280x720"},
        {ShowProgram::Show, {"--window", "--size", "32x32"}, "bad value '32x32' for --size: sizes go from 64x64 to 7680x4320"},
        {ShowProgram::Show, {"--size", "1000x700"},
         "--size 1000x700 is not a launcher resolution (640x480, 800x600, 1280x1024, 1280x720, 1680x1050, 1920x1080, "
         "1920x1200); any size fits with --window"},
        {ShowProgram::Show, {"--window", "--fullscreen"}, "--window and --fullscreen exclude each other"},
        {ShowProgram::Show, {"--start", "-1"}, "bad value '-1' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "2105"}, "bad value '2105' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "nan"}, "bad value 'nan' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "1e"}, "bad value '1e' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "0x10"}, "bad value '0x10' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "1e3"}, "bad value '1e3' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "inf"}, "bad value 'inf' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", " 5"}, "bad value ' 5' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "5 "}, "bad value '5 ' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "1.2.3"}, "bad value '1.2.3' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "."}, "bad value '.' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "+"}, "bad value '+' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "--5"}, "bad value '--5' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Show, {"--start", "0x1p4"}, "bad value '0x1p4' for --start: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Capture, {"--from", "0x10", "a.mp4"}, "bad value '0x10' for --from: seconds from 0 up to the show's end, 2105"},
        {ShowProgram::Capture, {"--to", "1E2", "a.mp4"}, "bad value '1E2' for --to: seconds from 0 to 2105"},
        {ShowProgram::Show, {"--audio-device="}, "bad value '' for --audio-device: a device name is needed (--list-audio-devices lists them)"},
        {ShowProgram::Capture, {}, "no output file given"},
        {ShowProgram::Capture, {"a.mp4", "b.mp4"}, "unexpected argument 'b.mp4'"},
        {ShowProgram::Capture, {"--size", "641x480", "a.mp4"}, "the capture's --size needs even numbers (the video's colour planes are halved)"},
        {ShowProgram::Capture, {"--fps", "0", "a.mp4"}, "bad value '0' for --fps: frames per second from 1 to 240"},
        {ShowProgram::Capture, {"--quality", "52", "a.mp4"}, "bad value '52' for --quality: a quality from 0 (lossless) or 1 (best) to 51"},
        {ShowProgram::Capture, {"--quality", "-1", "a.mp4"}, "bad value '-1' for --quality: a quality from 0 (lossless) or 1 (best) to 51"},
        {ShowProgram::Capture, {"--join", "all.mp4"}, "--join needs the segment files after the output file"},
        {ShowProgram::Capture, {"--no-audio", "a.mp4", "b.mp4"}, "unexpected argument 'b.mp4'"},
        {ShowProgram::Show, {"--join", "a.mp4"}, "unknown option '--join'"},
        {ShowProgram::Editor, {"--no-audio"}, "unknown option '--no-audio'"},
        {ShowProgram::Capture, {"--from", "10", "--to", "5", "a.mp4"}, "--from must come before --to"},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.program, c.arguments);
        // The expected text is streamed so that a failure shows which row passed when it should
        // not have.
        EXPECT_FALSE(parsed.ok) << c.error;
        EXPECT_EQ(parsed.error, c.error);
        // Each error must fit one line, with no newline anywhere in it.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "one line";
    }
}

// Who reloads changed files: the editor unless told not to, the shows only when told, the capture never.
TEST(CommandLine, WatchingIsTheEditorsDefaultAndTheShowsChoice)
{
    // Each program's default and switch for reloading changed files.
    const struct {
        ShowProgram program;
        std::vector<const char*> arguments;
        bool watches;
    } cases[] = {
        {ShowProgram::Editor, {}, true},
        {ShowProgram::Editor, {"--no-watch"}, false},
        {ShowProgram::Show, {}, false},
        {ShowProgram::Show, {"--watch"}, true},
        {ShowProgram::Capture, {"out.mp4"}, false},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parse(c.program, c.arguments);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        // watchesFiles takes the program because the default differs by program. The program and
        // argument count are printed since this loop has no SCOPED_TRACE.
        EXPECT_EQ(parsed.line.watchesFiles(c.program), c.watches) << static_cast<int>(c.program) << " " << c.arguments.size();
    }
    // Each program refuses the spelling it has no use for. "out.mp4" is added so that the capture
    // has its output. For the show the error is still the unknown option, not the stray 'out.mp4'
    // after it.
    for (const auto& [program, option] : {std::pair{ShowProgram::Editor, "--watch"}, std::pair{ShowProgram::Show, "--no-watch"},
                                          std::pair{ShowProgram::Capture, "--watch"}}) {
        const Parsed parsed = parse(program, {option, "out.mp4"});
        EXPECT_FALSE(parsed.ok);
        EXPECT_EQ(parsed.error, "unknown option '" + std::string(option) + "'");
    }
}

TEST(CommandLine, TheCapturesOptions)
{
    // "--" ends the options, so "-odd name.mp4", dash and space included, becomes the output file.
    // "--fps=30" shows that values may follow '='.
    const Parsed parsed = parse(ShowProgram::Capture, {"--size", "640x360", "--fps=30", "--from", "60", "--to", "70.5",
                                                       "--quality", "18", "--resources", "res", "--", "-odd name.mp4"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.line.width, 640);
    EXPECT_EQ(parsed.line.height, 360);
    EXPECT_EQ(parsed.line.framesPerSecond, 30);
    EXPECT_EQ(parsed.line.from, 60);
    EXPECT_EQ(parsed.line.to, 70.5);
    EXPECT_EQ(parsed.line.quality, 18);
    EXPECT_EQ(parsed.line.resources, "res");
    EXPECT_EQ(parsed.line.output, "-odd name.mp4");
    const Parsed capital = parse(ShowProgram::Capture, {"--size", "640X360", "out.mp4"});
    ASSERT_TRUE(capital.ok) << capital.error;
    EXPECT_EQ(capital.line.width, 640);
    EXPECT_EQ(capital.line.height, 360);
    // A bare capture is 1280x720 at 60 frames per second. A negative --to and a negative quality
    // mean that neither was given.
    const Parsed defaults = parse(ShowProgram::Capture, {"out.mp4"});
    ASSERT_TRUE(defaults.ok) << defaults.error;
    EXPECT_EQ(defaults.line.width, 1280);
    EXPECT_EQ(defaults.line.height, 720);
    EXPECT_EQ(defaults.line.framesPerSecond, 60);
    EXPECT_LT(defaults.line.to, 0);
    EXPECT_LT(defaults.line.quality, 0);
    EXPECT_FALSE(defaults.line.noAudio);
    EXPECT_FALSE(defaults.line.join);

    // Quality 0 is accepted as the lossless end. A capture without --join leaves segments empty.
    const Parsed segment = parse(ShowProgram::Capture, {"--from", "2", "--to", "4", "--no-audio", "--quality", "0", "s.mp4"});
    ASSERT_TRUE(segment.ok) << segment.error;
    EXPECT_TRUE(segment.line.noAudio);
    EXPECT_EQ(segment.line.quality, 0);
    EXPECT_EQ(segment.line.output, "s.mp4");
    EXPECT_TRUE(segment.line.segments.empty());

    // The join's first file is its output, wherever --join stands; the others are its segments.
    const Parsed join = parse(ShowProgram::Capture, {"all.mp4", "--resources", "res", "a.mp4", "--join", "b.mp4"});
    // The output and segment files may be placed before, between or after options.
    ASSERT_TRUE(join.ok) << join.error;
    EXPECT_TRUE(join.line.join);
    EXPECT_EQ(join.line.output, "all.mp4");
    EXPECT_EQ(join.line.segments, (std::vector<std::string>{"a.mp4", "b.mp4"}));
}

// The joined video takes size, rate, range and quality from its segments: none may be given.
TEST(CommandLine, TheJoinTakesNoCaptureSettings)
{
    // Each capture setting is tried alone after --join and its files. So options that follow the
    // file names are still read, and each one is refused.
    const std::vector<std::vector<const char*>> settings = {
        {"--size", "320x180"}, {"--fps", "60"}, {"--from", "1"}, {"--to", "5"}, {"--quality", "0"}, {"--no-audio"}};
    for (const auto& setting : settings) {
        std::vector<const char*> arguments = {"--join", "all.mp4", "a.mp4"};
        arguments.insert(arguments.end(), setting.begin(), setting.end());
        const Parsed parsed = parse(ShowProgram::Capture, arguments);
        // The setting's first word names the failing option.
        EXPECT_FALSE(parsed.ok) << setting.front();
        EXPECT_EQ(parsed.error, "--join takes size, rate, range and quality from the segments; only --resources and "
                                "--debug go with it");
    }
}

// Each program's usage is searched for the text it must contain and for the text of other
// programs' options it must not contain.
TEST(CommandLine, UsageNamesEveryOptionTheProgramTakes)
{
    const struct {
        ShowProgram program;
        std::vector<const char*> present, absent;
    } cases[] = {
        {ShowProgram::Show,
         {"usage: name [options]", "--help", "--resources DIR", "--size WxH", "--window", "--fullscreen", "--start SECONDS",
          "--audio-device NAME", "--list-audio-devices", "--end-with-music", "--watch", "--debug", "Escape", "F10",
          "data/demosynch.dat", "tavoFramework/launcher.conf"},
         {"--fps", "--quality", "--no-watch", "editor-launcher.conf"}},
        {ShowProgram::Editor,
         {"--no-watch", "--end-with-music", "--debug", "tavoFramework/editor-launcher.conf"},
         {"--watch ", "--fps", "tavoFramework/launcher.conf"}},
        {ShowProgram::Capture,
         {"usage: name [options] OUTPUT.mp4", "--size WxH", "--fps N", "--from SECONDS", "--to SECONDS", "--quality N",
          "--resources DIR", "--debug", "--help", "--no-audio", "--join", "0 is\n                      lossless"},
         {"--start", "--window", "--audio-device", "watch"}},
    };
    for (const auto& c : cases) {
        // The name passed in is printed in the usage line, as "usage: name [options]" shows.
        const std::string text = commandLineUsage(c.program, "name");
        for (const char* word : c.present)
            EXPECT_NE(text.find(word), std::string::npos) << word;
        for (const char* word : c.absent)
            EXPECT_EQ(text.find(word), std::string::npos) << word;
    }
    // programName keeps only the last path component. A null path gives the fallback, so a missing
    // argv[0] still yields a name.
    EXPECT_EQ(programName("/usr/local/bin/tavoFrameworkTestFinal", "fallback"), "tavoFrameworkTestFinal");
    EXPECT_EQ(programName(nullptr, "fallback"), "fallback");
}

}  // namespace
