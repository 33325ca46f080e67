// The join on libavformat: each part's H.264 packets are read, their times moved by the part's
// place on the grid and written into the new file as they are; the AAC track is encoded beside
// them, interleaved as the encoder interleaves it.
#include "platform/video/VideoJoin.h"

#include <cstdio>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "platform/QuitSignals.h"
#include "platform/video/VideoEncoder.h"

namespace tavoFramework {
namespace platform {

namespace {

// Deleter for an opened input. avformat_close_input needs the address of a pointer, so the copy
// held by the deleter is passed. Every early return then closes the file.
struct InputCloser {
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

// Deleter for the packet. av_packet_free also drops any data the packet still references.
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// Opens `path` and finds its picture stream. Null with `error` set.
Input openInput(const std::string& path, int& videoIndex, std::string& error)
{
    // This sets libav's log level for the whole process. Failures reach the caller only through
    // the `error` text built below.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* opened = nullptr;
    int result = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        error = path + " is not a video file the capture wrote (" + ffmpegErrorText(result) + ")";
        return nullptr;
    }
    // Ownership passes to Input before the next failure can occur, so that return also closes the
    // file.
    Input input(opened);
    result = avformat_find_stream_info(input.get(), nullptr);
    // A negative result from avformat_find_stream_info is carried into videoIndex, so one check
    // covers both failures. av_find_best_stream also returns a negative code when no picture
    // stream exists.
    videoIndex = result < 0 ? result : av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) {
        error = path + " is damaged or holds no pictures";
        return nullptr;
    }
    return input;
}

}  // namespace

bool readVideoFile(const std::string& path, VideoFileFacts& facts, std::string& error)
{
    // Resetting here keeps values from a previous call out of a failed read.
    facts = VideoFileFacts();
    int videoIndex = -1;
    Input input = openInput(path, videoIndex, error);
    if (!input)
        return false;
    const AVDictionaryEntry* tag = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so this walks all the
    // container's tags.
    while ((tag = av_dict_get(input->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)))
        facts.metadata[tag->key] = tag->value;
    const AVStream* stream = input->streams[videoIndex];
    const AVCodecParameters* codec = stream->codecpar;
    facts.width = codec->width;
    facts.height = codec->height;
    facts.h264 = codec->codec_id == AV_CODEC_ID_H264;
    if (codec->extradata && codec->extradata_size > 0)
        facts.codecSetup.assign(reinterpret_cast<const char*>(codec->extradata), static_cast<std::size_t>(codec->extradata_size));
    const AVRational rate = stream->avg_frame_rate;
    // Only whole rates are kept. For example, 60/1 gives 60, while 30000/1001 leaves 0.
    if (rate.den > 0 && rate.num % rate.den == 0)
        facts.framesPerSecond = rate.num / rate.den;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        facts.sound = facts.sound || input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;

    // Every packet is read: a file cut short or damaged in its index fails here, not halfway
    // through a join.
    Packet packet(av_packet_alloc());
    for (;;) {
        const int result = av_read_frame(input.get(), packet.get());
        if (result == AVERROR_EOF)
            break;
        if (result < 0) {
            error = path + " is damaged (" + ffmpegErrorText(result) + ")";
            return false;
        }
        if (packet->stream_index == videoIndex) {
            // An error on the I/O context while a picture packet arrives means its data may be
            // incomplete, even though the read reported success.
            if (packet->size <= 0 || (input->pb && input->pb->error)) {
                error = path + " is damaged (an empty or unreadable picture)";
                return false;
            }
            ++facts.pictures;
        }
        av_packet_unref(packet.get());
    }
    // A read error near the end can surface as AVERROR_EOF, so the I/O context's own error is
    // checked afterwards.
    if (input->pb && input->pb->error < 0) {
        error = path + " is damaged (" + ffmpegErrorText(input->pb->error) + ")";
        return false;
    }
    return true;
}

namespace {

// The output file being written, removed unless completed.
struct Output {
    // This runs on every return from joinVideoFiles, so each failure path closes and then removes
    // the temporary file. After success, avio_closep has already nulled pb, and `completed` keeps
    // the renamed file.
    ~Output()
    {
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
        if (!temporary.empty() && !completed)
            std::remove(temporary.c_str());
    }

