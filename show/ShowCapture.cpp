// The capture's command line and its loop. Each drawn frame is read back into one of two pixel
// buffers without waiting for it; the frame before is taken out of the other one and handed to
// the encoder's thread, so reading back and encoding overlap with drawing.
#include "show/ShowCapture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/OpenGL.h"
#include "platform/Platform.h"
#include "platform/Sound.h"
#include "platform/BatchProcess.h"
#include "platform/VideoEncoder.h"
#include "show/OfflineShow.h"

namespace tavoFramework {

const char* const captureUsage =
    "usage: tavoFrameworkCapture [options] OUTPUT.mp4\n"
    "Renders the show off-screen into an MP4 video (H.264 and AAC) with the song's sound.\n"
    "Run from the repository root, like the show.\n"
    "  --size WxH        picture size in pixels, even numbers from 64x64 to 7680x4320 (1280x720)\n"
    "  --fps N           frames per second, 1 to 240 (60)\n"
    "  --from SECONDS    show time of the first frame, on the frame grid k / fps (0)\n"
    "  --to SECONDS      show time where the video ends, at most 2105 (the end of the music,\n"
    "                    rounded up to a whole second)\n"
    "  --quality N       the H.264 encoder's constant quality, 1 (best) to 51 (20)\n"
    "  --resources DIR   the show's resources folder (resources)\n"
    "  --help            this text\n";

namespace {

bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    // strtod skips leading blanks and accepts exponents such as 1e3.
    value = std::strtod(text, &end);
    // All of the text must be used and the result must be finite, so "12s", "inf" and "nan" are
    // refused.
    return end != text && *end == '\0' && std::isfinite(value);
}

bool parseInteger(const char* text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // strtol accepts a sign, so "-5" parses here and is rejected later by the range checks. The
    // bound of a million keeps the cast to int lossless.
    if (end == text || *end != '\0' || parsed < -1000000 || parsed > 1000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool parseSize(const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    // The separator needs text on both sides, so "x720" and "1280x" fail here.
    if (x == std::string::npos || x == 0 || x + 1 == text.size())
        return false;
    // Every character other than the first 'x' must be a digit. This refuses signs and spaces
    // before parseInteger sees them, and "1280x720x2" fails at its second 'x'.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9'))
            return false;
    return parseInteger(text.substr(0, x).c_str(), width) && parseInteger(text.substr(x + 1).c_str(), height);
}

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
        // On a terminal the line is redrawn four times a second; otherwise a line is printed every
        // five seconds, which keeps a log short.
        const double interval = terminal ? 0.25 : 5.0;
        // The final frame is always printed, whatever the interval.
        if (done < total && now - lastShown < interval)
            return;
        lastShown = now;
        // The rate is taken over the whole run so far. For example, 600 of 1800 frames done after
        // 20 s gives 30 fps and 1200 / 30 = 40 s left, printed as 0:00:40.
        const double rate = now > 0 ? static_cast<double>(done) / now : 0;
        const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
        // Adding 0.5 before the cast rounds the remaining time to the nearest whole second.
        const int leftSeconds = static_cast<int>(left + 0.5);
        // On a terminal, "\r" returns to the start of the line and "\033[K" erases whatever is
        // left of an earlier, longer line.
        std::fprintf(stderr, "%sframe %lld of %lld (%.1f%%), %.1f frames per second, %d:%02d:%02d left%s",
                     terminal ? "\r" : "", static_cast<long long>(done), static_cast<long long>(total),
                     100.0 * static_cast<double>(done) / static_cast<double>(total), rate, leftSeconds / 3600,
                     leftSeconds / 60 % 60, leftSeconds % 60, terminal ? "\033[K" : "\n");
        // This ends the redrawn line, so any later output starts on a fresh line.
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
    // This starts far in the past, so the first frameDone always prints.
    double lastShown = -1e9;
};

// The two pixel buffers that frames are read back into, taking turns.
class Readback {
public:
    // Each pixel takes four bytes as BGRA, and the product is computed in size_t.
    Readback(int width, int height) : width(width), height(height), bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    {
        // With two buffers, frame k can be read into one while frame k-1 is mapped from the other,
        // so the CPU never maps the buffer the GPU is writing.
        glGenBuffers(2, buffers);
        for (GLuint buffer : buffers) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            // A null data pointer only allocates the storage; GL_STREAM_READ declares that GL
            // writes the buffer and the CPU reads it once.
            glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        }
        // This unbinds the buffer, because a bound pack buffer would redirect any other
        // glReadPixels in the show into it.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    ~Readback() { glDeleteBuffers(2, buffers); }
    Readback(const Readback&) = delete;
    Readback& operator=(const Readback&) = delete;

    // Starts reading the window's picture of frame k into its buffer; returns without waiting.
    void start(std::int64_t k)
    {
        // Framebuffer 0 is the window's default framebuffer, where drawFrame drew. An alignment of
        // 1 packs rows with no padding, which matches bytes = width * height * 4.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[k % 2]);
        // With a pack buffer bound, the null pointer is an offset of 0 into it, so the copy is
        // only queued.
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }

    // Copies frame k's picture (started earlier) into the encoder's next buffer and queues it.
    void handOver(std::int64_t k, platform::VideoEncoder& encoder)
    {
        std::vector<std::uint8_t> picture = encoder.takeBuffer();
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[k % 2]);
        // Mapping waits until the GPU has finished copying frame k. Since frame k+1 has already
        // been drawn and queued by now, that copy is usually complete.
        const void* pixels = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
        if (pixels)
            std::memcpy(picture.data(), pixels, bytes);
        else
            std::memset(picture.data(), 0, bytes);  // a lost mapping shows as a black frame
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        // The filled picture moves to the encoder, which the file's header describes as running on
        // its own thread.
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
    // --to is tracked because an absent value becomes -1 later; quality is range-checked only when
    // it was given.
    bool toGiven = false;
    bool qualityGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // --help returns at once: later arguments are not read and no checks run.
        if (argument == "--help") {
            options.help = true;
            return true;
        }
        // A lone "-" does not count as an option, so it becomes the output file name.
        if (argument.size() > 1 && argument[0] == '-') {
            const bool takesValue = argument == "--size" || argument == "--fps" || argument == "--from" ||
                                    argument == "--to" || argument == "--quality" || argument == "--resources";
            if (!takesValue) {
                error = "unknown option " + argument;
                return false;
            }
            if (i + 1 >= argc) {
                error = argument + " needs a value";
                return false;
            }
            // The pre-increment consumes the value, so the loop does not read it again as an
            // argument.
            const char* value = argv[++i];
            bool good = true;
            if (argument == "--size")
                good = parseSize(value, options.width, options.height);
            else if (argument == "--fps")
                good = parseInteger(value, options.framesPerSecond);
            else if (argument == "--from")
                good = parseNumber(value, options.from);
            else if (argument == "--to")
                good = toGiven = parseNumber(value, options.to);
            else if (argument == "--quality")
                good = qualityGiven = parseInteger(value, options.quality);
            else
                options.resources = value;
            if (!good) {
                error = std::string("malformed value of ") + argument + ": " + value;
                return false;
            }
            continue;
        }
        if (!options.output.empty()) {
            error = "one output file only (" + options.output + " and " + argument + ")";
            return false;
        }
        options.output = argument;
    }

    char text[160];
    if (options.width < CaptureOptions::MIN_WIDTH || options.height < CaptureOptions::MIN_HEIGHT ||
        options.width > CaptureOptions::MAX_WIDTH || options.height > CaptureOptions::MAX_HEIGHT) {
        std::snprintf(text, sizeof text, "the size %dx%d is outside %dx%d to %dx%d", options.width, options.height,
                      int(CaptureOptions::MIN_WIDTH), int(CaptureOptions::MIN_HEIGHT), int(CaptureOptions::MAX_WIDTH),
                      int(CaptureOptions::MAX_HEIGHT));
        error = text;
        return false;
    }
    // yuv420p halves both directions for its colour planes.
    if (options.width % 2 != 0 || options.height % 2 != 0) {
        std::snprintf(text, sizeof text, "the size %dx%d is not made of even numbers", options.width, options.height);
        error = text;
        return false;
    }
    if (options.framesPerSecond < CaptureOptions::MIN_RATE || options.framesPerSecond > CaptureOptions::MAX_RATE) {
        std::snprintf(text, sizeof text, "the frame rate %d is outside %d to %d", options.framesPerSecond,
                      int(CaptureOptions::MIN_RATE), int(CaptureOptions::MAX_RATE));
        error = text;
        return false;
    }
    // When quality is not given, it keeps its initial value; captureShow replaces a negative value
    // with the encoder's default.
    if (qualityGiven && (options.quality < platform::VideoEncoder::BEST_QUALITY ||
                         options.quality > platform::VideoEncoder::WORST_QUALITY)) {
        std::snprintf(text, sizeof text, "the quality %d is outside %d to %d", options.quality,
                      int(platform::VideoEncoder::BEST_QUALITY), int(platform::VideoEncoder::WORST_QUALITY));
        error = text;
        return false;
    }
    const double end = CaptureOptions::SHOW_SECONDS;
    // --from is always checked, but --to only when it was given, since its initial value is not a
    // user's choice.
    if (options.from < 0 || options.from > end || (toGiven && (options.to < 0 || options.to > end))) {
        std::snprintf(text, sizeof text, "the range %g to %g s is outside the show (0 to %g s)", options.from,
                      toGiven ? options.to : end, end);
        error = text;
        return false;
    }
    if (toGiven && options.from >= options.to) {
        std::snprintf(text, sizeof text, "--from %g is not below --to %g", options.from, options.to);
        error = text;
        return false;
    }
    // -1 marks an end that was not chosen; resolveCaptureRange fills it in once the music's length
    // is known.
    if (!toGiven)
        options.to = -1;
    if (options.output.empty()) {
        error = "no output file";
        return false;
    }
    return true;
}

bool resolveCaptureRange(CaptureOptions& options, double musicSeconds, std::string& error)
{
    if (options.to < 0)
        options.to = musicSeconds > 0 ? std::ceil(musicSeconds) : double(CaptureOptions::SHOW_SECONDS);
    // A --from that passed the parser can still lie past the music's end: --from 200 with 187.3 s
    // of music fails here.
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
    // This is the sample frame heard at the first picture, first * SAMPLE_RATE / rate rounded to
    // the nearest whole by adding half the divisor, all in integer arithmetic.
    settings.soundStart = (first * sound::SAMPLE_RATE + rate / 2) / rate;
    platform::VideoEncoder encoder;
    if (!encoder.open(options.output, settings, result.error))
        return result;

    Progress progress(result.framesWanted, quiet);
    Readback readback(options.width, options.height);
    std::int64_t drawn = 0;
    for (std::int64_t k = 0; k < result.framesWanted; ++k) {
        // The loop checks between frames for a stop request or an encoder that has already failed,
        // and stops drawing in either case.
        if (platform::stopRequested() || encoder.failed())
            break;
        // first + k only ever increases, as drawFrame requires.
        show.drawFrame(first + k);
        readback.start(k);
        // The hand-over lags one frame: frame k's copy is queued before frame k-1's buffer is
        // mapped, so the GPU copy overlaps with the CPU copy.
        if (k > 0)
            readback.handOver(k - 1, encoder);
        drawn = k + 1;
        progress.frameDone(drawn);
    }
    // An early exit caused only by an encoder failure leaves stopped false.
    result.stopped = drawn < result.framesWanted && platform::stopRequested();
    // After a normal finish, frameDone has already ended the terminal line when done reached
    // total.
    if (result.stopped)
        progress.close();
    if (drawn == 0) {
        // Nothing to show: the temporary file goes with the encoder.
        result.error = result.stopped ? "stopped before the first frame" : "no frame was drawn";
        return result;
    }
    // The last frame's copy was started in the loop but never handed over there.
    readback.handOver(drawn - 1, encoder);

    result.written = encoder.finish(result.error);
    // The count comes from the encoder, and is 0 when finishing failed.
    result.framesWritten = result.written ? encoder.picturesWritten() : 0;
    return result;
}

}  // namespace tavoFramework
