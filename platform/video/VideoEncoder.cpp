// The video file writer on FFmpeg's libraries: libswscale turns the BGRA pictures into yuv420p
// (BT.709, limited range), libx264 encodes them, libswresample turns the 16-bit stereo sound into
// the AAC encoder's planar floats, and libavformat interleaves both into the MP4 file.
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
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/audio/Sound.h"

namespace tavoFramework {
namespace platform {

namespace {

constexpr int pictureBuffers = 3;        // one being filled, one queued, one being encoded
constexpr std::int64_t soundBitRate = 192000;
// The sound is encoded 3 dB below the song's level. AAC's quantisation rings around sudden loud
// sounds (a clip that starts in the middle of the song starts with one), and the decoded waveform
// then overshoots the original by up to about 2 dB: a song mastered to peak at -1.1 dBFS came back
// at +0.95 dBFS, clipped by every player that decodes to 16 bits. 3 dB keeps every decoded sample
// below full scale with room to spare; a 3 dB softer video is hardly heard as such.
constexpr float soundGain = 0.70794578f;  // 10^(-3/20)
constexpr const char* speedPreset = "veryfast";

std::string ffmpegError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

struct VideoEncoder::Work {
    ~Work() { release(); }

    bool open(const std::string& path, const Settings& settings, std::string& error);
    bool openVideo(std::string& error);
    bool openSound(std::string& error);
    void release();

    // On the encoding thread.
    void encodeLoop();
    bool encodePicture(const std::vector<std::uint8_t>& bgra);
    bool encodeSoundUpTo(std::int64_t endFrame, bool last);
    bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
    void fail(const std::string& why);

    // The sound frame (from the start of the track) up to which pictures 0 .. count-1 reach.
    std::int64_t soundEndOf(std::int64_t count) const
    {
        return (count * sound::SAMPLE_RATE + settings.framesPerSecond / 2) / settings.framesPerSecond;
    }

    Settings settings;
    std::string path, temporary;
    AVFormatContext* format = nullptr;
    AVCodecContext* videoCodec = nullptr;
    AVCodecContext* soundCodec = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    bool fileOpen = false;
    std::int64_t soundEncoded = 0;  // sound frames handed to the encoder
    std::vector<std::int16_t> soundChunk;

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
        error = "no MP4 writer: " + ffmpegError(result);
        return false;
    }
    if (!openVideo(error) || !openSound(error))
        return false;
    result = avio_open(&format->pb, temporary.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        error = "cannot write " + temporary + ": " + ffmpegError(result);
        return false;
    }
    fileOpen = true;
    result = avformat_write_header(format, nullptr);
    if (result < 0) {
        error = "cannot start " + temporary + ": " + ffmpegError(result);
        return false;
    }
    headerWritten = true;
    packet = av_packet_alloc();
    soundChunk.resize(static_cast<std::size_t>(2 * soundCodec->frame_size));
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
    av_opt_set_double(videoCodec->priv_data, "crf", settings.quality, 0);
    int result = avcodec_open2(videoCodec, codec, nullptr);
    if (result < 0) {
        error = "cannot start the H.264 encoder: " + ffmpegError(result);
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

bool VideoEncoder::Work::openSound(std::string& error)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        error = "no AAC encoder in this FFmpeg";
        return false;
    }
    soundCodec = avcodec_alloc_context3(codec);
    soundCodec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    soundCodec->sample_rate = sound::SAMPLE_RATE;
    av_channel_layout_default(&soundCodec->ch_layout, 2);
    soundCodec->bit_rate = soundBitRate;
    soundCodec->time_base = AVRational{1, sound::SAMPLE_RATE};
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        soundCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(soundCodec, codec, nullptr);
    if (result < 0) {
        error = "cannot start the AAC encoder: " + ffmpegError(result);
        return false;
    }
    soundStream = avformat_new_stream(format, nullptr);
    soundStream->time_base = soundCodec->time_base;
    avcodec_parameters_from_context(soundStream->codecpar, soundCodec);

