// The show drawn off the clock, for the capture program, the stills and the benchmarks: the show's
// own layers, sync file and music loaded into a hidden window, stepped at a fixed frame rate from
// show time 0. Frame n is at n / framesPerSecond seconds and every frame, drawn or not, updates the
// layers with a delta of one frame, so the picture at a time is what a run at that rate shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/GL_Window.h"
#include "platform/Trace.h"
#include "show/Show.h"

namespace tavoFramework {

namespace sound {
class SoundSpectrum;
}

class OfflineShow {
public:
    // The trace of a program that draws the show off the clock: warnings and worse, on the debugger
    // output, never ending the run.
    static constexpr TraceSettings traceSettings{WARNING, TRACE_DEBUGGER, -1};

    explicit OfflineShow(int framesPerSecond);
    // Releases the blur and closes the window; the layers go after it, as after a failed load.
    ~OfflineShow();
    OfflineShow(const OfflineShow&) = delete;
    OfflineShow& operator=(const OfflineShow&) = delete;

    // Decodes the show's music from the working directory (the resources folder). Without it the
    // show is silent: a WARNING names the file and why, and musicSeconds is 0.
    void loadMusic();

    // Opens a hidden width x height window with the show's GL context, reads the sync file and
    // builds and loads the show's layers, as the show does. False with `error` set when there is
    // no window or a layer does not load. Once per offline show.
    bool open(int width, int height, std::string& error);

    // Length of the decoded music, seconds; 0 without music.
    double musicSeconds() const;
    // The decoded music: interleaved stereo 16-bit frames at sound::SAMPLE_RATE; empty without.
    const std::vector<std::int16_t>& music() const { return samples; }

    int framesPerSecond() const { return rate; }
    // Show time of frame n, seconds.
    double frameTime(std::int64_t frame) const;
    // The frame at `seconds` when it lies on a frame (to a microsecond), else -1.
    std::int64_t frameAt(double seconds) const;

    // Draws frame n into the window's back buffer, after updating the layers with every earlier
    // frame not yet run. Frames must come in increasing order.
    void drawFrame(std::int64_t frame);

    // Draws the picture at `seconds`: every frame before it is run (updated only), then one frame
    // is drawn at `seconds` itself (frame n exactly when `seconds` lies on it). Times must not
    // decrease.
    void drawAt(double seconds);

    // The spectrum the layers are handed at `seconds`: the sound module's analysis of the music
    // heard then (silence after its end); none without music.
    const float* spectrumAt(double seconds);

    const GL_Window& window() const { return show.window(); }

private:
    void runFrame(double seconds, bool draw);

    int rate;
    std::int64_t nextFrame = 0;  // first frame not yet run
    std::vector<std::int16_t> samples;
    std::unique_ptr<sound::SoundSpectrum> analyser;
    Show show;
    bool blurStarted = false;
};

}  // namespace tavoFramework