    std::string temporary;
    AVFormatContext* format = nullptr;
    bool completed = false;
};

}  // namespace

bool joinVideoFiles(const std::string& outputPath, const std::vector<std::string>& parts, int framesPerSecond,
                    const SoundTrack::Source& sound, std::int64_t& pictures, std::string& error)
{
    pictures = 0;
    if (parts.empty()) {
        error = "nothing to join";
        return false;
    }
    // The grid has one tick per picture, so framesPerSecond must be above 0.
    const AVRational grid{1, framesPerSecond};
    Output output;
    output.temporary = VideoEncoder::temporaryPath(outputPath);
    // The format is named as MP4 because the temporary name's ending would not select it.
    int result = avformat_alloc_output_context2(&output.format, nullptr, "mp4", output.temporary.c_str());
    if (result < 0 || !output.format) {
        error = "no MP4 writer: " + ffmpegErrorText(result);
        return false;
    }
    AVFormatContext* format = output.format;

    int videoIndex = -1;
    // The first part's picture parameters, including its codec extra data, become the output
    // stream's. This same input is then read as part 0 in the loop below.
    Input input = openInput(parts.front(), videoIndex, error);
    if (!input)
        return false;
    AVStream* video = avformat_new_stream(format, nullptr);
    avcodec_parameters_copy(video->codecpar, input->streams[videoIndex]->codecpar);
    // A tag of 0 lets the MP4 writer choose its own tag for H.264 instead of keeping the input's.
    video->codecpar->codec_tag = 0;
    // This time base is only a request; avformat_write_header may replace it. That is why packets
    // are rescaled to video->time_base after being placed on the grid.
    video->time_base = grid;
    video->avg_frame_rate = AVRational{framesPerSecond, 1};
    SoundTrack soundTrack;
    // The sound stream must exist before the header is written.
    if (!soundTrack.open(format, sound, error))
        return false;
    result = avio_open(&format->pb, output.temporary.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        error = "cannot write " + output.temporary + ": " + ffmpegErrorText(result);
        return false;
    }
    result = avformat_write_header(format, nullptr);
    if (result < 0) {
        error = "cannot start " + output.temporary + ": " + ffmpegErrorText(result);
        return false;
    }

    // Picture k of the whole is accompanied by the sound up to the end of its frame, as the
    // encoder does it: the same frames reach the AAC encoder in the same pieces.
    Packet packet(av_packet_alloc());
    std::int64_t offset = 0;  // pictures of the parts before, on the grid
    for (std::size_t part = 0; part < parts.size(); ++part) {
        // Assigning the next part closes the previous part's input.
        if (part > 0 && !(input = openInput(parts[part], videoIndex, error)))
            return false;
        const AVRational base = input->streams[videoIndex]->time_base;
        std::int64_t count = 0;
        for (;;) {
            if (quitRequested()) {
                error = "stopped";
                return false;
            }
            result = av_read_frame(input.get(), packet.get());
            if (result == AVERROR_EOF)
                break;
            if (result < 0) {
                error = parts[part] + " is damaged (" + ffmpegErrorText(result) + ")";
                return false;
            }
            if (packet->stream_index != videoIndex) {
                av_packet_unref(packet.get());
                continue;
            }
            // Example: at 30 fps with a part time base of 1/15360, a pts of 1024 becomes 2 on the
            // grid. If the parts before held 90 pictures, the offset moves it to 92.
            av_packet_rescale_ts(packet.get(), base, grid);
            packet->pts += offset;
            packet->dts += offset;
            av_packet_rescale_ts(packet.get(), grid, video->time_base);
            packet->stream_index = video->index;
            // The byte position refers to the input file, so it is cleared for the output.
            packet->pos = -1;
            // The writer takes the packet's data and leaves the packet blank, so it needs no unref
            // before the next read.
            result = av_interleaved_write_frame(format, packet.get());
            if (result < 0) {
                error = "cannot write " + output.temporary + ": " + ffmpegErrorText(result);
                return false;
            }
            ++count;
            // Sound is encoded up to the end of picture offset + count of the whole, matching the
            // encoder's pieces. Example: the first picture of a part after 90 pictures takes sound
            // up to the frame at picture 91.
            if (!soundTrack.encodeUpTo(soundFrameAtPicture(offset + count, framesPerSecond), false, error))
                return false;
        }
        offset += count;
    }
    // The final call flushes the AAC encoder, so the sound ends exactly where the last picture
    // does.
    if (!soundTrack.encodeUpTo(soundFrameAtPicture(offset, framesPerSecond), true, error))
        return false;
    // The trailer writes the MP4 index. The file must be closed before it is renamed.
    result = av_write_trailer(format);
    if (result >= 0)
        result = avio_closep(&format->pb);
    if (result < 0) {
        error = "cannot complete " + output.temporary + ": " + ffmpegErrorText(result);
        return false;
    }
    // On failure, `completed` stays false, so Output's destructor removes the temporary file.
    if (std::rename(output.temporary.c_str(), outputPath.c_str()) != 0) {
        error = "cannot rename " + output.temporary + " to " + outputPath;
        return false;
    }
    output.completed = true;
    // `pictures` stays 0 on every failure. On success it is the total of all parts' picture
    // packets.
    pictures = offset;
    return true;
}

}  // namespace platform
}  // namespace tavoFramework
