// The show's tempo map: the beats and bars of its music, read from `data/tempo.txt` in the
// resources folder. The editor draws it as a beat grid on its ruler and snaps keys to it.
//
// The file is text, one statement a line; "#" starts a comment, blank lines are skipped. Numbers
// are decimals (platform/DecimalNumber.h). Either a parametric map:
//
//     tempo BPM              beats per minute from the first downbeat on (required)
//     bar BEATS              beats per bar, 1 to 32 (default 4)
//     downbeat SECONDS       time of the first downbeat (default 0); beats before it count back
//     change SECONDS BPM     the tempo becomes BPM at the first beat at or after this time
//                            (times increasing, after the first downbeat); any number of them
//
// or a list of beats, as a song's analysis finds them:
//
//     tempo BPM              the mean tempo (required)
//     beat SECONDS DOWNBEAT  one line per beat, times increasing; DOWNBEAT 1 starts a bar, 0 not
//
// The two forms do not mix: a file with "beat" lines holds no "bar", "downbeat" or "change".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tavoFramework {

// The grid lines the editor draws and snaps to, coarse to fine.
enum class GridDivision { Bar, Beat, Half, Quarter, Eighth };

// Lines per beat of a division below the beat (1 for Beat; Bar counts bars, not beats).
int linesPerBeat(GridDivision division);
// "bar", "beat", "1/2 beat", "1/4 beat", "1/8 beat".
const char* divisionName(GridDivision division);

class TempoMap {
public:
    // The name of the file in the resources folder, and the most it may hold.
    static constexpr const char* FILE_NAME = "data/tempo.txt";
    static constexpr std::size_t MAX_BYTES = 4 * 1024 * 1024;
    // Most beats a map may make (a parametric map stops making more there).
    static constexpr std::size_t MAX_BEATS = 1000000;

    struct Beat {
        double seconds;
        bool downbeat;  // starts a bar
    };

    // Reads `text`, making the beats from 0 up to `endSeconds`. On a fault, false with `error`
    // naming the line ("line 3: ...") and the map left as it was: the text is read whole first,
    // then committed.
    bool parse(const std::string& text, double endSeconds, std::string& error);
    // Reads the file `name` (a name in the system's style) with parse. False when it is missing
    // (`error` empty) or refused (`error` says why, starting with the file's name).
    bool load(const char* name, double endSeconds, std::string& error);

    bool empty() const { return beats.empty(); }

    // The finest division whose lines lie at least `minSpacing` apart on a screen showing
    // `spanSeconds` around `centre`; Bar when even bars are closer.
    GridDivision divisionFor(double spanSeconds, double centre, double minSpacing) const;
    // Times of the lines of `division` from `from` to `to` (both included), in order; at most
    // `maxLines` (the earliest ones).
    std::vector<double> lines(GridDivision division, double from, double to, std::size_t maxLines) const;
    // The line of `division` nearest to `seconds`; `seconds` itself without beats.
    double nearest(GridDivision division, double seconds) const;

    double beatsPerMinute = 0;
    int beatsPerBar = 4;
    std::vector<Beat> beats;  // time order

private:
    // Seconds from beat `i` to the next (the previous beat's gap for the last one).
    double beatLength(std::size_t i) const;
    // Index of the last beat at or before `seconds` (0 when all are later).
    std::size_t beatAtOrBefore(double seconds) const;
};

}  // namespace tavoFramework
