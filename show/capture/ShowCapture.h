// The capture of the show into a video file: its command line, and the loop that draws each frame
// off-screen, reads it back and hands it to the video encoder while the next frame is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavoFramework {

class OfflineShow;

struct CaptureOptions {
    enum : int {
        MIN_WIDTH = 64, MIN_HEIGHT = 64, MAX_WIDTH = 7680, MAX_HEIGHT = 4320,
        MIN_RATE = 1, MAX_RATE = 240,
    };

    int width = 1280;
    int height = 720;
    int framesPerSecond = 60;
    double from = 0;       // seconds
    double to = -1;        // seconds; below 0: the end of the music, rounded up to a whole second
    int quality = -1;      // below 0: the encoder's default; 0 lossless
    bool noAudio = false;  // a segment: pictures only, recorded for a join (show/capture/CaptureSegments.h)
    std::string show;      // with noAudio, the show's identity (showIdentity) for the record
    bool join = false;     // join `segments` into `output` instead of capturing
    std::vector<std::string> segments;
    std::string resources;  // empty: ./resources, else beside the program
    std::string output;    // the video file
    bool help = false;
    bool debug = false;    // --debug: INFO trace lines and notes on standard error too
    bool resetUserData = false;  // --reset-user-data
};

// Reads the command line (argv[1] on) with the show programs' parser (show/CommandLine.h), as the
// capture takes it. False with `error` set for an unknown option, a missing or malformed value, a
// size, rate or quality out of bounds, a range outside the show, or no (or more than one) output
// file. Files are not looked at here.
bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options, std::string& error);

// Fixes the range once the music's length is known: `to` defaults to the music's end rounded up
// to a whole second (the show's end without music). False with `error` set when `from` is not
// below `to`.
bool resolveCaptureRange(CaptureOptions& options, double musicSeconds, std::string& error);

// What a capture did.
struct CaptureResult {
    std::int64_t framesWanted = 0;
    std::int64_t framesWritten = 0;  // pictures in the finished file
    bool stopped = false;            // stopped early by a stop signal
    bool written = false;            // the file is complete under the output's name
    std::string error;               // why it is not, when it is not
};

// Captures frames from options.from to options.to of `show` (open, at options.framesPerSecond)
// into options.output. Progress goes to standard error unless `quiet`. Stops after the frame in
// hand when platform::quitRequested() turns true, and finishes the file with what was drawn.
CaptureResult captureShow(OfflineShow& show, const CaptureOptions& options, bool quiet);

}  // namespace tavoFramework
