// Reads the sound of a music file in any format FFmpeg's libraries decode (MP3, WAV, FLAC, Ogg
// Vorbis, ...) as stereo float samples at one rate: the way a song of the user's own comes in.
#pragma once

#include <string>
#include <vector>

namespace tavoFramework {
namespace platform {

// Decodes the first sound stream of the file at `path` whole, resampled to `sampleRate` frames a
// second, mono spread to both channels and more channels mixed down to two. Samples are floats,
// full scale 1. False with `error` set (saying what failed, in FFmpeg's words where it has some)
// when the file cannot be opened, holds no sound stream, or cannot be decoded; `left` and `right`
// are then empty. FFmpeg's log is set to errors only.
bool decodeSoundFile(const std::string& path, int sampleRate, std::vector<float>& left, std::vector<float>& right,
                     std::string& error);

}  // namespace platform
}  // namespace tavoFramework
