// Parser of the choreography text. Generators (flash, pulse, wave) expand into plain keys; each
// track's keys are sorted by time at the end and must not share a time, since a controller drops
// a key added at the time of the last one.
#include "tools/lib/Choreography.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "sync/Sync_ControllerList.h"
#include "sync/Sync_Segment.h"

namespace tavoFramework {

namespace {

// Words a key line may add after its value; each maps to the SYNC_ constant that is stored in the
// key.
const std::map<std::string, int> curveNames = {
    {"linear", SYNC_LINEAR}, {"smoothstep", SYNC_SMOOTHSTEP}, {"exponential", SYNC_EXPONENTIAL},
    {"minexponential", SYNC_MINEXPONENTIAL}};
const std::map<std::string, int> endsNames = {{"valval", SYNC_VALVAL},   {"valzero", SYNC_VALZERO},
                                              {"valone", SYNC_VALONE},   {"zeroval", SYNC_ZEROVAL},
                                              {"oneval", SYNC_ONEVAL},   {"oneone", SYNC_ONEONE},
                                              {"zerozero", SYNC_ZEROZERO}};

// Succeeds only when strtod consumes the whole word and the result is finite, so "2x" and an empty
// word are refused.
bool number(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// Splits a line into words; a word in double quotes may hold spaces.
bool splitWords(const std::string& line, std::vector<std::string>& words)
{
    // An unquoted word runs to the next space, so a quote inside it stays part of the word. A pair
    // of quotes with nothing between them yields an empty word, and a quote that is never closed
    // fails the whole line.
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        } else if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos)
                return false;
            words.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// Reads statements one line at a time. Helper methods report a problem through reject, which
// stores the text in `message`; run then turns it into "line N: ..." with fail.
class Parser {
public:
    Parser(const Score& score, double showEnd, Choreography& choreography)
        : score(score), showEnd(showEnd), choreography(choreography)
    {
    }

    bool run(const std::string& text, std::string& error)
    {
        std::istringstream in(text);
        std::string raw;
        std::vector<std::string> words;
        while (std::getline(in, raw)) {
            ++lineNumber;
            // Everything from '#' on is cut off before words are split, so a '#' inside quotes
            // also starts a comment.
            const std::size_t hash = raw.find('#');
            if (!splitWords(raw.substr(0, hash == std::string::npos ? raw.size() : hash), words))
                return fail(error, "a quoted name is not closed");
            if (!words.empty() && !statement(words))
                return fail(error, message);
        }
        // Sorting waits until every line is read because generators and out-of-order key lines can
        // add keys at any time. stable_sort keeps keys with equal times in text order.
        for (Choreography::Track& track : choreography.tracks) {
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const Choreography::Key& a, const Choreography::Key& b) { return a.seconds < b.seconds; });
            for (std::size_t i = 1; i < track.keys.size(); ++i)
                if (static_cast<float>(track.keys[i].seconds) <= static_cast<float>(track.keys[i - 1].seconds)) {
                    error = "\"" + track.controller + "\" has two keys at " + std::to_string(track.keys[i].seconds) + " s";
                    return false;
                }
        }
        return true;
    }

private:
    bool fail(std::string& error, const std::string& what)
    {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    }

    bool reject(const std::string& what)
    {
        message = what;
        return false;
    }

    bool statement(const std::vector<std::string>& words)
    {
        const std::string& keyword = words[0];
        // A controller line opens a track; every key statement after it adds to the last track
        // opened.
        if (keyword == "controller") {
            if (words.size() != 2 || words[1].empty())
                return reject("a controller line reads: controller \"NAME\"");
            for (const Choreography::Track& track : choreography.tracks)
                if (track.controller == words[1])
                    return reject("\"" + words[1] + "\" is given keys twice");
            choreography.tracks.push_back({words[1], {}});
            return true;
        }
        if (choreography.tracks.empty())
            return reject("keys before the first controller line");
        if (keyword == "key")
            return key(words);
        // A flash line needs exactly four words; any other count falls through to the general
        // refusal below.
        if (keyword == "flash" && words.size() == 4)
            return flash(words[1], words[2], words[3]);
        if (keyword == "pulse" && words.size() == 6)
            return pulse(words);
        if (keyword == "wave" && words.size() == 6)
            return wave(words);
        return reject("cannot read '" + keyword + "' here (or it has the wrong number of words)");
    }

    // TIME: SECTION.BAR[:BEAT][+BEATS], SECTION.end[+BEATS], Ns, or end.
    bool time(const std::string& text, double& seconds)
    {
        if (text == "end") {
            seconds = showEnd;
            return true;
        }
        // The size check keeps a lone "s" from being read as seconds. A word ending in s that is
        // no number falls through and is read as a score position instead.
        if (text.size() > 1 && text.back() == 's' && number(text.substr(0, text.size() - 1), seconds)) {
            if (seconds < 0 || seconds > showEnd)
                return reject("time " + text + " lies outside the show");
            return true;
        }
        const std::size_t plus = text.find('+');
        double beat = 0;
        double offset = 0;
        // With no '+', substr(0, npos) passes the whole word. score.position writes its own
        // refusal into `message`.
        if (!score.position(text.substr(0, plus), beat, message))
            return false;
        if (plus != std::string::npos && !number(text.substr(plus + 1), offset))
            return reject("'" + text.substr(plus + 1) + "' is no number of beats");
        seconds = score.seconds(beat + offset);
        return true;
    }