    soundFrame = av_frame_alloc();
    soundFrame->format = AV_SAMPLE_FMT_FLTP;
    soundFrame->sample_rate = sound::SAMPLE_RATE;
    av_channel_layout_copy(&soundFrame->ch_layout, &soundCodec->ch_layout);
    soundFrame->nb_samples = soundCodec->frame_size;
    av_frame_get_buffer(soundFrame, 0);

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    result = swr_alloc_set_opts2(&resampler, &soundCodec->ch_layout, AV_SAMPLE_FMT_FLTP, sound::SAMPLE_RATE, &stereo,
                                 AV_SAMPLE_FMT_S16, sound::SAMPLE_RATE, 0, nullptr);
    if (result < 0 || swr_init(resampler) < 0) {
        error = "no 16-bit to AAC sample conversion";
        return false;
    }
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
    avcodec_free_context(&videoCodec);
    avcodec_free_context(&soundCodec);
    sws_freeContext(scaler);
    scaler = nullptr;
    swr_free(&resampler);
    av_frame_free(&picture);
    av_frame_free(&soundFrame);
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

// Encodes whole encoder frames of sound up to `endFrame` (counted from the track's start); with
// `last`, the remainder too, as a shorter final frame.
bool VideoEncoder::Work::encodeSoundUpTo(std::int64_t endFrame, bool last)
{
    const std::int64_t frameSize = soundCodec->frame_size;
    while (soundEncoded < endFrame) {
        const std::int64_t count = std::min(frameSize, endFrame - soundEncoded);
        if (count < frameSize && !last)
            break;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t source = settings.soundStart + soundEncoded + i;
            const bool inside = settings.sound && source >= 0 && source < settings.soundFrames;
            soundChunk[static_cast<std::size_t>(2 * i)] = inside ? settings.sound[2 * source] : 0;
            soundChunk[static_cast<std::size_t>(2 * i + 1)] = inside ? settings.sound[2 * source + 1] : 0;
        }
        if (av_frame_make_writable(soundFrame) < 0) {
            fail("out of memory for sound");
            return false;
        }
        const std::uint8_t* input[1] = {reinterpret_cast<const std::uint8_t*>(soundChunk.data())};
        soundFrame->nb_samples = static_cast<int>(count);
        if (swr_convert(resampler, soundFrame->data, static_cast<int>(count), input, static_cast<int>(count)) !=
            static_cast<int>(count)) {
            fail("sound conversion failed");
            return false;
        }
        for (int channel = 0; channel < 2; ++channel) {
            float* samples = reinterpret_cast<float*>(soundFrame->data[channel]);
            for (std::int64_t i = 0; i < count; ++i)
                samples[i] *= soundGain;
        }
        soundFrame->pts = soundEncoded;
        if (!send(soundCodec, soundStream, soundFrame))
            return false;
        soundEncoded += count;
    }
    return true;
}

// Hands `frame` to the encoder (none drains it) and writes every packet that comes out.
bool VideoEncoder::Work::send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame)
{
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) {
        fail(std::string("encoding failed: ") + ffmpegError(result));
        return false;
    }
    for (;;) {
        result = avcodec_receive_packet(codec, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            fail(std::string("encoding failed: ") + ffmpegError(result));
            return false;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        result = av_interleaved_write_frame(format, packet);
        if (result < 0) {
            fail("cannot write " + temporary + ": " + ffmpegError(result));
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

    // Both streams end together: the sound up to the last picture's end, then both drained.
    if (!w.broken && w.encodeSoundUpTo(w.soundEndOf(w.written), true) && w.send(w.videoCodec, w.videoStream, nullptr))
        w.send(w.soundCodec, w.soundStream, nullptr);
    if (!w.broken) {
        const int result = av_write_trailer(w.format);
        if (result < 0)
            w.fail("cannot complete " + w.temporary + ": " + ffmpegError(result));
    }
    if (!w.broken) {
        const int result = avio_closep(&w.format->pb);
        w.fileOpen = false;
        if (result < 0)
            w.fail("cannot complete " + w.temporary + ": " + ffmpegError(result));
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
