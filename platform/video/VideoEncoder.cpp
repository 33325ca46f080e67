// The video file writer on FFmpeg's libraries: libswscale turns the BGRA pictures into yuv420p
// (BT.709, limited range), libx264 encodes them, the sound track (platform/video/SoundTrack.h)
// encodes the sound as AAC, and libavformat interleaves both into the MP4 file.
#include "platform/video/VideoEncoder.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include <unistd.h>  // access, getpid

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/audio/Sound.h"
#include "platform/video/SoundTrack.h"

namespace tavoFramework {
namespace platform {

namespace {

constexpr int pictureBuffers = 3;        // one being filled, one queued, one being encoded
constexpr const char* speedPreset = "veryfast";

}  // namespace

struct VideoEncoder::Work {
    ~Work() { release(); }

    bool open(const std::string& path, const Settings& settings, std::string& error);
    bool openVideo(std::string& error);
    void release();

    // On the encoding thread.
    void encodeLoop();
    bool encodePicture(const std::vector<std::uint8_t>& bgra);
    bool encodeSoundUpTo(std::int64_t endFrame, bool last);
    bool endStreams();
    bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
    void fail(const std::string& why);

    // The sound frame (from the start of the track) up to which pictures 0 .. count-1 reach.
    std::int64_t soundEndOf(std::int64_t count) const
    {
        return soundFrameAtPicture(count, settings.framesPerSecond);
    }

    Settings settings;
    std::string path, temporary;
    AVFormatContext* format = nullptr;
    AVCodecContext* videoCodec = nullptr;
    AVStream* videoStream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    std::unique_ptr<SoundTrack> soundTrack;  // none in a file of pictures only
    bool headerWritten = false;
    bool fileOpen = false;

    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<std::uint8_t>> queue;  // pictures waiting, oldest first
    std::vector<std::vector<std::uint8_t>> spare;  // buffers free for the caller
    int buffersOut = 0;  // buffers taken and not yet submitted
    bool ending = false;
    bool broken = false;
    std::string error;
    std::int64_t written = 0;  // pictures encoded
};

// ---- Setting up ---------------------------------------------------------------------------------

bool VideoEncoder::Work::open(const std::string& outputPath, const Settings& wanted, std::string& error)
{
    // The libraries' own statistics and notes would bury the progress; their errors still show.
    av_log_set_level(AV_LOG_ERROR);
    settings = wanted;
    path = outputPath;
    temporary = temporaryPath(outputPath);
    int result = avformat_alloc_output_context2(&format, nullptr, "mp4", temporary.c_str());
    if (result < 0 || !format) {
        error = "no MP4 writer: " + ffmpegErrorText(result);
        return false;
    }
    if (!openVideo(error))
        return false;
    if (settings.soundTrack) {
        soundTrack = std::make_unique<SoundTrack>();
        if (!soundTrack->open(format, SoundTrack::Source{settings.sound, settings.soundFrames, settings.soundStart}, error))
            return false;
    }
    for (const auto& [key, value] : settings.metadata)
        av_dict_set(&format->metadata, key.c_str(), value.c_str(), 0);
    result = avio_open(&format->pb, temporary.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        error = "cannot write " + temporary + ": " + ffmpegErrorText(result);
        return false;
    }
    fileOpen = true;
    // Keys of the file's metadata other than the few MP4 names are written as they are.
    AVDictionary* muxerOptions = nullptr;
    if (!settings.metadata.empty())
        av_dict_set(&muxerOptions, "movflags", "use_metadata_tags", 0);
    result = avformat_write_header(format, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (result < 0) {
        error = "cannot start " + temporary + ": " + ffmpegErrorText(result);
        return false;
    }
    headerWritten = true;
    packet = av_packet_alloc();
    for (int i = 0; i < pictureBuffers; ++i)
        spare.emplace_back(static_cast<std::size_t>(settings.width) * static_cast<std::size_t>(settings.height) * 4);
    thread = std::thread([this] { encodeLoop(); });
    return true;
}

bool VideoEncoder::Work::openVideo(std::string& error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        error = "no H.264 encoder (libx264) in this FFmpeg";
        return false;
    }
    videoCodec = avcodec_alloc_context3(codec);
    videoCodec->width = settings.width;
    videoCodec->height = settings.height;
    videoCodec->pix_fmt = AV_PIX_FMT_YUV420P;
    videoCodec->time_base = AVRational{1, settings.framesPerSecond};
    videoCodec->framerate = AVRational{settings.framesPerSecond, 1};
    videoCodec->gop_size = 2 * settings.framesPerSecond;  // a key picture every two seconds, for seeking
    videoCodec->color_range = AVCOL_RANGE_MPEG;
    videoCodec->colorspace = AVCOL_SPC_BT709;
    videoCodec->color_primaries = AVCOL_PRI_BT709;
    videoCodec->color_trc = AVCOL_TRC_BT709;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        videoCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(videoCodec->priv_data, "preset", speedPreset, 0);
    // Quality 0 is lossless: every picture decodes to the very yuv420p picture that was encoded.
    if (settings.quality == LOSSLESS_QUALITY)
        av_opt_set_int(videoCodec->priv_data, "qp", 0, 0);
    else
        av_opt_set_double(videoCodec->priv_data, "crf", settings.quality, 0);
    int result = avcodec_open2(videoCodec, codec, nullptr);
    if (result < 0) {
        error = "cannot start the H.264 encoder: " + ffmpegErrorText(result);
        return false;
    }
    videoStream = avformat_new_stream(format, nullptr);
    videoStream->time_base = videoCodec->time_base;
    videoStream->avg_frame_rate = videoCodec->framerate;
    avcodec_parameters_from_context(videoStream->codecpar, videoCodec);

    picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = settings.width;
    picture->height = settings.height;
    picture->color_range = AVCOL_RANGE_MPEG;
    picture->colorspace = AVCOL_SPC_BT709;
    av_frame_get_buffer(picture, 0);
    scaler = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGRA, settings.width, settings.height,
                            AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler) {
        error = "no BGRA to yuv420p conversion";
        return false;
    }
    // Full-range BGRA in, limited-range BT.709 out, as the stream is labelled.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return true;
}

void VideoEncoder::Work::release()
{
    if (thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ending = true;
            broken = true;  // nothing more is encoded: the file is abandoned
        }
        changed.notify_all();
        thread.join();
    }
    if (fileOpen) {
        avio_closep(&format->pb);
        fileOpen = false;
        std::remove(temporary.c_str());
    }
    avformat_free_context(format);
    format = nullptr;
    soundTrack.reset();
    avcodec_free_context(&videoCodec);
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&picture);
    av_packet_free(&packet);
}

