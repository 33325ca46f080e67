// The two readers share the checks that end a reading: UTF-8 first (a Latin-1 file would print
// wrong letters), then at least one timed line, then times in order.
#include "tools/lib/TimedLyrics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace tavoFramework {
namespace lyrics {

namespace {

// The lines of `text` without their line ends (LF, CRLF or CR) and without a byte-order mark.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    // A UTF-8 byte-order mark at the very start is skipped; on a shorter text compare() simply
    // fails to match.
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        // CRLF counts as one line end and a lone CR or LF as one each, so "a\r\n\nb" gives "a",
        // "", "b"; a final line end adds no empty line.
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

std::string trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// A whole decimal number, at most 9 digits.
bool digits(const std::string& text, long& value)
{
    // No sign is accepted, and nine digits at most stay within a long of any width the standard
    // allows.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}

// A decimal number with '.' or ',' as its point, optionally signed.
bool decimal(std::string text, double& value)
{
    text = trim(text);
    std::replace(text.begin(), text.end(), ',', '.');
    if (text.empty() || text.size() > 20)
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, and strtod's "inf" and "nan" spellings are refused by the
    // finite check.
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// "mm:ss", "mm:ss.x" to "mm:ss.xxx", or with ':' before the fraction, as seconds.
bool lrcTime(const std::string& text, double& seconds)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string rest = text.substr(colon + 1);
    // The fraction may follow '.' or ':'; with neither, `point` is npos and the whole rest is the
    // seconds.
    const std::size_t point = rest.find_first_of(".:");
    long minutes = 0, whole = 0, fraction = 0;
    // Seconds must be exactly two digits up to 59; minutes may run to nine digits, so "75:00" is
    // 4500 s.
    if (!digits(text.substr(0, colon), minutes) || !digits(rest.substr(0, point), whole) || whole > 59 ||
        rest.substr(0, point).size() != 2)
        return false;
    double part = 0;
    if (point != std::string::npos) {
        const std::string fractionText = rest.substr(point + 1);
        if (fractionText.size() > 3 || !digits(fractionText, fraction))
            return false;
        // The fraction is scaled by its own length: "01:02.5" and "01:02:50" both give 62.5 s,
        // "01:02.05" gives 62.05 s.
        part = static_cast<double>(fraction) / std::pow(10.0, static_cast<double>(fractionText.size()));
    }
    seconds = static_cast<double>(minutes) * 60.0 + static_cast<double>(whole) + part;
    return true;
}

// Marks word ends from the raw pieces: a piece ends its word when it ends in a space, the next
// piece starts with one, or it is the line's last.
void appendPiece(LyricLine& line, double seconds, const std::string& raw, bool& spaceBefore)
{
    const std::string text = trim(raw);
    // The previous syllable ends its word when a space was carried over from earlier pieces or
    // this piece starts with one.
    if (!line.syllables.empty() && (spaceBefore || (!raw.empty() && isSpace(raw.front()))))
        line.syllables.back().endsWord = true;
    if (text.empty()) {
        // A blank piece makes no syllable, but any space in it is carried to the next piece.
        spaceBefore = spaceBefore || !raw.empty();
        return;
    }
    // A piece with spaces inside is several words sung from one time.
    std::istringstream words(text);
    bool first = true;
    for (std::string word; words >> word; first = false) {
        if (!first)
            line.syllables.back().endsWord = true;
        // Each word starts at the piece's time: "so long" at 1 s gives "so" and "long" both at 1
        // s, "so" ending a word.
        line.syllables.push_back({seconds, word, false});
    }
    // `raw` is not empty here, as its trimmed text is not; a trailing space ends this word when
    // the next piece comes.
    spaceBefore = isSpace(raw.back());
}

// The shared end of both readers: the problems found, then the lines checked and ordered.
bool finish(TimedLyrics& lyrics, LyricProblem& error)
{
    // Both readers push only lines with syllables, so back() is valid, and each line's last
    // syllable ends its word.
    for (LyricLine& line : lyrics.lines)
        line.syllables.back().endsWord = true;
    if (lyrics.lines.empty()) {
        error = {0, "holds no timed line"};
        return false;
    }
    // A negative start can come from an LRC offset or a negative UltraStar gap or beat.
    for (const LyricLine& line : lyrics.lines)
        if (line.syllables.front().seconds < 0) {
            error = {line.sourceLine, "is timed before the song starts (" + lrcTimeText(line.syllables.front().seconds) + ")"};
            return false;
        }
    return true;
}

bool checkUtf8(const std::string& text, LyricProblem& error)
{
    const int line = firstLineNotUtf8(text);
    if (line == 0)
        return true;
    error = {line, "is not UTF-8 text (Latin-1 lyrics can be converted with: iconv -f latin1 -t utf-8)"};
    return false;
}

struct LrcEntry {
    double seconds;
    std::string text;
    int sourceLine;
};

// One LRC line's words from its text: word times where it has them, the rest spread later.
bool lrcWords(const LrcEntry& entry, LyricLine& line, std::string& problem)
{
    line.sourceLine = entry.sourceLine;
    bool spaceBefore = false;
    std::size_t at = 0;
    double seconds = entry.seconds;
    // Text before each '<' is a piece at the current time and the tag sets the time for what
    // follows: "Hel<00:10.50>lo" gives "Hel" at the line's time and "lo" at 10.5 s, one word; <=
    // lets a closing tag end with an empty piece.
    while (at <= entry.text.size()) {
        const std::size_t open = entry.text.find('<', at);
        appendPiece(line, seconds, entry.text.substr(at, open == std::string::npos ? std::string::npos : open - at), spaceBefore);
        if (open == std::string::npos)
            break;
        const std::size_t close = entry.text.find('>', open);
        if (close == std::string::npos || !lrcTime(entry.text.substr(open + 1, close - open - 1), seconds)) {
            // The quoted tag runs to its '>' or, when none follows, to at most 12 bytes.
            problem = "has a malformed word time '" + entry.text.substr(open, close == std::string::npos ? 12 : close - open + 1) + "'";
            return false;
        }
        at = close + 1;
    }
    return true;
}

// Spreads the words of a line read without word times over [start, start + span].
void spreadWords(LyricLine& line, double start, double span)
{
    std::string joined;
    for (const LyricSyllable& syllable : line.syllables)
        joined += syllable.text + " ";
    // Counted in code points without the trailing space, so "ab cd" as two syllables has total 5.
    const double total = static_cast<double>(characters(joined) - 1);
    // The line takes lrcSecondsPerCharacter per character, but never runs past the next entry's
    // time.
    const double length = std::min(span, total * lrcSecondsPerCharacter);
    std::size_t before = 0;
    for (LyricSyllable& syllable : line.syllables) {
        // Each syllable starts in proportion to the characters before it: for "ab cd" over length
        // L, "cd" starts at start + L * 3/5; syllable texts are never empty, so total is at least
        // 1.
        syllable.seconds = start + length * static_cast<double>(before) / total;
        before += characters(syllable.text) + 1;
    }
}

}  // namespace

std::string lrcTimeText(double seconds)
{
    char text[32];
    // Rounding to hundredths first lets the carry reach seconds and minutes: 59.996 s gives 6000
    // hundredths, shown "01:00.00"; minutes are not wrapped.
    const long hundredths = std::lround(seconds * 100.0);
    std::snprintf(text, sizeof text, "%02ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

int firstLineNotUtf8(const std::string& text)
{
    // Lines are counted by LF only; the 1-based line of the first invalid byte is returned, 0 when
    // there is none.
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
            ++line;
        std::size_t length = 1;
        unsigned int least = 0;
        if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            least = 0x10000;
        } else if (c >= 0xE0) {
            length = 3;
            least = 0x800;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            least = 0x80;
        } else if (c >= 0x80) {
            return line;
        }
        if (length > 1) {
            if (c > 0xF4 || i + length > text.size())
                return line;
            // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
            // 0x07 for four.
            unsigned int point = c & (0xFFu >> (length + 1));
            for (std::size_t k = 1; k < length; ++k) {
                const unsigned char next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80)
                    return line;
                point = point << 6 | (next & 0x3Fu);
            }
            // Overlong forms, points beyond U+10FFFF and UTF-16 surrogates are refused.
            if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
                return line;
        }
        i += length;
    }
    return 0;
}

std::size_t characters(const std::string& text)
{
    // Bytes of the form 10xxxxxx continue a character, so counting the others counts code points
    // in valid UTF-8.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool readLrc(const std::string& text, TimedLyrics& lyrics, LyricProblem& error)
{
    // The result is reset first, so a failed reading holds only what was gathered before the
    // failure.
    lyrics = TimedLyrics();
    if (!checkUtf8(text, error))
        return false;
    const std::vector<std::string> source = splitLines(text);
    std::vector<LrcEntry> entries;
    double offsetSeconds = 0;
    double previousFirst = -1;
    for (std::size_t n = 0; n < source.size(); ++n) {
        const int number = static_cast<int>(n) + 1;
        std::string rest = trim(source[n]);
        if (rest.empty())
            continue;
        if (rest.front() != '[') {
            lyrics.skipped.push_back({number, "has text without a time: '" + rest.substr(0, 40) + "'"});
            continue;
        }
        std::vector<double> times;
        bool malformed = false;
        // Leading tags are consumed in turn: "[00:12.00][00:45.00]Chorus" collects both times with
        // the text "Chorus".
        while (!rest.empty() && rest.front() == '[') {
            const std::size_t close = rest.find(']');
            if (close == std::string::npos) {
                malformed = true;
                break;
            }
            const std::string tag = rest.substr(1, close - 1);
            double seconds = 0;
            if (lrcTime(tag, seconds)) {
                times.push_back(seconds);
            } else if (times.empty() && tag.find(':') != std::string::npos &&
                       std::isalpha(static_cast<unsigned char>(tag.front()))) {
                // A metadata tag counts only as a line's first tag and starting with a letter;
                // names other than ti, ar and offset are accepted and ignored, and the rest of the
                // line is dropped.
                const std::string name = tag.substr(0, tag.find(':'));
                const std::string value = trim(tag.substr(tag.find(':') + 1));
                if (name == "ti")
                    lyrics.title = value;
                else if (name == "ar")
                    lyrics.artist = value;
                else if (name == "offset") {
                    double milliseconds = 0;
                    malformed = !decimal(value, milliseconds);
                    if (!malformed)
                        offsetSeconds = milliseconds / 1000.0;
                }
                if (!malformed && close + 1 < rest.size())
                    lyrics.skipped.push_back({number, "has text after its [" + name + ":] tag"});
                rest.clear();
                break;
            } else {
                malformed = true;
                break;
            }
            rest = rest.substr(close + 1);
        }
        if (malformed) {
            lyrics.skipped.push_back({number, "has a malformed tag: '" + trim(source[n]).substr(0, 40) + "'"});
            continue;
        }
        if (times.empty())
            continue;
        // Only each line's first time must not go back; a repeated line's later times may lie
        // anywhere, and equal times pass.
        if (times.front() < previousFirst) {
            error = {number, "is timed " + lrcTimeText(times.front()) + ", before the line above it (" +
                                 lrcTimeText(previousFirst) + "): times out of order"};
            return false;
        }
        previousFirst = times.front();
        for (double seconds : times)
            entries.push_back({seconds, rest, number});
    }
    // A stable sort interleaves repeated lines' times while keeping source order among equal
    // times.
    std::stable_sort(entries.begin(), entries.end(), [](const LrcEntry& a, const LrcEntry& b) { return a.seconds < b.seconds; });
    for (LrcEntry& entry : entries)
        entry.seconds -= offsetSeconds;

    for (std::size_t i = 0; i < entries.size(); ++i) {
        LyricLine line;
        std::string problem;
        if (!lrcWords(entries[i], line, problem)) {
            lyrics.skipped.push_back({entries[i].sourceLine, problem});
            continue;
        }
        if (line.syllables.empty())
            continue;  // a time alone: the line above ends here
        const bool wordTimes = entries[i].text.find('<') != std::string::npos;
        if (!wordTimes) {
            // The span reaches the next entry's time, which may be a time alone; the last line is
            // limited only by its own length.
            const double next = i + 1 < entries.size() ? entries[i + 1].seconds : HUGE_VAL;
            spreadWords(line, entries[i].seconds, next - entries[i].seconds);
        }
        for (std::size_t s = 1; s < line.syllables.size(); ++s)
            if (line.syllables[s].seconds < line.syllables[s - 1].seconds) {
                error = {line.sourceLine, "has the word '" + line.syllables[s].text + "' timed " +
                                              lrcTimeText(line.syllables[s].seconds + offsetSeconds) +
                                              ", before the word before it: times out of order"};
                return false;
            }
        lyrics.lines.push_back(line);
    }
    return finish(lyrics, error);
}

bool readUltraStar(const std::string& text, TimedLyrics& lyrics, LyricProblem& error)
{
    lyrics = TimedLyrics();
    if (!checkUtf8(text, error))
        return false;
    const std::vector<std::string> source = splitLines(text);
    double bpm = 0, gapMs = 0;
    int bpmLine = 0;
    bool relative = false;
    std::size_t n = 0;
    for (; n < source.size(); ++n) {
        const std::string line = trim(source[n]);
        if (line.empty())
            continue;
        if (line.front() != '#')
            break;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            lyrics.skipped.push_back({static_cast<int>(n) + 1, "has a malformed tag: '" + line.substr(0, 40) + "'"});
            continue;
        }
        std::string name = line.substr(1, colon - 1);
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        const std::string value = trim(line.substr(colon + 1));
        bool good = true;
        if (name == "TITLE")
            lyrics.title = value;
        else if (name == "ARTIST")
            lyrics.artist = value;
        else if (name == "BPM") {
            // A BPM below 1 or from 10000 up is refused; the last #BPM line is kept for the error
            // below.
            good = decimal(value, bpm) && bpm >= 1 && bpm < 10000;
            bpmLine = static_cast<int>(n) + 1;
        } else if (name == "GAP") {
            double read = 0;
            good = decimal(value, read) && std::fabs(read) < 1e9;
            if (good)
                gapMs = read;
        }
        else if (name == "RELATIVE")
            relative = value == "YES" || value == "yes";
        if (!good) {
            lyrics.skipped.push_back({static_cast<int>(n) + 1, "has a malformed #" + name + " tag: '" + value.substr(0, 40) + "'"});
            // A refused #BPM clears any earlier good one, so the song fails rather than using it.
            if (name == "BPM")
                bpm = 0;
        }
    }
    if (bpm <= 0) {
        error = {bpmLine, bpmLine ? "has no usable #BPM, so no note can be timed" : "has no #BPM tag, so no note can be timed"};
        return false;
    }
    // A note beat is a quarter of the #BPM beat: #BPM 300 gives 60 / 1200 = 0.05 s.
    const double beatSeconds = 60.0 / (4.0 * bpm);
    // Added to every note's beat; it grows only in RELATIVE files, at each line break.
    long lineBase = 0;
    double previousSeconds = -HUGE_VAL;
    LyricLine current;
    bool spaceBefore = false;
    bool otherVoice = false;  // in a duet's second voice
    auto endLine = [&]() {
        if (!current.syllables.empty())
            lyrics.lines.push_back(current);
        current = LyricLine();
        spaceBefore = false;
    };
    for (; n < source.size(); ++n) {
        const int number = static_cast<int>(n) + 1;
        const std::string& raw = source[n];
        if (trim(raw).empty())
            continue;
        const char kind = trim(raw).front();
        if (kind == 'E')
            break;
        std::istringstream fields(trim(raw).substr(1));
        if (kind == '-') {
            long first = 0, second = 0;
            if (!(fields >> first)) {
                lyrics.skipped.push_back({number, "has a malformed line break: '" + trim(raw).substr(0, 40) + "'"});
                continue;
            }
            endLine();
            // In RELATIVE files the base grows by the break's second number when given, else its
            // first: "- 40 44" adds 44.
            if (relative)
                lineBase += (fields >> second) ? second : first;
            continue;
        }
        if (kind == 'P') {
            // A duet: only the first voice is sung on the prompter.
            endLine();
            // Only "P1" or "P 1" selects the first voice; any other P line hides the notes that
            // follow until the next P line.
            otherVoice = trim(trim(raw).substr(1)) != "1";
            continue;
        }
        if (kind == '#' || otherVoice)
            continue;
        // The body is cut from the untrimmed line, so the syllable keeps the spaces that mark word
        // ends.
        const std::string body = raw.substr(raw.find(kind) + 1);
        std::size_t at = 0;
        long numbers[3] = {0, 0, 0};
        // Only the note kinds ':', '*', 'F', 'R' and 'G' are read; any other first character makes
        // a malformed note.
        bool good = std::string(":*FRG").find(kind) != std::string::npos;
        // Three whole numbers follow, each optionally negative and nine characters at most; a lone
        // '-' is refused.
        for (int k = 0; k < 3 && good; ++k) {
            while (at < body.size() && isSpace(body[at]))
                ++at;
            const std::size_t start = at;
            if (at < body.size() && body[at] == '-')
                ++at;
            while (at < body.size() && body[at] >= '0' && body[at] <= '9')
                ++at;
            good = at > start && at - start <= 9 && body[at - 1] != '-';
            if (good)
                numbers[k] = std::strtol(body.substr(start, at - start).c_str(), nullptr, 10);
        }
        // Exactly one space or tab after the third number separates; the rest is the syllable, so
        // ": 0 2 5  so" gives " so", which starts a word.
        if (!good || at >= body.size() || !isSpace(body[at])) {
            lyrics.skipped.push_back({number, "has a malformed note: '" + trim(raw).substr(0, 40) + "'"});
            continue;
        }
        const std::string syllable = body.substr(at + 1);
        // With #GAP 1500, #BPM 300 and a note at beat 20: 1.5 + 20 * 0.05 = 2.5 s.
        const double seconds = gapMs / 1000.0 + static_cast<double>(lineBase + numbers[0]) * beatSeconds;
        if (seconds < previousSeconds) {
            error = {number, "starts at beat " + std::to_string(numbers[0]) + ", before the note above it: times out of order"};
            return false;
        }
        previousSeconds = seconds;
        if (trim(syllable) == "~" || trim(syllable).empty()) {
            // A hold makes no syllable, but a trailing space on it still ends the word before.
            if (!current.syllables.empty() && !syllable.empty() && isSpace(syllable.back()))
                spaceBefore = true;
            continue;  // held on from the syllable before
        }
        if (current.syllables.empty())
            current.sourceLine = number;
        appendPiece(current, seconds, syllable, spaceBefore);
    }
    endLine();
    return finish(lyrics, error);
}

bool read(const std::string& text, TimedLyrics& lyrics, LyricProblem& error)
{
    // The format is chosen by the first non-blank line in the first 64 KiB: '#' means UltraStar,
    // anything else LRC; an all-blank text goes to LRC, which then reports no timed line.
    for (const std::string& line : splitLines(text.substr(0, 65536)))
        if (!trim(line).empty())
            return trim(line).front() == '#' ? readUltraStar(text, lyrics, error) : readLrc(text, lyrics, error);
    return readLrc(text, lyrics, error);
}

}  // namespace lyrics
}  // namespace tavoFramework
