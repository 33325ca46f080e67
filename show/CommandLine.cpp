// The shared command line: one table of options, each with the programs that take it, read the
// way Linux programs read theirs (--name VALUE or --name=VALUE, -h for --help).
#include "show/CommandLine.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/LauncherState.h"
#include "platform/Files.h"
#include "runtime/ShowConstants.h"
#include "sync/Sync_ControllerList.h"

namespace tavoFramework {

namespace {

// The show's end as the messages and the help write it, in whole seconds.
const std::string showEnd = std::to_string(SHOW_END_SECONDS);

enum ProgramBits : unsigned { SHOW = 1, EDITOR = 2, CAPTURE = 4, ALL = SHOW | EDITOR | CAPTURE };

// Maps a program to its bit in ProgramBits, so that an option's `programs` mask can be tested with
// a single AND. The trailing 0 is reached only for a value outside the three enumerators, and then
// every option reads as unknown.
unsigned bitOf(ShowProgram program)
{
    switch (program) {
    case ShowProgram::Show: return SHOW;
    case ShowProgram::Editor: return EDITOR;
    case ShowProgram::Capture: return CAPTURE;
    }
    return 0;
}

// One identifier per option. take() switches on it to store the value, so a new option needs an Id
// here, a row in `options` and a case in take().
enum class Id { Help, Debug, ResetUserData, Resources, Size, Window, Fullscreen, Start, AudioDevice, ListAudioDevices, EndWithMusic, Watch, NoWatch, Fps, From, To, Quality, NoAudio, Join };

// One row of the option table: the identifier, the spelling after the dashes, the value's name for
// messages, and the programs that accept it.
struct Option {
    Id id;
    const char* name;     // without the leading dashes
    const char* value;    // the value's name in the usage; null: the option takes none
    unsigned programs;    // ProgramBits of the programs that take it
};

// Searched by exact name in parseCommandLine. The names are all distinct, so at most one row
// matches. A program accepts an option only when its bit is set in `programs`, so "--fps" given to
// the show program is reported as unknown.
const Option options[] = {
    {Id::Help, "help", nullptr, ALL},
    {Id::Debug, "debug", nullptr, ALL},
    {Id::ResetUserData, "reset-user-data", nullptr, ALL},
    {Id::Resources, "resources", "DIR", ALL},
    {Id::Size, "size", "WxH", ALL},
    {Id::Window, "window", nullptr, SHOW | EDITOR},
    {Id::Fullscreen, "fullscreen", nullptr, SHOW | EDITOR},
    {Id::Start, "start", "SECONDS", SHOW | EDITOR},
    {Id::AudioDevice, "audio-device", "NAME", SHOW | EDITOR},
    {Id::ListAudioDevices, "list-audio-devices", nullptr, SHOW | EDITOR},
    {Id::EndWithMusic, "end-with-music", nullptr, SHOW | EDITOR},
    {Id::Watch, "watch", nullptr, SHOW},
    {Id::NoWatch, "no-watch", nullptr, EDITOR},
    {Id::Fps, "fps", "N", CAPTURE},
    {Id::From, "from", "SECONDS", CAPTURE},
    {Id::To, "to", "SECONDS", CAPTURE},
    {Id::Quality, "quality", "N", CAPTURE},
    {Id::NoAudio, "no-audio", nullptr, CAPTURE},
    {Id::Join, "join", nullptr, CAPTURE},
};

// Accepts digits only, with no sign, so "-5" and "+5" are refused. The 9-digit limit keeps the
// value within int: 999999999 fits. Leading zeros are allowed, so "007" gives 7. An empty text is
// refused. On false, `value` is left untouched.
bool parseInteger(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::atoi(text.c_str());
    return true;
}

// "1280x720"; the X may be a capital, as people type it.
bool parseSize(const std::string& text, int& width, int& height)
{
    // Splits at the first x or X. "1280x720" splits at index 4 into "1280" and "720". "x720" fails
    // on the empty width, and "1280x720x2" fails because "720x2" holds a non-digit. The width may
    // already be written when the height then fails.
    const std::size_t x = text.find_first_of("xX");
    return x != std::string::npos && parseInteger(text.substr(0, x), width) && parseInteger(text.substr(x + 1), height);
}

// An exact width-and-height match against the launcher's list. Only the show and editor programs
// ask, and only when --window is absent.
bool launcherLists(int width, int height)
{
    for (const LauncherState::Resolution& resolution : LauncherState::resolutions)
        if (resolution.width == width && resolution.height == height)
            return true;
    return false;
}

// "640x480, 800x600, ...", with a line end and `indent` after every `perLine` sizes (0: one line).
std::string launcherSizes(int perLine = 0, const char* indent = "")
{
    // The separator goes before every entry but the first. With perLine 4, entry 4 (the fifth)
    // begins after ",\n" plus `indent`, so the help text wraps four sizes per line.
    std::string list;
    for (int i = 0; i < LauncherState::resolutionCount; ++i) {
        if (i > 0)
            list += perLine > 0 && i % perLine == 0 ? std::string(",\n") + indent : std::string(", ");
        list += std::to_string(LauncherState::resolutions[i].width) + "x" + std::to_string(LauncherState::resolutions[i].height);
    }
    return list;
}

// Checks one option's value and stores it. False with `error` set.
bool take(Id id, const std::string& value, const std::string& spelled, CommandLine& line, std::string& error)
{
    // Writes the one-line message and returns false, so each case can end with `return bad(...)`.
    // Example: "bad value 'abc' for --fps: frames per second from 1 to 240".
    const auto bad = [&](const std::string& why) {
        error = "bad value '" + value + "' for " + spelled + ": " + why;
        return false;
    };
    // Scratch value for the three time options, which are read as decimals rather than integers.
    double number = 0;
    switch (id) {
    // Flags only set their field. Their value is always empty here, because parseCommandLine
    // refuses "=value" on an option that takes none.
    case Id::Help: line.help = true; return true;
    case Id::Debug: line.debug = true; return true;
    case Id::ResetUserData: line.resetUserData = true; return true;
    case Id::Window: line.window = true; return true;
    case Id::Fullscreen: line.fullscreen = true; return true;
    case Id::ListAudioDevices: line.listAudioDevices = true; return true;
    case Id::EndWithMusic: line.endWithMusic = true; return true;
    case Id::Watch: line.watch = true; return true;
    case Id::NoWatch: line.noWatch = true; return true;
    case Id::NoAudio: line.noAudio = true; return true;
    case Id::Join: line.join = true; return true;
    case Id::Resources:
        // An empty folder name can still arrive, as "--resources=" or as an empty argument after
        // "--resources", so it is refused here.
        if (value.empty())
            return bad("a folder name is needed");
        line.resources = value;
        return true;
    case Id::AudioDevice:
        if (value.empty())
            return bad("a device name is needed (--list-audio-devices lists them)");
        line.audioDevice = value;
        return true;
    case Id::Size:
        // The size is parsed straight into `line.width` and `line.height` and range-checked
        // afterwards. On failure the fields may hold the bad numbers, but parsing stops with the
        // error.
        if (!parseSize(value, line.width, line.height))
            return bad("a size is written WIDTHxHEIGHT, such as 1280x720");
        if (line.width < CommandLine::MIN_SIDE || line.height < CommandLine::MIN_SIDE ||
            line.width > CommandLine::MAX_WIDTH || line.height > CommandLine::MAX_HEIGHT)
            return bad("sizes go from 64x64 to 7680x4320");
        return true;
    case Id::Start:
    case Id::From:
    case Id::To:
        // One range check for all three options. --start and --from must lie below
        // SHOW_END_SECONDS (2105), while --to may equal it thanks to the +1. So "--to 2105" is
        // accepted and "--from 2105" is refused.
        if (!parseDecimalNumber(value, number) || number < 0 || number >= SHOW_END_SECONDS + (id == Id::To ? 1 : 0))
            return bad(id == Id::To ? "seconds from 0 to " + showEnd : "seconds from 0 up to the show's end, " + showEnd);
        (id == Id::Start ? line.start : id == Id::From ? line.from : line.to) = number;
        return true;
    case Id::Fps:
        // The value is stored before its range check. `rateGiven` is kept apart because the
        // default of 60 cannot show whether --fps was typed, and --join refuses a given rate.
        if (!parseInteger(value, line.framesPerSecond) || line.framesPerSecond < CommandLine::MIN_RATE ||
            line.framesPerSecond > CommandLine::MAX_RATE)
            return bad("frames per second from 1 to 240");
        line.rateGiven = true;
        return true;
    case Id::Quality:
        // 0 is allowed alongside 1 to 51. The default of -1 stays and means "not given" unless
        // this option appears.
        if (!parseInteger(value, line.quality) || line.quality < CommandLine::MIN_QUALITY || line.quality > CommandLine::MAX_QUALITY)
            return bad("a quality from 0 (lossless) or 1 (best) to 51");
        return true;
    }
    // Reached only with an Id that the switch does not handle.
    return false;
}

// What the options mean together, once all are read.
bool checkTogether(ShowProgram program, CommandLine& line, std::string& error)
{
    // Help and reset end the program before anything else is used, so conflicting or missing
    // options do not stop them. "--help --window --fullscreen" still prints the help, and a
    // capture without an output file still shows it.
    if (line.help || line.resetUserData)
        return true;
    // Only the show and editor programs accept these two flags, so in practice this check concerns
    // them alone.
    if (line.window && line.fullscreen) {
        error = "--window and --fullscreen exclude each other";
        return false;
    }
    // The capture branch returns before the launcher check. A capture may therefore take any size
    // within the range checked in take(), as long as both sides are even.
    if (program == ShowProgram::Capture) {
        // A width above 0 means --size was given. "1281x720" is refused here.
        if (line.width > 0 && (line.width % 2 || line.height % 2)) {
            error = "the capture's --size needs even numbers (the video's colour planes are halved)";
            return false;
        }
        // --to below 0 means it was not given. Equal values are refused too: "--from 10 --to 10"
        // fails.
        if (line.to >= 0 && line.from >= line.to) {
            error = "--from must come before --to";
            return false;
        }
        // The output is the first argument that is not an option.
        if (line.output.empty()) {
            error = "no output file given";
            return false;
        }
        if (line.join) {
            // The joined video takes everything from its segments.
            if (line.width != 0 || line.rateGiven || line.from != 0 || line.to >= 0 || line.quality >= 0 || line.noAudio) {
                error = "--join takes size, rate, range and quality from the segments; only --resources and "
                        "--debug go with it";
                return false;
            }
            if (line.segments.empty()) {
                error = "--join needs the segment files after the output file";
                return false;
            }
        } else if (!line.segments.empty()) {
            error = "unexpected argument '" + line.segments.front() + "'";
            return false;
        }
        // The default size is filled in after the --join check, which needed `width` to still be
        // 0. A joined capture therefore also leaves with 1280x720 set.
        if (line.width == 0) {
            line.width = 1280;
            line.height = 720;
        }
        return true;
    }
    // For the show and editor programs, a size without --window must be one the launcher lists. It
    // applies with --fullscreen or with no mode at all. "--size 1000x700" is refused unless
    // --window is also given.
    if (line.width > 0 && !line.window && !launcherLists(line.width, line.height)) {
        error = "--size " + std::to_string(line.width) + "x" + std::to_string(line.height) +
                " is not a launcher resolution (" + launcherSizes() + "); any size fits with --window";
        return false;
    }
    return true;
}

}  // namespace

bool parseCommandLine(ShowProgram program, int argc, const char* const* argv, CommandLine& line, std::string& error)
{
    // Resets every field, so a reused CommandLine keeps nothing from an earlier call, and the
    // capture's output and segments start empty.
    line = CommandLine();
    bool optionsEnded = false;
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An argument is positional after "--", when it is a lone "-" (shorter than 2), or when it
        // has no leading dash. Only the capture program collects positionals; checkTogether judges
        // their count later.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            if (program == ShowProgram::Capture) {
                // The output, then (for --join) the segments; more are refused once all is read.
                (line.output.empty() ? line.output : line.segments.emplace_back()) = argument;
                continue;
            }
            error = "unexpected argument '" + argument + "'";
            return false;
        }
        // After "--", even "--help" is taken as a positional argument.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name, value;
        bool hasValue = false;
        // "-h" is the only short option. Any other single-dash argument, such as "-x" or "-help",
        // is unknown.
        if (argument == "-h") {
            name = "help";
        } else if (argument.compare(0, 2, "--") == 0) {
            // Splits at the first '='. "--size=1280x720" gives name "size" and value "1280x720",
            // and "--resources=a=b" keeps "a=b" as the value. "--size=" gives an empty value that
            // still counts as given.
            const std::size_t equals = argument.find('=');
            name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
                hasValue = true;
            }
        } else {
            error = "unknown option '" + argument + "'";
            return false;
        }
        // A linear search of the table. With distinct names the loop needs no early exit.
        const Option* option = nullptr;
        for (const Option& candidate : options)
            if (name == candidate.name)
                option = &candidate;
        // Options missing from the table and options that belong to another program get the same
        // message. The name is reported without any "=value".
        if (!option || !(option->programs & bitOf(program))) {
            error = "unknown option '" + (hasValue ? argument.substr(0, argument.find('=')) : argument) + "'";
            // The show's --start is the capture's --from, and the other way round.
            if (option && option->id == Id::Start && program == ShowProgram::Capture)
                error += "; the capture's first frame is set with --from SECONDS";
            else if (option && option->id == Id::From)
                error += "; the show begins later with --start SECONDS";
            return false;
        }
        // Messages spell the option as "--" plus its name, so "-h" would appear as "--help".
        const std::string spelled = "--" + name;
        // Without "=", the value is the next argument, and `i` advances past it. That argument is
        // taken even if it starts with a dash, so "--resources --debug" names a folder called
        // "--debug".
        if (option->value && !hasValue) {
            if (i + 1 >= argc) {
                error = spelled + " needs a value (" + option->value + ")";
                return false;
            }
            value = argv[++i];
        } else if (!option->value && hasValue) {
            error = spelled + " takes no value";
            return false;
        }
        // Values are stored as they are read, so a repeated option keeps its last value: "--fps 30
        // --fps 24" leaves 24.
        if (!take(option->id, value, spelled, line, error))
            return false;
    }
    // Checks that need every option, such as --from against --to, run only once the loop has
    // ended.
    return checkTogether(program, line, error);
}

