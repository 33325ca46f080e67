// Writes a video file: H.264 pictures (yuv420p) and AAC sound (or pictures only) in an MP4
// container, with metadata tags of the caller's when asked. Pictures are
// handed over as BGRA rows from the bottom up, as GL reads them, and are encoded on a thread of
// the encoder's own while the caller draws the next one. The file is written under a temporary
// name of this process's own beside the output and renamed to the output's name only once it is
// complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavoFramework {
namespace platform {

class VideoEncoder {
public:
    struct Settings {
        int width = 0;            // pixels, even
        int height = 0;           // pixels, even
        int framesPerSecond = 0;  // 1 or more
        int quality = 0;          // constant rate factor of the H.264 encoder, 1 (best) to 51; 0 lossless
        // The sound track: interleaved stereo 16-bit frames at sound::SAMPLE_RATE, borrowed until
        // finish; none is silence. Picture k is accompanied by the sound from soundStart +
        // k * SAMPLE_RATE / framesPerSecond on; frames outside the samples are silence.
        const std::int16_t* sound = nullptr;
        std::int64_t soundFrames = 0;
        std::int64_t soundStart = 0;
        bool soundTrack = true;  // false: a file of pictures only, without a sound stream
        // Written into the file's metadata, key and value; any key (movflags use_metadata_tags).
        std::vector<std::pair<std::string, std::string>> metadata;
    };

    // The default and the bounds of the settings' quality; 0 encodes without loss.
    enum : int { DEFAULT_QUALITY = 20, LOSSLESS_QUALITY = 0, BEST_QUALITY = 1, WORST_QUALITY = 51 };

    VideoEncoder();
    // Without a successful finish, stops the encoding and removes the temporary file.
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Whether a file could be written at `path`: its folder exists and may be written, and the
    // path is not a folder. False with `error` set otherwise. Writes nothing.
    static bool checkOutput(const std::string& path, std::string& error);

    // The temporary name under which this process writes the file for `path` until it is
    // complete: `path`.PID.partial.
    static std::string temporaryPath(const std::string& path);

    // Creates the temporary file, sets up both encoders and starts the encoding thread. False
    // with `error` set (and nothing left on disk) when any of it fails.
    bool open(const std::string& path, const Settings& settings, std::string& error);

    // A buffer for the next picture (width * height * 4 bytes), waiting while every buffer is
    // still queued for encoding. Hand it back with submit.
    std::vector<std::uint8_t> takeBuffer();

    // Queues the picture in `bgra` (rows from the bottom up) for encoding, with its share of sound.
    void submit(std::vector<std::uint8_t> bgra);

    // True once encoding or writing failed; later pictures are dropped and finish reports why.
    bool failed() const;

    // Encodes what is queued, ends both streams (the sound as long as the pictures, to the
    // sample), completes the file and renames it to the output's name. False with `error` set
    // when anything failed; the temporary file is then removed.
    bool finish(std::string& error);

    // Pictures encoded so far (after finish: pictures in the file).
    std::int64_t picturesWritten() const;

private:
    struct Work;
    std::unique_ptr<Work> work;
};

}  // namespace platform
}  // namespace tavoFramework
