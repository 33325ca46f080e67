// The command line of the show's programs: one parser and one spelling of every option for the
// show programs, the editor program and the capture program. Each program accepts the options
// that mean something to it; with none given, every program behaves as it does without options.
#pragma once

#include <string>
#include <vector>

#include "platform/DecimalNumber.h"

namespace tavoFramework {

enum class ShowProgram {
    Show,     // tavoFrameworkTest and tavoFrameworkTestFinal
    Editor,   // tavoFrameworkEditor
    Capture,  // tavoFrameworkCapture
};

struct CommandLine {
    enum : int {
        MIN_SIDE = 64, MAX_WIDTH = 7680, MAX_HEIGHT = 4320,  // pixels, for windows and captures
        MIN_RATE = 1, MAX_RATE = 240,                        // capture frames per second
        MIN_QUALITY = 0, MAX_QUALITY = 51,                   // the H.264 encoder's constant quality, 0 lossless
    };

    bool help = false;                // --help, -h
    bool debug = false;               // --debug: the debugger output (notes, INFO trace) on standard error
    bool resetUserData = false;       // --reset-user-data: the user's copy of the sync file moved aside
    bool listAudioDevices = false;    // --list-audio-devices
    std::string resources;            // --resources DIR; empty: ./resources, then beside the program
    int width = 0, height = 0;        // --size WxH; 0: not given
    bool window = false;              // --window
    bool fullscreen = false;          // --fullscreen
    double start = -1;                // --start SECONDS (show, editor); below 0: not given
    std::string audioDevice;          // --audio-device NAME; empty: the system's default
    bool endWithMusic = false;        // --end-with-music
    bool watch = false;               // --watch (show programs)
    bool noWatch = false;             // --no-watch (editor program)

    // The capture's own options.
    int framesPerSecond = 60;  // --fps N
    bool rateGiven = false;    // --fps was given
    double from = 0;           // --from SECONDS
    double to = -1;            // --to SECONDS; below 0: the end of the music
    int quality = -1;          // --quality N; below 0: the encoder's default
    bool noAudio = false;      // --no-audio: a segment, pictures only, for a later --join
    bool join = false;         // --join: the output is joined from the segment files that follow it
    std::string output;        // the video file, the first argument that is not an option
    std::vector<std::string> segments;  // with --join, the arguments after the output

    // A size or a mode was given: the show programs start without the launcher.
    bool skipsLauncher() const { return width > 0 || window || fullscreen; }

    // Whether `program` reloads the files that change while it runs: the editor program unless
    // --no-watch, the show programs only with --watch (on stage a file touched by accident must not
    // change the show), the capture program never.
    bool watchesFiles(ShowProgram program) const
    {
        return program == ShowProgram::Editor ? !noWatch : program == ShowProgram::Show && watch;
    }
};

// Reads argv[1] on for `program`. False with `error` set to one line saying what is wrong (an
// unknown option or one the program does not take, a missing or malformed value, a value out of
// range, a size the launcher does not list for a full screen, --window with --fullscreen, an
// argument left over). Files, folders and devices are not looked at here.
bool parseCommandLine(ShowProgram program, int argc, const char* const* argv, CommandLine& line, std::string& error);

// The text of --help for `program`, started under `name`: usage, options, keys and where the
// files are read from.
std::string commandLineUsage(ShowProgram program, const std::string& name);

// Decimal notation only (platform/DecimalNumber.h): every number a user types or writes into a
// show's files is read this way.
using platform::parseDecimalNumber;

// The file name of argv[0] without its folder; `fallback` when there is none.
std::string programName(const char* argv0, const char* fallback);

}  // namespace tavoFramework
