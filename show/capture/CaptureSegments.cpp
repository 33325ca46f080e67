// Segment records as MP4 metadata tags, and the checks of a join.
#include "show/capture/CaptureSegments.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "platform/FileStamp.h"
#include "platform/video/VideoJoin.h"

namespace tavoFramework {

namespace {

// The tag names that segmentMetadata writes and readCaptureSegment looks up; a file lacking any of
// them is refused as not a segment.
constexpr const char* framesKey = "tavo_capture_frames";
constexpr const char* sizeKey = "tavo_capture_size";
constexpr const char* rateKey = "tavo_capture_fps";
constexpr const char* qualityKey = "tavo_capture_quality";
constexpr const char* showKey = "tavo_capture_show";

// FNV-1a, 64 bits, over the bytes given, from `hash` on.
std::uint64_t mix(std::uint64_t hash, const void* data, std::size_t count)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// A file's content, by its size and hash.
std::uint64_t mixFile(std::uint64_t hash, const std::string& file)
{
    const platform::FileStamp stamp = platform::stampFile(file.c_str());
    // Only the stamp's size and hash are mixed, so the identity follows what stampFile reports of
    // the content.
    hash = mix(hash, &stamp.size, sizeof stamp.size);
    return mix(hash, &stamp.hash, sizeof stamp.hash);
}

std::string frames(const CaptureSegment& segment)
{
    // The range is half-open: "100-250" means frames 100 to 249.
    return std::to_string(segment.firstFrame) + "-" + std::to_string(segment.endFrame);
}

std::string describe(const CaptureSegment& segment)
{
    return segment.path + " (frames " + frames(segment) + ")";
}

}  // namespace

std::string showIdentity(const std::string& playedSyncFile)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code error;
    // An error from opening or stepping the walk ends it, keeping the files gathered so far.
    for (fs::recursive_directory_iterator it(".", fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        // Videos and their temporary files are no part of a show (a capture may write beside it).
        const std::string extension = it->path().extension().string();
        if (it->is_regular_file(error) && extension != ".mp4" && extension != ".partial")
            files.push_back(it->path().lexically_normal());
    }
    // Sorted so that the identity does not depend on the order in which the directory walk returns
    // files.
    std::sort(files.begin(), files.end());
    std::uint64_t hash = 14695981039346656037ull;
    for (const fs::path& file : files) {
        const std::string name = file.generic_string();
        // The name's terminating zero goes in too, so where a name ends is fixed before its file's
        // stamp follows; generic_string gives '/' separators on every system.
        hash = mixFile(mix(hash, name.c_str(), name.size() + 1), name);
    }
    const char played[] = "sync file";
    // The played sync file is mixed last under its own label, so a user's copy outside the working
    // directory still changes the identity.
    hash = mixFile(mix(hash, played, sizeof played), playedSyncFile);
    char text[24];
    // Sixteen zero-padded lowercase hex digits.
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

std::vector<std::pair<std::string, std::string>> segmentMetadata(const CaptureSegment& segment)
{
    return {
        {framesKey, frames(segment)},
        {sizeKey, std::to_string(segment.width) + "x" + std::to_string(segment.height)},
        {rateKey, std::to_string(segment.framesPerSecond)},
        {qualityKey, std::to_string(segment.quality)},
        {showKey, segment.show},
    };
}

bool readCaptureSegment(const std::string& path, CaptureSegment& segment, std::string& error)
{
    // Cleared first, so a refused file leaves no values from an earlier read; only path is set.
    segment = CaptureSegment();
    segment.path = path;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        error = "no segment file " + path;
        return false;
    }
    platform::VideoFileFacts facts;
    if (!platform::readVideoFile(path, facts, error))
        return false;
    const auto tag = [&facts](const char* key) {
        const auto found = facts.metadata.find(key);
        return found == facts.metadata.end() ? std::string() : found->second;
    };
    long long first = -1, end = -1;
    int width = 0, height = 0, rate = 0, quality = -1;
    char rest = 0;
    // The trailing %c must stay unfilled: "100-250" gives 2 conversions and passes, while
    // "100-250x" gives 3 and an empty tag gives EOF, and both are refused. first < 0 or end <=
    // first is refused too, so a segment holds at least one frame.
    if (std::sscanf(tag(framesKey).c_str(), "%lld-%lld%c", &first, &end, &rest) != 2 ||
        std::sscanf(tag(sizeKey).c_str(), "%dx%d%c", &width, &height, &rest) != 2 ||
        std::sscanf(tag(rateKey).c_str(), "%d%c", &rate, &rest) != 1 ||
        std::sscanf(tag(qualityKey).c_str(), "%d%c", &quality, &rest) != 1 || tag(showKey).empty() || first < 0 ||
        end <= first) {
        error = path + " is not a segment of a capture (written with --no-audio)";
        return false;
    }
    segment.firstFrame = first;
    segment.endFrame = end;
    segment.width = width;
    segment.height = height;
    segment.framesPerSecond = rate;
    segment.quality = quality;
    segment.show = tag(showKey);
    segment.codecSetup = facts.codecSetup;
    // The record is checked against the stream itself: H.264 pictures, no sound track, and the
    // recorded size and rate.
    if (!facts.h264 || facts.sound || facts.width != width || facts.height != height || facts.framesPerSecond != rate) {
        error = path + " does not hold the pictures its record names (" + std::to_string(width) + "x" +
                std::to_string(height) + " at " + std::to_string(rate) + " frames per second, H.264 only)";
        return false;
    }
    // Frames 100-250 must hold exactly 150 pictures; fewer or more means the file does not match
    // its record.
    if (facts.pictures != end - first) {
        error = path + " is damaged: it holds " + std::to_string(facts.pictures) + " pictures of frames " +
                frames(segment);
        return false;
    }
    return true;
}

bool orderCaptureSegments(std::vector<CaptureSegment>& segments, std::string& error)
{
    // Stable, so segments with the same first frame keep their given order in the messages below.
    std::stable_sort(segments.begin(), segments.end(), [](const CaptureSegment& a, const CaptureSegment& b) {
        return a.firstFrame < b.firstFrame;
    });
    const CaptureSegment& first = segments.front();
    // Each is compared with the first only, which is enough for all of them to agree with each
    // other.
    for (std::size_t i = 1; i < segments.size(); ++i) {
        const CaptureSegment& segment = segments[i];
        const std::string pair = segment.path + " and " + first.path;
        if (segment.width != first.width || segment.height != first.height) {
            error = pair + " differ in size (" + std::to_string(segment.width) + "x" + std::to_string(segment.height) +
                    ", " + std::to_string(first.width) + "x" + std::to_string(first.height) + ")";
            return false;
        }
        if (segment.framesPerSecond != first.framesPerSecond) {
            error = pair + " differ in frame rate (" + std::to_string(segment.framesPerSecond) + ", " +
                    std::to_string(first.framesPerSecond) + " frames per second)";
            return false;
        }
        if (segment.quality != first.quality) {
            error = pair + " differ in quality (" + std::to_string(segment.quality) + ", " +
                    std::to_string(first.quality) + ")";
            return false;
        }
        if (segment.show != first.show) {
            error = pair + " were drawn from different shows";
            return false;
        }
        if (segment.codecSetup != first.codecSetup) {
            error = pair + " were encoded with different encoder settings";
            return false;
        }
    }
    // Once sorted, neighbours must meet exactly: before 0-100 and segment 120-200 report frames
    // 100 to 119 missing. The same first frame with another end is an overlap, and the same range
    // is a repeat.
    for (std::size_t i = 1; i < segments.size(); ++i) {
        const CaptureSegment& before = segments[i - 1];
        const CaptureSegment& segment = segments[i];
        if (segment.firstFrame == before.firstFrame && segment.endFrame == before.endFrame) {
            error = describe(segment) + " repeats " + before.path;
            return false;
        }
        if (segment.firstFrame < before.endFrame) {
            error = describe(segment) + " overlaps " + describe(before);
            return false;
        }
        if (segment.firstFrame > before.endFrame) {
            error = "frames " + std::to_string(before.endFrame) + " to " + std::to_string(segment.firstFrame - 1) +
                    " are missing between " + describe(before) + " and " + describe(segment);
            return false;
        }
    }
    return true;
}

}  // namespace tavoFramework