// ---- The encoding thread ------------------------------------------------------------------------

void VideoEncoder::Work::fail(const std::string& why)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!broken)
        error = why;
    broken = true;
}

void VideoEncoder::Work::encodeLoop()
{
    for (;;) {
        std::vector<std::uint8_t> bgra;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return !queue.empty() || ending; });
            if (queue.empty() || broken)
                return;
            bgra = std::move(queue.front());
            queue.pop_front();
        }
        const bool encoded = encodePicture(bgra);
        {
            std::lock_guard<std::mutex> lock(mutex);
            spare.push_back(std::move(bgra));
            if (encoded)
                ++written;
        }
        changed.notify_all();
    }
}

bool VideoEncoder::Work::encodePicture(const std::vector<std::uint8_t>& bgra)
{
    if (av_frame_make_writable(picture) < 0) {
        fail("out of memory for a picture");
        return false;
    }
    // GL's rows run from the bottom up: start at the last row and step backwards.
    const int stride = settings.width * 4;
    const std::uint8_t* top[1] = {bgra.data() + static_cast<std::size_t>(settings.height - 1) * static_cast<std::size_t>(stride)};
    const int strides[1] = {-stride};
    sws_scale(scaler, top, strides, 0, settings.height, picture->data, picture->linesize);
    picture->pts = written;
    if (!send(videoCodec, videoStream, picture))
        return false;
    return encodeSoundUpTo(soundEndOf(written + 1), false);
}

// Encodes the sound up to `endFrame` (counted from the track's start), the remainder too with
// `last`; nothing in a file of pictures only.
bool VideoEncoder::Work::encodeSoundUpTo(std::int64_t endFrame, bool last)
{
    std::string why;
    if (!soundTrack || soundTrack->encodeUpTo(endFrame, last, why))
        return true;
    fail(why + " (" + temporary + ")");
    return false;
}

