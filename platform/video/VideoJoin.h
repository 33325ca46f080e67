// Reading back video files that the encoder wrote (platform/video/VideoEncoder.h), and joining
// files of pictures only into one: their H.264 packets are copied one after the other onto one
// timeline, without encoding them again, and one sound track is encoded over the whole.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/video/SoundTrack.h"

namespace tavoFramework {
namespace platform {

// What a video file holds, as far as a join needs to know.
struct VideoFileFacts {
    std::map<std::string, std::string> metadata;  // the file's own tags
    int width = 0, height = 0;
    int framesPerSecond = 0;       // 0 unless the pictures come at a whole rate
    std::int64_t pictures = 0;     // packets of the picture stream, each read in full
    bool h264 = false;
    bool sound = false;            // it has a sound stream
    std::string codecSetup;        // the H.264 stream's parameter sets (the codec's extra data)
};

// Opens `path` and reads every packet of its picture stream (a cut or damaged file fails here).
// False with `error` set to one line naming the file.
bool readVideoFile(const std::string& path, VideoFileFacts& facts, std::string& error);

// Writes `output` (under VideoEncoder::temporaryPath, renamed once complete) from the picture
// streams of `parts` in that order, each one's pictures following the last one's on the grid of
// `framesPerSecond`, with `sound` encoded as the capture's encoder encodes it over as many
// pictures. The parts must share size, rate and encoder set-up (checked before). False with
// `error` set and nothing left on disk; `pictures` is the count written. Stops, as a failure,
// once platform::quitRequested() turns true.
bool joinVideoFiles(const std::string& output, const std::vector<std::string>& parts, int framesPerSecond,
                    const SoundTrack::Source& sound, std::int64_t& pictures, std::string& error);

}  // namespace platform
}  // namespace tavoFramework
