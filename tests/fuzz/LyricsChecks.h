// What holds for every result of the timed-lyrics readers, whatever text they were given.
#pragma once

#include <cmath>

#include "tests/fuzz/FuzzInput.h"
#include "tools/lib/TimedLyrics.h"

namespace tavoFuzz {

// Checks one reader result. `read` selects which rules apply, so the caller passes the reader's
// return value together with both out-values as the reader left them.
inline void checkLyrics(bool read, const tavoFramework::TimedLyrics& lyrics, const tavoFramework::LyricProblem& error)
{
    if (!read) {
        // A refusal needs a message. Its line may be 0, unlike a skipped line below, so a refusal
        // need not point at a line of the text.
        check(!error.message.empty() && error.line >= 0, "a refusal without a reason");
        return;
    }
    check(!lyrics.lines.empty(), "lyrics read without a line");
    for (const tavoFramework::LyricLine& line : lyrics.lines) {
        check(!line.syllables.empty() && line.sourceLine > 0, "an empty line, or one from no line of the text");
        check(line.syllables.back().endsWord, "a line ends inside a word");
        // Times restart from 0 for each line, so every syllable's time must be at least 0 and no
        // earlier than the one before it in the same line. Equal times pass.
        double previous = 0;
        for (const tavoFramework::LyricSyllable& syllable : line.syllables) {
            check(std::isfinite(syllable.seconds) && syllable.seconds >= previous, "a syllable's time is not finite, not from 0 on, or out of order");
            check(!syllable.text.empty() && syllable.text.find_first_of(" \t\r\n") == std::string::npos,
                  "a syllable is empty or holds a space or line end");
            // A result of 0 is taken to mean the syllable text passed the UTF-8 check.
            check(tavoFramework::lyrics::firstLineNotUtf8(syllable.text) == 0, "a syllable is not UTF-8");
            previous = syllable.seconds;
        }
    }
    for (const tavoFramework::LyricProblem& skipped : lyrics.skipped)
        check(skipped.line > 0 && !skipped.message.empty(), "a skipped line without its number or reason");
}

}  // namespace tavoFuzz
