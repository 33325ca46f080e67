// What a show made for any song knows of its music: the tempo, the beats with their downbeats, and
// the loud and quiet stretches, measured from the sound itself (aubio's beat tracker, and
// libebur128's short-term loudness).
#pragma once

#include <string>
#include <vector>

#include "tools/lib/StereoAudio.h"

namespace tavoFramework {

struct MusicBeat {
    double seconds = 0;
    bool downbeat = false;  // the first beat of a bar
};

// A stretch of the music at one loudness: Quiet well under the song's loudness, Loud above it.
struct MusicSection {
    enum Level { Quiet, Middle, Loud };
    double start = 0;  // seconds
    double end = 0;
    Level level = Middle;
};

struct MusicAnalysis {
    static constexpr int beatsPerBar = 4;
    static constexpr double shortestSection = 8.0;  // seconds; shorter stretches join a neighbour

    double tempo = 0;               // beats per minute; 0 when no beat was found
    std::vector<MusicBeat> beats;   // in time order
    std::vector<MusicSection> sections;  // in time order, covering 0 to the end of the sound
    double loudness = 0;            // integrated, LUFS
    double soundEnd = 0;            // seconds to the last frame louder than silence

    // Measures `audio`. False with `error` set when a library refuses.
    static bool analyse(const StereoAudio& audio, MusicAnalysis& analysis, std::string& error);

    // The tempo map the editor's beat grid reads, in the list-of-beats form of sync/TempoMap.h
    // ("tempo BPM", then "beat SECONDS DOWNBEAT" lines).
    std::string tempoMap() const;
};

}  // namespace tavoFramework
