// MP3 decoding with libmpg123 into 16-bit stereo frames at the sound module's rate: a reader that
// decodes from any frame of a file held in memory, and whole-file decoding on top of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Sound.h"

struct mpg123_handle_struct;  // the decoder library's handle

namespace tavoFramework {
namespace sound {

// Longest stream decoded, in frames: an hour, 635 MB of frames. Longer files are refused.
constexpr std::int64_t MAX_STREAM_FRAMES = 60LL * 60 * SAMPLE_RATE;

// Largest MP3 file read, in bytes: an hour at 320 kbit/s is 144 MB.
constexpr std::int64_t MAX_MP3_FILE_BYTES = 256LL * 1024 * 1024;

// Reads the MP3 file held in `file` from any frame on. Encoder delay and padding are left out, so
// frame n is sample n of the sound that was encoded; mono files come out on both sides, other rates
// are resampled to SAMPLE_RATE. A read from a frame other than where the last one ended seeks: the
// decoder starts a few MP3 frames before the target, so the sound handed out is exactly what a
// decode from the start hands out there (a mono file's may differ by one in a few samples). One reader serves one thread at a time.
class Mp3Reader {
public:
    // `file` is borrowed: it must stay unchanged for the life of the reader. With `seeks`, the
    // frames' headers are all read once here, for the exact length and the seek index (for most
    // files a few milliseconds, but some damaged files take the decoder seconds); without, the
    // reader is for reading from the start on, and the length is the headers' estimate.
    explicit Mp3Reader(const std::vector<unsigned char>& file, bool seeks = true);
    ~Mp3Reader();
    Mp3Reader(const Mp3Reader&) = delete;
    Mp3Reader& operator=(const Mp3Reader&) = delete;

    // Why the file cannot be opened, or why the last read that met a fault ended early; empty
    // while all is well. A later read (from anywhere) tries again.
    const std::string& problem() const { return why; }

    // Frames in the file as its headers count them; 0 when it could not be opened.
    std::int64_t length() const { return frames; }

    // Writes the frames from `first` on (at most `count`) to `out` and returns how many were
    // written: fewer at the end of the sound, or where the file is damaged (problem() says why).
    std::int64_t read(std::int64_t first, std::int16_t* out, std::int64_t count);

private:
    bool moveTo(std::int64_t first);  // the decoder hands out frame `first` next; false when it cannot

    struct Source;  // the file as the decoder reads it
    std::unique_ptr<Source> source;
    ::mpg123_handle_struct* handle = nullptr;
    std::int64_t frames = 0;
    bool opened = false;
    std::int64_t next = 0;  // frame the decoder hands out next (-1: unknown)
    std::string why;
};

// Reads the file at `path` (a path that opens here) into `bytes`. False, with `problem` saying why,
// for a file that cannot be read or is larger than MAX_MP3_FILE_BYTES.
bool readMp3File(const std::string& path, std::vector<unsigned char>& bytes, std::string& problem);

// Decodes every frame of `file` from the start, handing them to `take` in pieces of interleaved
// frames as they come; returns the number of frames decoded. `problem` tells why nothing was
// decoded (then the result is 0, though `take` may have had pieces), or why the sound ends early;
// it is empty when all went well. Longer than MAX_STREAM_FRAMES counts as nothing decoded.
std::int64_t decodeMp3Frames(const std::vector<unsigned char>& file,
                             const std::function<void(const std::int16_t* frames, std::int64_t count)>& take,
                             std::string& problem);

// What one decode of a whole MP3 file found, for playing it.
struct Mp3Survey {
    std::int64_t frames = 0;  // frames decoded (0: nothing playable)
    std::string problem;      // as decodeMp3Frames says
    // The file can be played by decoding it as it plays: the decode went well, gave exactly the
    // frames its headers count, and reads from frames spread over it (after seeks backwards and
    // forwards) hand out what the decode had there. Otherwise (a damaged or oddly made file, whose
    // index does not lead where its sound is) it is played from its whole decode. For a file an
    // encoder made, every seek then lands on the decode's sound; a damaged file that passes may
    // still sound different after some seeks, or fall silent until the next seek.
    bool decodesAsItPlays = false;
    std::unique_ptr<Mp3Reader> reader;  // the reader that checked the reads, ready for seeking
};

// Decodes `file` whole once, handing the frames to `take` as decodeMp3Frames does, and tells how
// it can be played. `file` must outlive the survey's reader.
Mp3Survey surveyMp3(const std::vector<unsigned char>& file,
                    const std::function<void(const std::int16_t* frames, std::int64_t count)>& take);

struct DecodedAudio {
    std::vector<std::int16_t> samples;  // interleaved left/right frames; empty when nothing decoded
    std::string problem;  // why nothing was decoded, or why the sound ends early; empty when all went well
};

// Decodes the MP3 file at `path` (a path that opens here) whole.
DecodedAudio decodeMp3(const std::string& path);

}  // namespace sound
}  // namespace tavoFramework
