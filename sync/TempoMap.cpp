// The tempo map: its reader and its grid.
#include "sync/TempoMap.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/DecimalNumber.h"
#include "platform/FileRead.h"
#include "sync/TextWords.h"

namespace tavoFramework {

// Bar and Beat both fall to the default and give one line per beat; only Half, Quarter and Eighth
// split a beat.
int linesPerBeat(GridDivision division)
{
    switch (division) {
    case GridDivision::Half: return 2;
    case GridDivision::Quarter: return 4;
    case GridDivision::Eighth: return 8;
    default: return 1;
    }
}

const char* divisionName(GridDivision division)
{
    switch (division) {
    case GridDivision::Bar: return "bar";
    case GridDivision::Beat: return "beat";
    case GridDivision::Half: return "1/2 beat";
    case GridDivision::Quarter: return "1/4 beat";
    case GridDivision::Eighth: return "1/8 beat";
    }
    // Reached only by a value outside the five enumerators, which then reads as a beat.
    return "beat";
}

namespace {

constexpr double MAX_TEMPO = 1000;  // beats per minute
constexpr int MAX_BEATS_PER_BAR = 32;

struct Change {
    double seconds;
    double tempo;
};

// Wraps the platform decimal reader so that every statement parses its numbers the same way.
bool number(const std::string& word, double& value)
{
    return platform::parseDecimalNumber(word, value);
}

}  // namespace

bool TempoMap::parse(const std::string& text, double endSeconds, std::string& error)
{
    double tempo = -1;
    int perBar = 4;
    double downbeat = 0;
    std::vector<Change> changes;
    std::vector<Beat> listed;
    // Together with the check after each line, this flag catches a mix in either order, whether a
    // "beat" line comes after "bar", "downbeat" or "change", or before it.
    bool parametric = false;  // a "bar", "downbeat" or "change" was read

    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    // Captures lineNumber by reference, so the message names the line being read when fail is
    // called.
    const auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        const std::vector<std::string> words = lineWords(line);
        if (words.empty())
            continue;
        const std::string& keyword = words[0];
        double a = 0;
        double b = 0;
        if (keyword == "tempo") {
            if (words.size() != 2 || !number(words[1], a) || a <= 0 || a > MAX_TEMPO)
                return fail("\"tempo BPM\" needs beats per minute above 0 and up to 1000");
            // Tempo starts at -1, so a positive value here can only come from an earlier "tempo"
            // line.
            if (tempo > 0)
                return fail("a second \"tempo\"; tempo changes are \"change SECONDS BPM\"");
            tempo = a;
        } else if (keyword == "bar") {
            // Rejects fractions such as 3.5, so the cast below loses nothing.
            if (words.size() != 2 || !number(words[1], a) || a != std::floor(a) || a < 1 || a > MAX_BEATS_PER_BAR)
                return fail("\"bar BEATS\" needs a whole number of beats per bar from 1 to 32");
            perBar = static_cast<int>(a);
            parametric = true;
        } else if (keyword == "downbeat") {
            if (words.size() != 2 || !number(words[1], a) || a < 0)
                return fail("\"downbeat SECONDS\" needs a time of 0 or more");
            downbeat = a;
            parametric = true;
        } else if (keyword == "change") {
            if (words.size() != 3 || !number(words[1], a) || !number(words[2], b) || a < 0 || b <= 0 || b > MAX_TEMPO)
                return fail("\"change SECONDS BPM\" needs a time of 0 or more and beats per minute above 0 and up to 1000");
            if (!changes.empty() && a <= changes.back().seconds)
                return fail("tempo changes must come in increasing time");
            changes.push_back({a, b});
            parametric = true;
        } else if (keyword == "beat") {
            if (words.size() != 3 || !number(words[1], a) || a < 0 || (words[2] != "0" && words[2] != "1"))
                return fail("\"beat SECONDS DOWNBEAT\" needs a time of 0 or more and DOWNBEAT 0 or 1");
            if (!listed.empty() && a <= listed.back().seconds)
                return fail("beats must come in increasing time");
            if (listed.size() >= MAX_BEATS)
                return fail("more than 1000000 beats");
            listed.push_back({a, words[2] == "1"});
        } else {
            return fail("unknown statement \"" + keyword + "\" (tempo, bar, downbeat, change or beat)");
        }
        if (parametric && !listed.empty())
            return fail("a list of beats does not mix with \"bar\", \"downbeat\" or \"change\"");
    }
    lineNumber = 0;
    if (tempo <= 0) {
        error = "no \"tempo BPM\" line";
        return false;
    }
    // Checked after all lines are read, because "downbeat" may come after the "change" lines.
    if (!changes.empty() && changes.front().seconds <= downbeat) {
        error = "a tempo change at or before the first downbeat; give that tempo in \"tempo\"";
        return false;
    }

