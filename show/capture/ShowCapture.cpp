// The capture's command line and its loop. Each drawn frame is read back into one of two pixel
// buffers without waiting for it; the frame before is taken out of the other one and handed to
// the encoder's thread, so reading back and encoding overlap with drawing.
#include "show/capture/ShowCapture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/OpenGL.h"
#include "platform/QuitSignals.h"
#include "platform/Time.h"
#include "platform/video/SoundTrack.h"
#include "platform/BatchProcess.h"
#include "platform/video/VideoEncoder.h"
#include "runtime/ShowConstants.h"
#include "show/CommandLine.h"
#include "show/OfflineShow.h"
#include "show/capture/CaptureSegments.h"

namespace tavoFramework {

namespace {

// Progress on standard error: redrawn on one line on a terminal, otherwise a line every few seconds.
class Progress {
public:
    Progress(std::int64_t total, bool quiet)
        : total(total), quiet(quiet), terminal(platform::standardErrorIsTerminal()),
          frequency(static_cast<double>(platform::performanceFrequency())), start(platform::performanceCounter())
    {
    }

    void frameDone(std::int64_t done)
    {
        if (quiet)
            return;
        const double now = seconds();
        const double interval = terminal ? 0.25 : 5.0;
        if (done < total && now - lastShown < interval)
            return;
        lastShown = now;
        const double rate = now > 0 ? static_cast<double>(done) / now : 0;
        const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
        const int leftSeconds = static_cast<int>(left + 0.5);
        std::fprintf(stderr, "%sframe %lld of %lld (%.1f%%), %.1f frames per second, %d:%02d:%02d left%s",
                     terminal ? "\r" : "", static_cast<long long>(done), static_cast<long long>(total),
                     100.0 * static_cast<double>(done) / static_cast<double>(total), rate, leftSeconds / 3600,
                     leftSeconds / 60 % 60, leftSeconds % 60, terminal ? "\033[K" : "\n");
        if (terminal && done == total)
            std::fputc('\n', stderr);
    }

    // Ends a line left open on the terminal.
    void close()
    {
        if (!quiet && terminal)
            std::fputc('\n', stderr);
    }

private:
    double seconds() const { return static_cast<double>(platform::performanceCounter() - start) / frequency; }

    std::int64_t total;
    bool quiet;
    bool terminal;
    double frequency;
    std::int64_t start;
    double lastShown = -1e9;
};

// The two pixel buffers that frames are read back into, taking turns.
class Readback {
public:
    Readback(int width, int height) : width(width), height(height), bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    {
        glGenBuffers(2, buffers);
        for (GLuint buffer : buffers) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    ~Readback() { glDeleteBuffers(2, buffers); }
    Readback(const Readback&) = delete;
    Readback& operator=(const Readback&) = delete;

    // Starts reading the window's picture of frame k into its buffer; returns without waiting.
    void start(std::int64_t k)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[k % 2]);
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }

    // Copies frame k's picture (started earlier) into the encoder's next buffer and queues it.
    void handOver(std::int64_t k, platform::VideoEncoder& encoder)
    {
        std::vector<std::uint8_t> picture = encoder.takeBuffer();
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[k % 2]);
        const void* pixels = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
        if (pixels)
            std::memcpy(picture.data(), pixels, bytes);
        else
            std::memset(picture.data(), 0, bytes);  // a lost mapping shows as a black frame
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        encoder.submit(std::move(picture));
    }

private:
    int width, height;
    std::size_t bytes;
    GLuint buffers[2] = {};
};

}  // namespace

bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions& options, std::string& error)
{
    CommandLine line;
    if (!parseCommandLine(ShowProgram::Capture, argc, argv, line, error))
        return false;
    options.help = line.help;
    options.debug = line.debug;
    options.resetUserData = line.resetUserData;
    options.width = line.width;
    options.height = line.height;
    options.framesPerSecond = line.framesPerSecond;
    options.from = line.from;
    options.to = line.to;
    options.quality = line.quality;
    options.noAudio = line.noAudio;
    options.join = line.join;
    options.segments = line.segments;
    options.resources = line.resources;
    options.output = line.output;
    return true;
}

bool resolveCaptureRange(CaptureOptions& options, double musicSeconds, std::string& error)
{
    if (options.to < 0)
        options.to = musicSeconds > 0 ? std::ceil(musicSeconds) : double(SHOW_END_SECONDS);
    if (options.from >= options.to) {
        char text[160];
        std::snprintf(text, sizeof text, "--from %g is not below the end of the capture, %g s", options.from, options.to);
        error = text;
        return false;
    }
    return true;
}

CaptureResult captureShow(OfflineShow& show, const CaptureOptions& options, bool quiet)
{
    CaptureResult result;
    const int rate = options.framesPerSecond;
    // The first frame on the show's frame grid, and the frames up to the end of the range.
    const std::int64_t first = std::llround(options.from * rate);
    const std::int64_t end = std::llround(options.to * rate);
    result.framesWanted = end - first;

    platform::VideoEncoder::Settings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.framesPerSecond = rate;
    settings.quality = options.quality < 0 ? int(platform::VideoEncoder::DEFAULT_QUALITY) : options.quality;
    if (!show.music().empty()) {
        settings.sound = show.music().data();
        settings.soundFrames = static_cast<std::int64_t>(show.music().size() / 2);
    }
    settings.soundStart = platform::soundFrameAtPicture(first, rate);
    if (options.noAudio) {
        // A segment: its sound is encoded once over the whole range by the join.
        settings.soundTrack = false;
        CaptureSegment record;
        record.firstFrame = first;
        record.endFrame = end;
        record.width = options.width;
        record.height = options.height;
        record.framesPerSecond = rate;
        record.quality = settings.quality;
        record.show = options.show;
        settings.metadata = segmentMetadata(record);
    }
    platform::VideoEncoder encoder;
    if (!encoder.open(options.output, settings, result.error))
        return result;

    Progress progress(result.framesWanted, quiet);
    Readback readback(options.width, options.height);
    std::int64_t drawn = 0;
    for (std::int64_t k = 0; k < result.framesWanted; ++k) {
        if (platform::quitRequested() || encoder.failed())
            break;
        const std::int64_t drawStart = platform::performanceCounter();
        show.drawFrame(first + k);
        if (k == 0 && options.debug) {
            // What the frames before the first cost: they are run without drawing.
            const double seconds = static_cast<double>(platform::performanceCounter() - drawStart) /
                                   static_cast<double>(platform::performanceFrequency());
            std::fprintf(stderr, "tavoFrameworkCapture: the first frame took %.3f s, with the %lld frames before it run "
                                 "without drawing\n", seconds, static_cast<long long>(first));
        }
        readback.start(k);
        if (k > 0)
            readback.handOver(k - 1, encoder);
        drawn = k + 1;
        progress.frameDone(drawn);
    }
    result.stopped = drawn < result.framesWanted && platform::quitRequested();
    if (result.stopped)
        progress.close();
    if (drawn == 0) {
        // Nothing to show: the temporary file goes with the encoder.
        result.error = result.stopped ? "stopped before the first frame" : "no frame was drawn";
        return result;
    }
    if (result.stopped && options.noAudio) {
        // A segment is written whole or not at all: its file's name says it is complete.
        result.error = "stopped; a segment is written whole or not at all";
        return result;
    }
    readback.handOver(drawn - 1, encoder);

    result.written = encoder.finish(result.error);
    result.framesWritten = result.written ? encoder.picturesWritten() : 0;
    return result;
}

}  // namespace tavoFramework
