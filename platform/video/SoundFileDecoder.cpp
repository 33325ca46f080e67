// Demuxer, decoder and resampler in one pass over the file: each decoded frame is converted to
// planar stereo floats at the target rate as it comes, and the resampler's delay is drained at the
// end so that no sound is lost.
#include "platform/video/SoundFileDecoder.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

namespace tavoFramework {
namespace platform {

namespace {

// Turns an FFmpeg error code into text; the buffer is FFmpeg's maximum size and starts zeroed.
std::string ffmpegMessage(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Deleters for the unique_ptr members below: each hands the pointer's address to the matching
// FFmpeg free function, and unique_ptr calls them only for non-null pointers.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ResamplerCloser {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// One decode of one file, appending to the caller's two vectors; its members free every FFmpeg
// context when it goes out of scope, on success and failure alike.
class Decoding {
public:
    // `left` and `right` are held by reference, so they must outlive the object.
    Decoding(int sampleRate, std::vector<float>& left, std::vector<float>& right)
        : sampleRate(sampleRate), left(left), right(right)
    {
    }

    bool run(const std::string& path, std::string& error)
    {
        // `format` takes the context only after a successful open, so a failed open leaves nothing
        // for FormatCloser to free.
        AVFormatContext* opened = nullptr;
        int result = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
        if (result < 0)
            return fail(error, "cannot be opened (" + ffmpegMessage(result) + ")");
        format.reset(opened);
        // Fills in the streams' codec parameters, which choosing a stream and setting up its
        // decoder need.
        if ((result = avformat_find_stream_info(format.get(), nullptr)) < 0)
            return fail(error, "cannot be read (" + ffmpegMessage(result) + ")");
        const AVCodec* codec = nullptr;
        // `stream` keeps the chosen index so that packets of every other stream are skipped below.
        const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0 || !codec)
            return fail(error, "holds no sound that can be decoded");
        decoder.reset(avcodec_alloc_context3(codec));
        if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0 ||
            (result = avcodec_open2(decoder.get(), codec, nullptr)) < 0)
            return fail(error, "holds sound its decoder cannot open (" + ffmpegMessage(result) + ")");

        packet.reset(av_packet_alloc());
        frame.reset(av_frame_alloc());
        // The one packet is reused: it is unreferenced after each read, whichever stream it
        // belongs to.
        while ((result = av_read_frame(format.get(), packet.get())) >= 0) {
            if (packet->stream_index == stream && !send(packet.get(), error))
                return false;
            av_packet_unref(packet.get());
        }
        // Reading normally ends with AVERROR_EOF; any other negative code is a read error.
        if (result != AVERROR_EOF)
            return fail(error, "cannot be read to its end (" + ffmpegMessage(result) + ")");
        // A null packet puts the decoder into draining, giving back the frames it still holds.
        if (!send(nullptr, error))
            return false;
        // No resampler means no frame was ever decoded: nothing to drain, and success with empty
        // channels.
        if (resampler && !convert(nullptr, 0, error))
            return false;
        return true;
    }

private:
    // Clears both channels so that every failure leaves them empty, and returns false so that
    // callers can return its result directly.
    bool fail(std::string& error, const std::string& what)
    {
        error = what;
        left.clear();
        right.clear();
        return false;
    }

    // Hands a packet (none: the end) to the decoder and converts every frame it gives back.
    bool send(const AVPacket* input, std::string& error)
    {
        // EAGAIN from sending is not an error here; the frames waiting in the decoder are read
        // below.
        int result = avcodec_send_packet(decoder.get(), input);
        if (result < 0 && result != AVERROR(EAGAIN))
            return fail(error, "holds sound that cannot be decoded (" + ffmpegMessage(result) + ")");
        // The loop stops on EAGAIN (more input needed) or AVERROR_EOF (the drain is done); any
        // other negative code is a decode error.
        while ((result = avcodec_receive_frame(decoder.get(), frame.get())) >= 0) {
            // The resampler is made from the first frame, whose format, rate and layout only
            // become known then; later frames go through those same settings.
            if (!resampler && !startResampler(error))
                return false;
            if (!convert(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples, error))
                return false;
        }
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
            return fail(error, "holds sound that cannot be decoded (" + ffmpegMessage(result) + ")");
        return true;
    }

    bool startResampler(std::string& error)
    {
        // An unspecified order or no channel count falls back to the default layout for that
        // count, or for 2 channels when the count is unknown.
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout source;
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&source, frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : 2);
        else if (av_channel_layout_copy(&source, &frame->ch_layout) < 0)
            return fail(error, "has a channel layout that cannot be read");
        SwrContext* made = nullptr;
        const int result = swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_FLTP, sampleRate, &source,
                                               static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&source);
        // Kept even when the allocation call failed, so that whatever was made is still freed.
        resampler.reset(made);
        if (result < 0 || swr_init(resampler.get()) < 0)
            return fail(error, "holds sound that cannot be resampled to " + std::to_string(sampleRate) + " Hz");
        return true;
    }

    // Converts `count` frames of `input` (none: drains the resampler) onto the end of the channels.
    bool convert(const std::uint8_t** input, int count, std::string& error)
    {
        for (;;) {
            // An upper bound for this call's output, buffered delay included, plus 32 to spare;
            // for example, 1152 frames from 44100 Hz to 48000 Hz need about 1254.
            const int room = swr_get_out_samples(resampler.get(), count) + 32;
            const std::size_t at = left.size();
            left.resize(at + static_cast<std::size_t>(room));
            right.resize(at + static_cast<std::size_t>(room));
            // Planar float output: one pointer per channel at the old end `at`.
            std::uint8_t* output[2] = {reinterpret_cast<std::uint8_t*>(left.data() + at),
                                       reinterpret_cast<std::uint8_t*>(right.data() + at)};
            const int made = swr_convert(resampler.get(), output, room, input, count);
            if (made < 0)
                return fail(error, "holds sound that cannot be resampled (" + ffmpegMessage(made) + ")");
            // The channels are trimmed back to the `made` frames actually written, which never
            // exceed `room`.
            left.resize(at + static_cast<std::size_t>(made));
            right.resize(at + static_cast<std::size_t>(made));
            // A drain gives its rest over several calls; input is consumed in one.
            if (input || made == 0)
                return true;
        }
    }

    int sampleRate;
    std::vector<float>& left;
    std::vector<float>& right;
    // Members are destroyed in reverse order, so the frame, packet, resampler and decoder are
    // freed before the format context.
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecCloser> decoder;
    std::unique_ptr<SwrContext, ResamplerCloser> resampler;
    std::unique_ptr<AVPacket, PacketCloser> packet;
    std::unique_ptr<AVFrame, FrameCloser> frame;
};

}  // namespace

bool decodeSoundFile(const std::string& path, int sampleRate, std::vector<float>& left, std::vector<float>& right,
                     std::string& error)
{
    // Cleared first, so that old samples never stay in front of the new ones.
    left.clear();
    right.clear();
    // FFmpeg's own notes (damaged frames it skips, timestamps it cannot fix) would interleave
    // with the caller's messages; what fails comes back in `error`.
    av_log_set_level(AV_LOG_ERROR);
    // The temporary Decoding is destroyed at the end of this statement, releasing every context
    // before the result is returned.
    if (!Decoding(sampleRate, left, right).run(path, error))
        return false;
    return true;
}

}  // namespace platform
}  // namespace tavoFramework