    // A length in beats ("2", "0.5") or seconds ("20s"), as seconds.
    bool length(const std::string& text, double& seconds)
    {
        // A plain number counts beats and is converted through score.seconds. Zero and negative
        // lengths are refused.
        const bool inSeconds = !text.empty() && text.back() == 's';
        double value = 0;
        if (!number(inSeconds ? text.substr(0, text.size() - 1) : text, value) || value <= 0)
            return reject("'" + text + "' is no length (beats, or seconds with an s)");
        seconds = inSeconds ? value : score.seconds(value);
        return true;
    }

    bool value(const std::string& text, float& result)
    {
        double parsed = 0;
        if (!number(text, parsed))
            return reject("'" + text + "' is no value");
        result = static_cast<float>(parsed);
        return true;
    }

    void add(double seconds, float keyValue, int curve, int ends)
    {
        choreography.tracks.back().keys.push_back({seconds, keyValue, curve, ends});
    }

    bool key(const std::vector<std::string>& words)
    {
        if (words.size() < 3 || words.size() > 5)
            return reject("a key reads: key TIME VALUE [CURVE] [ENDS]");
        // Curve and ends start at the Key defaults and may be given in either order; naming the
        // same kind twice keeps the last.
        Choreography::Key result;
        if (!time(words[1], result.seconds) || !value(words[2], result.value))
            return false;
        for (std::size_t i = 3; i < words.size(); ++i) {
            if (curveNames.count(words[i]))
                result.curve = curveNames.at(words[i]);
            else if (endsNames.count(words[i]))
                result.ends = endsNames.at(words[i]);
            else
                return reject("'" + words[i] + "' is neither a curve nor an endpoint mode");
        }
        add(result.seconds, result.value, result.curve, result.ends);
        return true;
    }

    // The interval before the flash runs down to 0 (valzero), so the value is at rest until the
    // flash's own key, where it jumps to the peak; it then falls fast and settles (minexponential).
    bool flash(const std::string& at, const std::string& peakText, const std::string& lengthText)
    {
        double start = 0, fall = 0;
        float peak = 0;
        if (!time(at, start) || !value(peakText, peak) || !length(lengthText, fall))
            return false;
        // For example, "flash 4s 1 0.5" adds (4 s, 1, linear, valzero) and (4.5 s, 0,
        // minexponential, valval).
        add(start, peak, SYNC_LINEAR, SYNC_VALZERO);
        add(start + fall, 0.0f, SYNC_MINEXPONENTIAL, SYNC_VALVAL);
        return true;
    }

    bool pulse(const std::vector<std::string>& words)
    {
        double from = 0, to = 0, every = 0;
        if (!time(words[1], from) || !time(words[2], to) || !length(words[3], every))
            return false;
        if (to <= from)
            return reject("a pulse must end after it starts");
        // Flashes start at `from`, then every `every` seconds, strictly before `to`; the 1e-6
        // keeps float drift from adding one at `to`. From 0 to 2 s every 0.5 s gives 0, 0.5, 1 and
        // 1.5. Each start goes back through time as "Ns", so it is checked against the show end.
        // If `every` equals the fall length, one flash's fall key meets the next flash's start,
        // and run refuses the track.
        for (double at = from; at < to - 1e-6; at += every)
            if (!flash(std::to_string(at) + "s", words[4], words[5]))
                return false;
        return true;
    }

    bool wave(const std::vector<std::string>& words)
    {
        double from = 0, to = 0, period = 0;
        float low = 0, high = 0;
        if (!time(words[1], from) || !time(words[2], to) || !length(words[3], period) || !value(words[4], low) ||
            !value(words[5], high))
            return false;
        if (to <= from)
            return reject("a wave must end after it starts");
        bool up = false;
        // Keys come every half period, starting low and including `to`. From 0 to 2 s with period
        // 1 s this gives low at 0, high at 0.5, low at 1, high at 1.5, and low at 2.
        for (double at = from; at <= to + 1e-6; at += period / 2, up = !up)
            add(at, up ? high : low, SYNC_SMOOTHSTEP, SYNC_VALVAL);
        return true;
    }

    const Score& score;
    double showEnd;  // seconds: what "end" means, and the latest time a key may have
    Choreography& choreography;
    // Counted in run before each line is read, so the first line is 1.
    int lineNumber = 0;
    // Text of the last refusal, set by reject or by score.position.
    std::string message;
};

}  // namespace

bool Choreography::parse(const std::string& text, const Score& score, Choreography& choreography, std::string& error,
                         double showEnd)
{
    // The output is emptied first, so after a refusal it holds only the tracks and keys read
    // before the bad line.
    choreography = Choreography();
    return Parser(score, showEnd, choreography).run(text, error);
}

bool Choreography::load(const std::string& path, const Score& score, Choreography& choreography, std::string& error)
{
    // The whole file is read unchanged and parsed with the default show end. A missing file is an
    // error here, and a parse error gets the path put in front of it.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parse(text.str(), score, choreography, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void Choreography::apply(Sync_ControllerList& list) const
{
    for (const Track& track : tracks) {
        Sync_Controller* controller = list.findOrCreate(track.controller.c_str());
        // Keys, segments and value are cleared so the controller ends up with only this track's
        // keys.
        controller->keys.clear();
        controller->segments.clear();
        controller->value = 0;
        for (std::size_t i = 0; i < track.keys.size(); ++i) {
            controller->addKey(static_cast<float>(track.keys[i].seconds), track.keys[i].value);
            if (i > 0) {
                // Segment i-1 is the interval that ends at key i, so it takes that key's curve and
                // ends. The first key's curve and ends are never used.
                controller->segment(static_cast<int>(i) - 1).curve = track.keys[i].curve;
                controller->segment(static_cast<int>(i) - 1).ends = track.keys[i].ends;
            }
        }
    }
}

}  // namespace tavoFramework