    // Beats are built in a local vector and moved into the members only after every check has
    // passed, so a failed parse leaves the old map whole.
    std::vector<Beat> made;
    if (!listed.empty()) {
        made = std::move(listed);
    } else {
        // Beats before the first downbeat (a pickup) at the first tempo, then on from it.
        const double first = 60.0 / tempo;
        // At 120 BPM (first = 0.5 s) with the downbeat at 1.0 s, this gives floor(2 + 1e-9) = 2
        // pickup beats, at 0.0 s and 0.5 s; the epsilon keeps a pickup that lands exactly on 0
        // from being lost to rounding.
        const double before = std::floor(downbeat / first + 1e-9);
        for (double k = before; k >= 1; --k) {
            const double seconds = downbeat - k * first;
            const long index = -static_cast<long>(k);
            // C++ % of a negative index is negative, so perBar is added before the second %; with
            // 4 beats per bar, index -2 gives 2, which is not a downbeat.
            made.push_back({std::max(seconds, 0.0), ((index % perBar) + perBar) % perBar == 0});
        }
        double seconds = downbeat;
        double current = tempo;
        std::size_t next = 0;
        // Beats run from the downbeat up to endSeconds inclusive; MAX_BEATS counts the pickups
        // too. Listed beats are never cut at endSeconds.
        for (long index = 0; seconds <= endSeconds && made.size() < MAX_BEATS; ++index) {
            made.push_back({seconds, index % perBar == 0});
            // A change takes effect at the first beat at or after its time.
            while (next < changes.size() && changes[next].seconds <= seconds + 1e-9)
                current = changes[next++].tempo;
            // A change is applied only after its beat is pushed, so the gap leading out of that
            // beat already uses the new tempo: with a change at 2.2 s at 120 BPM, the beat at 2.5
            // s is the first one that follows it.
            const double step = 60.0 / current;
            seconds += step;
        }
    }
    beatsPerMinute = tempo;
    beatsPerBar = perBar;
    beats = std::move(made);
    error.clear();
    return true;
}

bool TempoMap::load(const char* name, double endSeconds, std::string& error)
{
    std::vector<unsigned char> bytes;
    const platform::ReadStatus status = platform::readWholeFile(name, MAX_BYTES, bytes, error);
    if (status == platform::ReadStatus::Missing) {
        error.clear();
        return false;
    }
    // Any status other than Missing or Read gets the file name put before the reader's own
    // message.
    if (status != platform::ReadStatus::Read) {
        error = std::string(name) + " " + error;
        return false;
    }
    if (!parse(std::string(bytes.begin(), bytes.end()), endSeconds, error)) {
        error = std::string(name) + ": " + error;
        return false;
    }
    return true;
}

double TempoMap::beatLength(std::size_t i) const
{
    // With fewer than two beats the length comes from the tempo, so 120 BPM gives 0.5 s; the floor
    // of 1e-3 BPM avoids dividing by the 0 that an unparsed map holds.
    if (beats.size() < 2)
        return 60.0 / std::max(beatsPerMinute, 1e-3);
    if (i + 1 < beats.size())
        return beats[i + 1].seconds - beats[i].seconds;
    return beats[beats.size() - 1].seconds - beats[beats.size() - 2].seconds;
}

