// The default choreography of a show made for any song, written in the choreography text's own
// words (key, flash, wave) from the music's beats and loudness, so that it is built from the same
// blocks as the show's own choreography. An author refines it in the editor afterwards.
#pragma once

#include <string>

#include "tools/lib/MusicAnalysis.h"

namespace tavoFramework {

struct SongTimes {
    double firstSyllable = 0;  // seconds
    double lastSyllable = 0;
    double musicEnd = 0;       // the end of the music file
    double showEnd = 0;        // a few seconds later: the picture is black by then
};

// The choreography text: the lights come up on the first beat, swing wider and flash brighter
// on the beat in loud stretches and calm and blur in quiet ones, change colour on every
// downbeat, and a white flash marks the start of each loud stretch; the prompter fades in before
// the first syllable; after the music the picture fades to black by the show's end.
std::string songChoreography(const MusicAnalysis& music, const SongTimes& times);

}  // namespace tavoFramework
