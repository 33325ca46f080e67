// The sound track of a video file: the song's 16-bit stereo frames, 3 dB down, encoded as AAC into
// a stream of an MP4 file being written. Used by the capture's encoder and by the join of
// segments, so that both encode the same sound into the same packets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace tavoFramework {
namespace platform {

class SoundTrack {
public:
    // Interleaved stereo 16-bit frames at sound::SAMPLE_RATE, borrowed; the track's frame i is
    // the song's frame `start` + i, silence outside the samples (and throughout without any).
    struct Source {
        const std::int16_t* samples = nullptr;
        std::int64_t frames = 0;
        std::int64_t start = 0;
    };

    SoundTrack() = default;
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    // Sets up the AAC encoder and adds its stream to `format` (before its header is written).
    // False with `error` set.
    bool open(AVFormatContext* format, const Source& source, std::string& error);

    // Encodes whole encoder frames of sound up to the track's frame `endFrame`; with `last`, the
    // remainder too as a shorter final frame, and then drains the encoder. Packets go to the file
    // through av_interleaved_write_frame. False with `error` set.
    bool encodeUpTo(std::int64_t endFrame, bool last, std::string& error);

    // Track frames handed to the encoder so far.
    std::int64_t encoded() const { return soundEncoded; }

private:
    bool send(const AVFrame* frame, std::string& error);

    Source source;
    AVFormatContext* format = nullptr;  // borrowed
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::int64_t soundEncoded = 0;
    std::vector<std::int16_t> chunk;
};

// The sound frame at which picture `picture` of a video at `framesPerSecond` starts, rounded to the
// nearest: the capture and the join cut the song at the same frames, so they encode the same packets.
std::int64_t soundFrameAtPicture(std::int64_t picture, int framesPerSecond);

// FFmpeg's text for an error code.
std::string ffmpegErrorText(int code);

}  // namespace platform
}  // namespace tavoFramework
