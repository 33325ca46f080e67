// The AAC sound track: libswresample turns the 16-bit stereo sound into the AAC encoder's planar
// floats, scaled 3 dB down, and the packets are interleaved into the file by libavformat.
#include "platform/video/SoundTrack.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "platform/audio/Sound.h"

namespace tavoFramework {
namespace platform {

namespace {

constexpr std::int64_t soundBitRate = 192000;
// The sound is encoded 3 dB below the song's level. AAC's quantisation rings around sudden loud
// sounds (a clip that starts in the middle of the song starts with one), and the decoded waveform
// then overshoots the original by up to about 2 dB: a song mastered to peak at -1.1 dBFS came back
// at +0.95 dBFS, clipped by every player that decodes to 16 bits. 3 dB keeps every decoded sample
// below full scale with room to spare; a 3 dB softer video is hardly heard as such.
constexpr float soundGain = 0.70794578f;  // 10^(-3/20)

}  // namespace

std::int64_t soundFrameAtPicture(std::int64_t picture, int framesPerSecond)
{
    return (picture * sound::SAMPLE_RATE + framesPerSecond / 2) / framesPerSecond;
}

std::string ffmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

SoundTrack::~SoundTrack()
{
    avcodec_free_context(&codec);
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
}

bool SoundTrack::open(AVFormatContext* output, const Source& wanted, std::string& error)
{
    format = output;
    source = wanted;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!encoder) {
        error = "no AAC encoder in this FFmpeg";
        return false;
    }
    codec = avcodec_alloc_context3(encoder);
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = sound::SAMPLE_RATE;
    av_channel_layout_default(&codec->ch_layout, 2);
    codec->bit_rate = soundBitRate;
    codec->time_base = AVRational{1, sound::SAMPLE_RATE};
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(codec, encoder, nullptr);
    if (result < 0) {
        error = "cannot start the AAC encoder: " + ffmpegErrorText(result);
        return false;
    }
    stream = avformat_new_stream(format, nullptr);
    stream->time_base = codec->time_base;
    avcodec_parameters_from_context(stream->codecpar, codec);

    frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = sound::SAMPLE_RATE;
    av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
    frame->nb_samples = codec->frame_size;
    av_frame_get_buffer(frame, 0);

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    result = swr_alloc_set_opts2(&resampler, &codec->ch_layout, AV_SAMPLE_FMT_FLTP, sound::SAMPLE_RATE, &stereo,
                                 AV_SAMPLE_FMT_S16, sound::SAMPLE_RATE, 0, nullptr);
    if (result < 0 || swr_init(resampler) < 0) {
        error = "no 16-bit to AAC sample conversion";
        return false;
    }
    packet = av_packet_alloc();
    chunk.resize(static_cast<std::size_t>(2 * codec->frame_size));
    return true;
}

bool SoundTrack::encodeUpTo(std::int64_t endFrame, bool last, std::string& error)
{
    const std::int64_t frameSize = codec->frame_size;
    while (soundEncoded < endFrame) {
        const std::int64_t count = std::min(frameSize, endFrame - soundEncoded);
        if (count < frameSize && !last)
            break;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t at = source.start + soundEncoded + i;
            const bool inside = source.samples && at >= 0 && at < source.frames;
            chunk[static_cast<std::size_t>(2 * i)] = inside ? source.samples[2 * at] : 0;
            chunk[static_cast<std::size_t>(2 * i + 1)] = inside ? source.samples[2 * at + 1] : 0;
        }
        if (av_frame_make_writable(frame) < 0) {
            error = "out of memory for sound";
            return false;
        }
        const std::uint8_t* input[1] = {reinterpret_cast<const std::uint8_t*>(chunk.data())};
        frame->nb_samples = static_cast<int>(count);
        if (swr_convert(resampler, frame->data, static_cast<int>(count), input, static_cast<int>(count)) !=
            static_cast<int>(count)) {
            error = "sound conversion failed";
            return false;
        }
        for (int channel = 0; channel < 2; ++channel) {
            float* samples = reinterpret_cast<float*>(frame->data[channel]);
            for (std::int64_t i = 0; i < count; ++i)
                samples[i] *= soundGain;
        }
        frame->pts = soundEncoded;
        if (!send(frame, error))
            return false;
        soundEncoded += count;
    }
    return !last || send(nullptr, error);
}

// Hands `sound` to the encoder (none drains it) and writes every packet that comes out.
bool SoundTrack::send(const AVFrame* sound, std::string& error)
{
    int result = avcodec_send_frame(codec, sound);
    if (result < 0) {
        error = "encoding failed: " + ffmpegErrorText(result);
        return false;
    }
    for (;;) {
        result = avcodec_receive_packet(codec, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            error = "encoding failed: " + ffmpegErrorText(result);
            return false;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        result = av_interleaved_write_frame(format, packet);
        if (result < 0) {
            error = "cannot write the file: " + ffmpegErrorText(result);
            return false;
        }
    }
}

}  // namespace platform
}  // namespace tavoFramework
