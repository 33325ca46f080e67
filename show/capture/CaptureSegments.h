// Captures in segments: a segment is a capture of pictures only (--no-audio) whose file records
// its frames, size, rate, quality and the show it was drawn from; the join checks that its
// segments follow each other without a gap or overlap and agree in all of it, and joins them into
// the video that one capture of the whole range writes (platform/video/VideoJoin.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavoFramework {

struct CaptureSegment {
    std::string path;
    std::int64_t firstFrame = 0;  // on the grid k / framesPerSecond of the show
    std::int64_t endFrame = 0;    // the first frame after it
    int width = 0, height = 0;
    int framesPerSecond = 0;
    int quality = 0;
    std::string show;        // showIdentity() where it was drawn
    std::string codecSetup;  // the H.264 parameter sets, the same for the same encoder settings
};

// The identity of the show in the working directory (the resources folder entered), and of the
// sync file it plays: a hash of every file's name and bytes. Two folders with the same files give
// the same identity, on any machine.
std::string showIdentity(const std::string& playedSyncFile);

// The metadata a segment's file carries (VideoEncoder::Settings::metadata).
std::vector<std::pair<std::string, std::string>> segmentMetadata(const CaptureSegment& segment);

// Reads the segment at `path`: its record, checked against the pictures it holds, each read.
// False with `error` set to one line for a file that is missing, damaged, or not a segment.
bool readCaptureSegment(const std::string& path, CaptureSegment& segment, std::string& error);

// Puts `segments` in order of their first frame and checks that each follows the one before it,
// frame to frame, with the same size, rate, quality, show and encoder settings. False with
// `error` set to one line naming the segments at fault.
bool orderCaptureSegments(std::vector<CaptureSegment>& segments, std::string& error);

}  // namespace tavoFramework
