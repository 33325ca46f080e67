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

// Longest sound a stream holds decoded, in frames: 20 minutes, 212 MB of frames. A file that cannot
// be decoded as it plays and is longer is refused.
constexpr std::int64_t MAX_HELD_FRAMES = 20LL * 60 * SAMPLE_RATE;

// Longest sound decodeMp3 decodes whole, in frames: an hour, 635 MB of frames.
constexpr std::int64_t MAX_DECODED_FRAMES = 60LL * 60 * SAMPLE_RATE;

// Largest MP3 file opened, in bytes: 1 GiB, 12 hours at 192 kbit/s. Opening a stream decodes the
// file once (about 2 s an hour), so the cap bounds the time an opening takes.
constexpr std::int64_t MAX_MP3_FILE_BYTES = 1LL << 30;

// Longest sound played, in frames: as many milliseconds as a play position holds (24 days).
constexpr std::int64_t MAX_PLAYED_FRAMES = 2147483647LL * SAMPLE_RATE / 1000;

// An MP3 file opened for reading at any offset, by any number of readers on any threads at once.
// Its bytes stay on disk: what is read comes through the system's file cache, so memory does not
// grow with the file's length.
class Mp3File {
public:
    // Opens the file at `path` (a path that opens here) without waiting on it. None, with
    // `error` saying why ("it is not a regular file (a FIFO)"), when it cannot be opened, is not a
    // regular file (a FIFO, a device, a folder) or is larger than MAX_MP3_FILE_BYTES.
    static std::unique_ptr<Mp3File> open(const std::string& path, std::string& error);
    ~Mp3File();
    Mp3File(const Mp3File&) = delete;
    Mp3File& operator=(const Mp3File&) = delete;

    // The file's size in bytes when it was opened.
    std::int64_t size() const { return bytes; }

    // Copies up to `count` bytes from `offset` on into `out`; returns how many: fewer at the end of
    // the file, 0 past it or when the system cannot read them.
    std::size_t read(std::int64_t offset, void* out, std::size_t count) const;

    // Asks the system to read `count` bytes from `offset` on into its file cache, without
    // waiting for them, so that a read of them soon after finds them there.
    void prefetch(std::int64_t offset, std::int64_t count) const;

private:
    Mp3File(int descriptor, std::int64_t bytes) : descriptor(descriptor), bytes(bytes) {}
    int descriptor;
    std::int64_t bytes;
};

// Reads the MP3 file `file` from any frame on. Encoder delay and padding are left out, so
// frame n is sample n of the sound that was encoded; mono files come out on both sides, other rates
// are resampled to SAMPLE_RATE. A read from a frame other than where the last one ended seeks: the
// decoder starts a few MP3 frames before the target, so the sound handed out is exactly what a
// decode from the start hands out there (a mono file's may differ by one in a few samples). One reader serves one thread at a time.
class Mp3Reader {
public:
    // `file` is borrowed: it must outlive the reader. With `seeks`, the frames' headers are all
    // read once here, for the exact length and the seek index (for most files a few milliseconds
    // a minute, but some damaged files take the decoder seconds); without, the reader is for
    // reading from the start on, and the length is the headers' estimate.
    explicit Mp3Reader(const Mp3File& file, bool seeks = true);
    ~Mp3Reader();
    Mp3Reader(const Mp3Reader&) = delete;
    Mp3Reader& operator=(const Mp3Reader&) = delete;

    // Why the file cannot be opened, or why the last read that met a fault ended early; empty
    // while all is well. A later read (from anywhere) tries again.
    const std::string& error() const { return lastError; }

    // Frames in the file as its headers count them; 0 when it could not be opened.
    std::int64_t length() const { return frames; }

    // Frames the file's information frame says it holds, at SAMPLE_RATE as length() counts them;
    // 0 when it says nothing (or nothing believable). Fewer frames than it states mean a file cut
    // short.
    std::int64_t statedLength() const { return stated; }

    // Moves the decoder so that a read from `first` goes on without seeking: the seek's reading
    // of the file happens here. False when it cannot.
    bool prepare(std::int64_t first);

    // Where in the file the decoder reads next, in bytes.
    std::int64_t fileOffset() const;

    // Writes the frames from `first` on (at most `count`) to `out` and returns how many were
    // written: fewer at the end of the sound, or where the file is damaged (error() says why).
    std::int64_t read(std::int64_t first, std::int16_t* out, std::int64_t count);

private:
    bool moveTo(std::int64_t first);  // the decoder hands out frame `first` next; false when it cannot

    struct Source;  // the file as the decoder reads it
    std::unique_ptr<Source> source;
    ::mpg123_handle_struct* handle = nullptr;
    std::int64_t frames = 0;
    std::int64_t stated = 0;
    bool opened = false;
    std::int64_t next = 0;  // frame the decoder hands out next (-1: unknown)
    std::string lastError;
};

// Why a sound longer than `limit` frames (a whole number of minutes) is refused, giving the limit.
std::string tooLongToHold(std::int64_t limit);

// Decodes every frame of `file` from the start, handing them to `take` in pieces of interleaved
// frames as they come; returns the number of frames decoded. `error` tells why nothing was
// decoded (then the result is 0, though `take` may have had pieces), or why the sound ends early;
// it is empty when all went well. Longer than `maxFrames` counts as nothing decoded.
std::int64_t decodeMp3Frames(const Mp3File& file,
                             const std::function<void(const std::int16_t* frames, std::int64_t count)>& take,
                             std::string& error, std::int64_t maxFrames = MAX_PLAYED_FRAMES);

// What one decode of a whole MP3 file found, for playing it.
struct Mp3Survey {
    std::int64_t frames = 0;  // frames decoded (0: nothing playable)
    std::string error;        // as decodeMp3Frames says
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
Mp3Survey surveyMp3(const Mp3File& file,
                    const std::function<void(const std::int16_t* frames, std::int64_t count)>& take);

struct DecodedAudio {
    std::vector<std::int16_t> samples;  // interleaved left/right frames; empty when nothing decoded
    std::string error;  // why nothing was decoded, or why the sound ends early; empty when all went well
};

// Decodes the MP3 file at `path` (a path that opens here) whole; a sound longer than
// MAX_DECODED_FRAMES counts as nothing decoded.
DecodedAudio decodeMp3(const std::string& path);

}  // namespace sound
}  // namespace tavoFramework
