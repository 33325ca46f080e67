// Keys added inside an interval, and keys copied to and pasted from text.
#include "editor/KeyEdits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/DecimalNumber.h"
#include "sync/Sync_Controller.h"
#include "sync/TextWords.h"

namespace tavoFramework {

int addKeySplitting(Sync_Controller& controller, float time, float value)
{
    // The interval the key falls inside, when it falls strictly between two keys.
    const bool inside = controller.keyCount() >= 2 && time > controller.keys.front().time &&
                        time < controller.keys.back().time;
    // The interval is looked up only for a time strictly between the first and last key; before
    // the first key, after the last key or with fewer than two keys it stays -1 and no settings
    // are copied.
    const int interval = inside ? controller.intervalAt(time) : -1;
    // The settings are read before addKey reshapes the keys; an interval with no stored segment
    // gives a default Sync_Segment.
    const Sync_Segment settings = interval >= 0 && interval < controller.segmentCount() ? controller.segment(interval)
                                                                                       : Sync_Segment{};
    const int before = controller.keyCount();
    controller.addKey(time, value);
    // An unchanged count means addKey took no new key, and nothing else is touched.
    if (controller.keyCount() == before)
        return -1;
    const auto at = std::find_if(controller.keys.begin(), controller.keys.end(),
                                 [time](const Sync_Key& key) { return key.time == time; });
    const int index = static_cast<int>(at - controller.keys.begin());
    if (interval >= 0) {
        // Both halves get the split interval's settings, whatever addKey put there: with keys at 0
        // and 2 and curve 3 between them, a key added at 1 lands at index 1, and segments 0 and 1
        // both get curve 3.
        controller.segment(index - 1) = settings;
        controller.segment(index) = settings;
    }
    return index;
}

namespace {

// A float as a decimal with `decimals` places, trailing zeros dropped ("0.5", "12", "0.333333").
std::string decimal(float value, int decimals)
{
    char text[64];
    // Example: 0.5 with 6 places prints 0.500000 and trims to 0.5; 12 prints 12.000000 and trims
    // to 12; a tiny negative prints -0.000000, trims to -0 and becomes 0.
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    std::string result = text;
    if (result.find('.') != std::string::npos) {
        result.erase(result.find_last_not_of('0') + 1);
        if (result.back() == '.')
            result.pop_back();
    }
    return result == "-0" ? "0" : result;
}

}  // namespace

std::string copyKeysText(const Sync_Controller& controller, std::vector<std::int32_t> indices)
{
    // Sorting first lets unique drop repeats and gives the time order the text needs; indices out
    // of range are dropped after.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.erase(std::remove_if(indices.begin(), indices.end(),
                                 [&](std::int32_t i) { return i < 0 || i >= controller.keyCount(); }),
                  indices.end());
    if (indices.empty())
        return std::string();
    // Times are written relative to the first kept key, so its time is always 0: keys at 3.5 and
    // 4.25 give 0 and 0.75.
    const float first = controller.keyTime(indices.front());
    std::string text = std::string(COPIED_KEYS_HEADER) + "\n";
    for (std::int32_t i : indices) {
        // A controller's last key has no interval after it, so it writes a default Sync_Segment's
        // curve and ends.
        const Sync_Segment interval = i < controller.segmentCount() ? controller.segment(i) : Sync_Segment{};
        text += decimal(controller.keyTime(i) - first, 6) + " " + decimal(controller.keyValue(i), 9) + " " +
                std::to_string(interval.curve) + " " + std::to_string(interval.ends) + "\n";
    }
    return text;
}