std::string commandLineUsage(ShowProgram program, const std::string& name)
{
    // The capture's help is a single fixed text. The show and editor programs share one text built
    // below, with lines that differ by program.
    if (program == ShowProgram::Capture)
        return "usage: " + name + " [options] OUTPUT.mp4\n"
               "       " + name + " [--resources DIR] --join OUTPUT.mp4 SEGMENT.mp4...\n"
               "Renders the show off-screen into an MP4 video (H.264 and AAC) with the song's sound.\n"
               "A long capture can be rendered as segments (--from, --to and --no-audio each) on\n"
               "several processes or machines, and joined into the video one capture would make.\n"
               "\n"
               "Options:\n"
               "  --size WxH          picture size in pixels, even numbers from 64x64 to 7680x4320 (1280x720)\n"
               "  --fps N             frames per second, 1 to 240 (60)\n"
               "  --from SECONDS      show time of the first frame, on the frame grid k / fps (0)\n"
               "  --to SECONDS        show time where the video ends, at most " + showEnd + " (a made show's\n"
               "                      described end, else the end of the music rounded up to a whole\n"
               "                      second)\n"
               "  --quality N         the H.264 encoder's constant quality, 1 (best) to 51 (20); 0 is\n"
               "                      lossless\n"
               "  --no-audio          write a segment: pictures only, with its range, size, rate, quality\n"
               "                      and the show it comes from in its metadata, for --join\n"
               "  --join              join the segment files after OUTPUT.mp4, contiguous and from the\n"
               "                      same show and settings, into OUTPUT.mp4: their pictures copied as\n"
               "                      they are, the song's sound encoded once over the whole range\n"
               "  --resources DIR     the show's files (./resources, else beside the program, else the\n"
               "                      installed show)\n"
               "  --reset-user-data   play the installed show again: your edited sync file (below) is\n"
               "                      moved aside, and the program ends\n"
               "  --debug             also print the loading notes and INFO trace lines on standard\n"
               "                      error (as TAVO_DEBUG=1 does); warnings are always printed\n"
               "  -h, --help          this text\n"
               "\n"
               "Files: the music, sync file and pictures are read from the resources folder (./resources,\n"
               "else beside the program or above it, else the installed show in share/tavoFramework); the\n"
               "sync file edited in an installed show, $XDG_DATA_HOME/tavoFramework/data/demosynch.dat\n"
               "(default ~/.local/share/...), is played instead when it exists. The video goes to\n"
               "OUTPUT.mp4, named relative to the folder the program was started in.\n"
               "Exit status: 0 done, 1 failed or stopped (Ctrl+C), 2 bad command line.\n";

    // The show and editor texts differ only in the description, the --end-with-music wording,
    // --watch versus --no-watch, and the editor's README line.
    const bool editor = program == ShowProgram::Editor;
    std::string text = "usage: " + name + " [options]\n";
    text += editor ? "Plays the show with the controller editor over it.\n"
                   : "Plays the show: stage lights, a post-processor and a karaoke prompter on an original song.\n";
    text += "Without options the launcher asks for the resolution and full-screen mode.\n"
            "\n"
            "Options:\n"
            "  --size WxH            start at this size without the launcher; full screen takes one\n"
            "                        of the launcher's: " + launcherSizes(4, "                        ") + ";\n"
            "                        a window any size from 64x64 to 7680x4320\n"
            "  --window              start windowed without the launcher (at the last launched size)\n"
            "  --fullscreen          start full screen without the launcher (at the last launched size)\n"
            "  --start SECONDS       begin at this show time, the music with it (0 to " + showEnd + ")\n";
    // The editor holds at the show's end, paused, until it is ended.
    text += editor ? "  --end-with-music      hold when the music's last sound has played, not at the show's\n"
                   : "  --end-with-music      end when the music's last sound has played, not at the show's\n";
    // Whole minutes by integer division: 2105 / 60 gives 35.
    text += "                        fixed end (" + showEnd + " s, " + std::to_string(SHOW_END_SECONDS / 60) + " minutes)\n";
    // The editor watches by default; on stage a file touched by accident must not change the show.
    text += editor ? "  --no-watch            do not reload the show's files when they change on disk (the\n"
                     "                        editor reloads pictures, prompter files, music and sync file)\n"
                   : "  --watch               reload the show's files when they change on disk: pictures,\n"
                     "                        prompter files, music and sync file (off: the show stays as loaded)\n";
    text += "  --audio-device NAME   play on this output device (default: the system's default)\n"
            "  --list-audio-devices  print the names --audio-device takes, one a line, and exit\n"
            "  --resources DIR       the show's files (default: ./resources, else beside the program,\n"
            "                        else the installed show)\n"
            "  --reset-user-data     play the installed show again: your edited sync file (below) is\n"
            "                        moved aside, and the program ends\n"
            "  --debug               also print the loading notes and INFO trace lines on standard\n"
            "                        error (as TAVO_DEBUG=1 does); warnings are always printed\n"
            "  -h, --help            this text\n"
            "\n"
            "Keys: in the launcher Enter launches and Escape exits. In the show Escape ends it,\n"
            "F10 (held) draws the frame-time graph and shows the frames per second in the title,\n"
            "Enter (held) shows the latency between the show clock and the music in the title.\n";
    if (editor)
        text += "The editor's keys and mouse actions are listed in README.md.\n";
    // The sync file's path in the help comes from SHOW_SYNC_FILE through platform::filePath, the
    // same spelling the program uses for it.
    text += "\n"
            "Files: " + platform::filePath(SHOW_SYNC_FILE) + " (the controllers), the music in data/, the pictures and the\n"
            "prompter's files in karaoke/, all in the resources folder: ./resources, else beside the\n"
            "program or above it, else the installed show (share/tavoFramework, then $XDG_DATA_DIRS).\n"
            "An installed show (or a resources folder that cannot be written) is not written to: the\n"
            "editor saves the sync file in $XDG_DATA_HOME/tavoFramework/" + platform::filePath(SHOW_SYNC_FILE) + "\n"
            "(default ~/.local/share/...) and its snapshots in $XDG_STATE_HOME/tavoFramework/editor/\n"
            "(default ~/.local/state/...), and the show plays that sync file when it exists.\n"
            "The launcher's last choice is kept in $XDG_CONFIG_HOME/tavoFramework/" +
            std::string(editor ? LauncherState::editorMemory : LauncherState::showMemory) + "\n"
            "(default ~/.config/...).\n"
            "Exit status: 0 after the show, 1 without a display or resources folder, 2 bad command line.\n";
    return text;
}

std::string programName(const char* argv0, const char* fallback)
{
    // A null or empty argv[0] gives `fallback`.
    if (!argv0 || !*argv0)
        return fallback;
    // Only '/' separates folders here. "/usr/bin/tavoFrameworkCapture" gives
    // "tavoFrameworkCapture", and a name without a slash is returned whole.
    const char* slash = std::strrchr(argv0, '/');
    return slash ? slash + 1 : argv0;
}

}  // namespace tavoFramework