// Both streams end together: the sound up to the last picture's end, then both drained.
bool VideoEncoder::Work::endStreams()
{
    return encodeSoundUpTo(soundEndOf(written), true) && send(videoCodec, videoStream, nullptr);
}

// Hands `frame` to the encoder (none drains it) and writes every packet that comes out.
bool VideoEncoder::Work::send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame)
{
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) {
        fail(std::string("encoding failed: ") + ffmpegErrorText(result));
        return false;
    }
    for (;;) {
        result = avcodec_receive_packet(codec, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            fail(std::string("encoding failed: ") + ffmpegErrorText(result));
            return false;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        result = av_interleaved_write_frame(format, packet);
        if (result < 0) {
            fail("cannot write " + temporary + ": " + ffmpegErrorText(result));
            return false;
        }
    }
}

// ---- The public face ----------------------------------------------------------------------------

VideoEncoder::VideoEncoder() : work(std::make_unique<Work>()) {}

VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::checkOutput(const std::string& path, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path output(path);
    fs::path folder = output.parent_path();
    if (folder.empty())
        folder = ".";
    if (output.filename().empty() || fs::is_directory(output, ignored)) {
        error = path + " is a folder, not a file name";
        return false;
    }
    if (!fs::is_directory(folder, ignored)) {
        error = "the folder " + folder.string() + " does not exist";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "the folder " + folder.string() + " cannot be written";
        return false;
    }
    return true;
}

std::string VideoEncoder::temporaryPath(const std::string& path)
{
    // The process in the name: two captures to one output each write a file of their own, and
    // each renames only its own complete file (the last to finish keeps the name).
    return path + "." + std::to_string(getpid()) + ".partial";
}

bool VideoEncoder::open(const std::string& path, const Settings& settings, std::string& error)
{
    if (!work->open(path, settings, error)) {
        work = std::make_unique<Work>();  // releases what was made, the temporary file too
        return false;
    }
    return true;
}

std::vector<std::uint8_t> VideoEncoder::takeBuffer()
{
    std::unique_lock<std::mutex> lock(work->mutex);
    work->changed.wait(lock, [this] { return !work->spare.empty() || work->broken; });
    if (work->spare.empty())  // encoding broke with every buffer queued: a fresh one, to be dropped
        return std::vector<std::uint8_t>(static_cast<std::size_t>(work->settings.width) *
                                         static_cast<std::size_t>(work->settings.height) * 4);
    std::vector<std::uint8_t> buffer = std::move(work->spare.back());
    work->spare.pop_back();
    return buffer;
}

void VideoEncoder::submit(std::vector<std::uint8_t> bgra)
{
    {
        std::lock_guard<std::mutex> lock(work->mutex);
        if (work->broken)
            return;
        work->queue.push_back(std::move(bgra));
    }
    work->changed.notify_all();
}

bool VideoEncoder::failed() const
{
    std::lock_guard<std::mutex> lock(work->mutex);
    return work->broken;
}

bool VideoEncoder::finish(std::string& error)
{
    Work& w = *work;
    if (!w.format) {
        error = "no file was opened";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.ending = true;
    }
    w.changed.notify_all();
    if (w.thread.joinable())
        w.thread.join();

    if (!w.broken)
        w.endStreams();
    if (!w.broken) {
        const int result = av_write_trailer(w.format);
        if (result < 0)
            w.fail("cannot complete " + w.temporary + ": " + ffmpegErrorText(result));
    }
    if (!w.broken) {
        const int result = avio_closep(&w.format->pb);
        w.fileOpen = false;
        if (result < 0)
            w.fail("cannot complete " + w.temporary + ": " + ffmpegErrorText(result));
        else if (std::rename(w.temporary.c_str(), w.path.c_str()) != 0)
            w.fail("cannot rename " + w.temporary + " to " + w.path);
        if (w.broken)
            std::remove(w.temporary.c_str());
    }
    if (w.broken) {
        error = w.error;
        w.release();
        return false;
    }
    w.release();
    return true;
}

std::int64_t VideoEncoder::picturesWritten() const
{
    std::lock_guard<std::mutex> lock(work->mutex);
    return work->written;
}

}  // namespace platform
}  // namespace tavoFramework