bool parseCopiedKeys(const std::string& text, std::vector<CopiedKey>& keys, std::string& error)
{
    std::vector<CopiedKey> read;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    bool header = false;
    const auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        const std::vector<std::string> words = lineWords(line);
        if (words.empty())
            continue;
        if (!header) {
            // The first line with words must be the header, matched as its two words joined by one
            // space.
            if (words.size() != 2 || words[0] + " " + words[1] != COPIED_KEYS_HEADER)
                return fail("not copied keys: the text starts with \"" + std::string(COPIED_KEYS_HEADER) + "\"");
            header = true;
            continue;
        }
        double time = 0, value = 0, curve = 0, ends = 0;
        if (words.size() != 4 || !platform::parseDecimalNumber(words[0], time) ||
            !platform::parseDecimalNumber(words[1], value) || !platform::parseDecimalNumber(words[2], curve) ||
            !platform::parseDecimalNumber(words[3], ends))
            return fail("a key is \"TIME VALUE CURVE ENDS\", four decimal numbers");
        if (time < 0 || time > 1.0e6)
            return fail("TIME is seconds after the first key, from 0");
        // Times are compared after the cast to float, so two times that round to the same float
        // count as not increasing.
        if (!read.empty() && static_cast<float>(time) <= read.back().time)
            return fail("TIME must increase from key to key");
        if (read.empty() && time != 0)
            return fail("the first key's TIME is 0");
        if (value < 0 || value > 1)
            return fail("VALUE is from 0 to 1");
        // Curve and ends must be whole numbers within the range of the SYNC_ constants; a fraction
        // such as 2.5 fails.
        if (curve != std::floor(curve) || curve < SYNC_LINEAR || curve > SYNC_MINEXPONENTIAL)
            return fail("CURVE is a whole number from 1 to 4");
        if (ends != std::floor(ends) || ends < SYNC_VALVAL || ends > SYNC_ZEROZERO)
            return fail("ENDS is a whole number from 1 to 7");
        CopiedKey key;
        key.time = static_cast<float>(time);
        key.value = static_cast<float>(value);
        key.interval.curve = static_cast<std::int32_t>(curve);
        key.interval.ends = static_cast<std::int32_t>(ends);
        read.push_back(key);
    }
    lineNumber = 0;
    // Errors found after the last line carry no line number.
    if (!header) {
        error = "not copied keys: the text is empty";
        return false;
    }
    if (read.empty()) {
        error = "no keys after \"" + std::string(COPIED_KEYS_HEADER) + "\"";
        return false;
    }
    // `keys` is replaced only here, after every line has passed.
    keys = std::move(read);
    error.clear();
    return true;
}

void pasteKeys(Sync_Controller& controller, float at, const std::vector<CopiedKey>& keys)
{
    if (keys.empty())
        return;
    // `last` is the absolute time of the last pasted key; old keys from `at` up to it are
    // replaced.
    const float last = at + keys.back().time;
    std::vector<Sync_Key> newKeys;
    std::vector<Sync_Segment> newSegments;
    const std::vector<Sync_Key>& old = controller.keys;
    const auto segmentAfter = [&](std::size_t i) {
        return i < controller.segments.size() ? controller.segments[i] : Sync_Segment{};
    };
    // Keys before the pasted span, with their intervals; the last of them keeps the interval that
    // held `at`, now ending at the first pasted key.
    std::size_t i = 0;
    // Worked example: old keys at 0, 1, 2 and 3, with keys at 0 and 1 pasted at 1.5. Keys 0 and 1
    // are kept, along with the interval between them.
    for (; i < old.size() && old[i].time < at; ++i) {
        if (!newKeys.empty())
            newSegments.push_back(segmentAfter(i - 1));
        newKeys.push_back(old[i]);
    }
    // The interval after the last kept key (1 in the example) now runs to the first pasted key at
    // 1.5; when no key comes before `at`, no interval is placed before the span.
    if (!newKeys.empty())
        newSegments.push_back(segmentAfter(i - 1));
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (k > 0)
            newSegments.push_back(keys[k - 1].interval);
        newKeys.push_back({at + keys[k].time, keys[k].value});
    }
    // The keys after the span, the last pasted key's interval reaching the first of them.
    while (i < old.size() && old[i].time <= last)
        ++i;
    // Old keys up to `last` are skipped (2 in the example). The first key after it (3) is joined
    // by the last pasted key's interval, and the rest keep their own, giving keys 0, 1, 1.5, 2.5
    // and 3 with four intervals. With no old key after the span, the last pasted interval is not
    // stored.
    bool first = true;
    for (; i < old.size(); ++i) {
        newSegments.push_back(first ? keys.back().interval : segmentAfter(i - 1));
        first = false;
        newKeys.push_back(old[i]);
    }
    controller.keys = std::move(newKeys);
    controller.segments = std::move(newSegments);
}

}  // namespace tavoFramework