std::size_t TempoMap::beatAtOrBefore(double seconds) const
{
    // Needs beats in time order. upper_bound finds the first beat later than `seconds`: for beats
    // at 0, 0.5 and 1.0 s and a time of 0.7 s it finds index 2, and the result is 1. An empty list
    // also gives 0.
    const auto later = std::upper_bound(beats.begin(), beats.end(), seconds,
                                        [](double t, const Beat& beat) { return t < beat.seconds; });
    return later == beats.begin() ? 0 : static_cast<std::size_t>(later - beats.begin()) - 1;
}

GridDivision TempoMap::divisionFor(double spanSeconds, double centre, double minSpacing) const
{
    if (beats.empty() || spanSeconds <= 0)
        return GridDivision::Bar;
    const double beat = beatLength(beatAtOrBefore(centre)) / spanSeconds;  // screen width of a beat
    // Tries the finest division first. A 0.5 s beat on a 10 s span is 0.05 of the screen; with
    // minSpacing 0.01, Eighth gives 0.00625, which is too close, and Quarter gives 0.0125, which
    // is kept.
    for (GridDivision division : {GridDivision::Eighth, GridDivision::Quarter, GridDivision::Half, GridDivision::Beat})
        if (beat / linesPerBeat(division) >= minSpacing)
            return division;
    return GridDivision::Bar;
}

std::vector<double> TempoMap::lines(GridDivision division, double from, double to, std::size_t maxLines) const
{
    std::vector<double> result;
    if (beats.empty() || to < from)
        return result;
    const int parts = linesPerBeat(division);
    // Starts at the beat at or before `from`, so the subdivisions of a beat that begins before the
    // range but reaches into it are still listed.
    for (std::size_t i = beatAtOrBefore(from); i < beats.size() && result.size() < maxLines; ++i) {
        if (beats[i].seconds > to)
            break;
        if (division == GridDivision::Bar) {
            if (beats[i].downbeat && beats[i].seconds >= from)
                result.push_back(beats[i].seconds);
            continue;
        }
        const double length = beatLength(i);
        for (int part = 0; part < parts && result.size() < maxLines; ++part) {
            const double t = beats[i].seconds + length * part / parts;
            if (t >= from && t <= to)
                result.push_back(t);
        }
    }
    return result;
}

double TempoMap::nearest(GridDivision division, double seconds) const
{
    if (beats.empty())
        return seconds;
    double best = seconds;
    // -1 marks that no candidate has been taken yet; the strict < keeps the earlier candidate on a
    // tie.
    double bestDistance = -1;
    const auto consider = [&](double t) {
        const double distance = std::fabs(t - seconds);
        if (bestDistance < 0 || distance < bestDistance) {
            best = t;
            bestDistance = distance;
        }
    };
    const std::size_t at = beatAtOrBefore(seconds);
    if (division == GridDivision::Bar) {
        // The downbeats around the time; without any, the beats.
        bool any = false;
        // Counts down from `at` to 0 inclusive, taking the closest downbeat at or before the time;
        // the next loop takes the first one after it.
        for (std::size_t i = at + 1; i-- > 0;)
            if (beats[i].downbeat) {
                consider(beats[i].seconds);
                any = true;
                break;
            }
        for (std::size_t i = at + 1; i < beats.size(); ++i)
            if (beats[i].downbeat) {
                consider(beats[i].seconds);
                any = true;
                break;
            }
        if (any)
            return best;
        division = GridDivision::Beat;
    }
    const int parts = linesPerBeat(division);
    // Looks at the beats just before and after `at`; part runs up to parts, so each beat's end,
    // which is the next beat's start, is a candidate too.
    for (std::size_t i = at == 0 ? 0 : at - 1; i <= at + 1 && i < beats.size(); ++i) {
        const double length = beatLength(i);
        for (int part = 0; part <= parts; ++part)
            consider(beats[i].seconds + length * part / parts);
    }
    return best;
}

}  // namespace tavoFramework
