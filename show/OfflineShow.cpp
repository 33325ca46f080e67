// Loading the show into a hidden window and stepping it frame by frame at a fixed rate.
#include "show/OfflineShow.h"

#include <cassert>
#include <cmath>

#include "gl/Blur.h"
#include "gl/GL_TextureManager.h"
#include "platform/Files.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/SoundSpectrum.h"
#include "platform/Trace.h"
#include "runtime/Demo.h"
#include "show/ShowLayers.h"

namespace tavoFramework {

namespace {

// frameAt compares against this tolerance, so a time read from text that differs from n / rate
// only by floating-point rounding still selects frame n.
constexpr double onFrame = 1e-6;  // seconds: a time this close to a frame's is that frame's (a microsecond: typed times)

}  // namespace

OfflineShow::OfflineShow(int framesPerSecond)
    : rate(framesPerSecond), analyser(std::make_unique<sound::SoundSpectrum>())
{
    // The rate is a divisor in frameTime, so zero would make every frame time infinite or not a
    // number.
    assert(framesPerSecond > 0 && "the frame rate must be positive");
}

OfflineShow::~OfflineShow()
{
    // open sets blurStarted only after every layer has loaded, so a failed open never shuts down a
    // blur that was not started.
    if (blurStarted)
        shutdownBlur();
}

void OfflineShow::loadMusic()
{
    sound::DecodedAudio decoded = sound::decodeMp3(platform::filePath(showMusicFile));
    // An empty sample buffer is the only sign of failure; samples stays empty, so musicSeconds
    // returns 0 and spectrumAt returns null.
    if (decoded.samples.empty()) {
        Trace::write(WARNING, "sound", "Cannot open the music \"%s\": %s; the video is silent", showMusicFile,
                     decoded.problem.c_str());
        return;
    }
    // The samples decoded before the damaged part are kept, so the video has sound up to that
    // point.
    if (!decoded.problem.empty())
        Trace::write(WARNING, "sound", "The music \"%s\" ends early, where it is damaged: %s", showMusicFile,
                     decoded.problem.c_str());
    samples = std::move(decoded.samples);
}

bool OfflineShow::open(int width, int height, std::string& error)
{
    if (!show.openWindow("capture", width, height, false)) {
        error = "no OpenGL window";
        return false;
    }
    // Passing false means loading does not wait for Control to be pressed.
    show.prepare(false);
    if (!show.load()) {
        error = "a layer of the show did not load";
        return false;
    }
    // As the main loop does before its first frame.
    initBlur(width, height);
    blurStarted = true;
    return true;
}

double OfflineShow::musicSeconds() const
{
    // The samples are interleaved stereo, so half the count is the number of sample frames, and
    // integer division drops an odd trailing value.
    return static_cast<double>(samples.size() / 2) / sound::SAMPLE_RATE;
}

double OfflineShow::frameTime(std::int64_t frame) const
{
    return static_cast<double>(frame) / rate;
}

std::int64_t OfflineShow::frameAt(double seconds) const
{
    // This rounds to the nearest frame and then checks that the frame really lies there. At 60
    // fps, 0.5 s gives frame 30 exactly; 0.51 s rounds to 31, whose time is about 0.5167 s, so the
    // result is -1.
    const std::int64_t frame = std::llround(seconds * rate);
    return std::fabs(frameTime(frame) - seconds) < onFrame ? frame : -1;
}

const float* OfflineShow::spectrumAt(double seconds)
{
    if (samples.empty())
        return nullptr;
    // Both the length and the position are counted in stereo sample frames; the position is
    // rounded from seconds.
    return analyser->analyse(samples.data(), static_cast<std::int64_t>(samples.size() / 2),
                             std::llround(seconds * sound::SAMPLE_RATE));
}

void OfflineShow::runFrame(double seconds, bool draw)
{
    // Every step passes one frame's length as delta, even when drawAt draws at a time between
    // frames.
    const float delta = static_cast<float>(1.0 / rate);
    const float* spectrum = spectrumAt(seconds);
    Demo& demo = show.demo();
    if (draw)
        demo.drawFrame(static_cast<float>(seconds), delta, spectrum);
    else
        demo.advanceFrame(static_cast<float>(seconds), delta, spectrum);
}

void OfflineShow::drawFrame(std::int64_t frame)
{
    assert(frame >= nextFrame && "frames are drawn in increasing order");
    // The frames that are skipped are only updated, so layers that keep state still see every step
    // at the fixed rate.
    for (; nextFrame < frame; ++nextFrame)
        runFrame(frameTime(nextFrame), false);
    runFrame(frameTime(frame), true);
    // Asking for the same frame again after this fails the assertion, because nextFrame is already
    // past it.
    nextFrame = frame + 1;
}

void OfflineShow::drawAt(double seconds)
{
    const std::int64_t frame = frameAt(seconds);
    if (frame >= 0) {
        drawFrame(frame);
        return;
    }
    // This runs the frames that lie strictly before the given time and then draws at that time.
    // The extra step does not count as a frame: at 60 fps, 0.51 s runs frames up to 30, draws at
    // 0.51 s and leaves nextFrame at 31.
    for (; frameTime(nextFrame) < seconds; ++nextFrame)
        runFrame(frameTime(nextFrame), false);
    runFrame(seconds, true);
}

}  // namespace tavoFramework
