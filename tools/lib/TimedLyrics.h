// Timed lyrics as karaoke players keep them, read from their text: LRC with a time per line,
// enhanced LRC with a time per word, and UltraStar with a note per syllable. The readers are pure
// (text in, syllables and problems out), so they can be tested and fuzzed without files.
//
// Timing rules:
// - LRC "[mm:ss.xx]text": the line's words share the time from its own time to the next line's
//   time (a line of its own with no text ends the line before it), each starting when the
//   characters before it (code points, the single spaces between words included) have had their
//   share. A line lasts at most lrcSecondsPerCharacter per character, so a line before a long
//   instrumental does not drag its words over the gap; the last line lasts exactly that.
//   A line with several time tags is sung at each of them.
// - Enhanced LRC: "<mm:ss.xx>" before a word or part of a word starts it; a part without a space
//   before the next tag continues the word. A line mixes both forms: text before its first word
//   time starts at the line's time.
// - UltraStar: beat b lies at #GAP ms + b quarter-beats of #BPM (b * 60 / (4 * BPM) s). Every note
//   kind (":", "*", "F", "R", "G") is one syllable; a syllable of only "~" holds the one before.
//   "-" ends a line; "E" ends the song; with "#RELATIVE:YES" the beats of a line count from the
//   line break's last number. Of a duet ("P1", "P2") only the first voice is read.
// - [offset:ms] makes the lyrics that much earlier (positive) or later (negative).
#pragma once

#include <string>
#include <vector>

namespace tavoFramework {

struct LyricSyllable {
    double seconds = 0;    // start, in seconds of the song
    std::string text;      // without the spaces around it; never empty
    bool endsWord = true;  // false when the next syllable of the line continues the same word
};

struct LyricLine {
    std::vector<LyricSyllable> syllables;  // in time order, at least one
    int sourceLine = 0;                    // line of the text it came from, from 1
};

// A line the reader could not use, or the reason it read nothing; line 0 is the whole text.
struct LyricProblem {
    int line = 0;
    std::string message;
};

struct TimedLyrics {
    std::string title;   // from [ti:] or #TITLE; empty when not given
    std::string artist;  // from [ar:] or #ARTIST
    std::vector<LyricLine> lines;         // in time order
    std::vector<LyricProblem> skipped;    // malformed lines, named and left out
};

namespace lyrics {

constexpr double lrcSecondsPerCharacter = 0.2;

// Reads LRC or enhanced LRC. False with `error` set when the text is not UTF-8, holds no timed
// line, or has times out of order; `skipped` then says what else was wrong.
bool readLrc(const std::string& text, TimedLyrics& lyrics, LyricProblem& error);
// Reads an UltraStar song text. False with `error` set as readLrc, or without a usable #BPM.
bool readUltraStar(const std::string& text, TimedLyrics& lyrics, LyricProblem& error);
// UltraStar when the first line that is not blank starts with "#", LRC otherwise.
bool read(const std::string& text, TimedLyrics& lyrics, LyricProblem& error);

// The first line (from 1) that is not UTF-8, 0 when all of it is.
int firstLineNotUtf8(const std::string& text);
// How many code points `text` holds (UTF-8).
std::size_t characters(const std::string& text);
// `seconds` as LRC writes a time: "mm:ss.xx".
std::string lrcTimeText(double seconds);

}  // namespace lyrics

}  // namespace tavoFramework
