// Layout of the lyrics: every line centred across the picture, its baseline placed so that the
// ink of all lines (with their shadow) sits in the middle of the rows the strip shows fully.
#include "tools/lib/KaraokeSheet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "tools/lib/FontFace.h"

namespace tavoFramework {

namespace {

const int shadowRadius = 1;               // two box blurs of this radius spread the shadow
// Reach of the shadow past the ink on each side; the ink extents, the centring margins and the fit
// checks are all widened by it.
const int shadowSpread = 2 * shadowRadius;
const Colour white{1, 1, 1, 1};
const Colour shadow{0, 0, 0, 0.6f};

}  // namespace

std::string KaraokeSheet::timeCode(double seconds)
{
    // Whole frames at 30 per second, then split into hours, minutes, seconds and frames: 1.5 s
    // gives 45 frames and "0 0 1 15".
    const long frames = static_cast<long>(std::floor(seconds * 30.0 + 0.5));
    char text[64];
    std::snprintf(text, sizeof text, "%ld %ld %ld %ld", frames / 108000, frames / 1800 % 60, frames / 30 % 60,
                  frames % 30);
    return text;
}

std::vector<int> KaraokeSheet::scanRows()
{
    std::vector<int> rows;
    // Accumulating in single precision and truncating each value gives the prompter's own rows:
    // 20, 59, 99 and on.
    for (float y = firstDotRow; static_cast<float>(height) > y; y += lineStep)
        rows.push_back(static_cast<int>(y));
    return rows;
}

bool KaraokeSheet::build(const Score& score, const std::string& fontPath, std::string& error)
{
    FontFace font;
    if (!font.open(fontPath, fontSize, error))
        return false;
    const std::vector<int> rows = scanRows();
    // Line n is placed on scan row n, so there must be a row for every line.
    if (score.lines.size() > rows.size()) {
        error = std::to_string(score.lines.size()) + " lines do not fit the lyrics picture";
        return false;
    }

    std::vector<FontFace::Layout> layouts;
    // One baseline offset serves all strips, taken from the ink union widened by the shadow. A
    // union from -22 to 6 is 28 rows in the 33-row band, so the offset is 7 + 2.5 + 22 = 31.5 and
    // the ink lies at rows 9.5 to 37.5 of each strip.
    int inkTop = INT_MAX, inkBottom = INT_MIN;
    for (const ScoreLine& line : score.lines) {
        layouts.push_back(font.layout(line.text()));
        inkTop = std::min(inkTop, layouts.back().inkTop - shadowSpread);
        inkBottom = std::max(inkBottom, layouts.back().inkBottom + shadowSpread);
    }
    // Baseline below the line's start that centres the tallest ink in the fully shown rows.
    const double baselineOffset = bandTop + (bandBottom - bandTop - (inkBottom - inkTop)) / 2.0 - inkTop;

    Canvas text(width, height);
    // Emptied first so a second build does not append to the syllables of an earlier one.
    sheetSyllables.clear();
    for (std::size_t n = 0; n < score.lines.size(); ++n) {
        const ScoreLine& line = score.lines[n];
        const FontFace::Layout& placed = layouts[n];
        const float lineStart = lineStep * static_cast<float>(n);
        const int baseline = static_cast<int>(std::floor(lineStart + baselineOffset + 0.5));
        // Centres the ink, not the pen: ink from 3 to 503 gives x = 262 - 3 = 259, so the ink
        // covers columns 262 to 762.
        const int x = (width - (placed.inkRight - placed.inkLeft)) / 2 - placed.inkLeft;
        if (baseline + inkTop < lineStart + bandTop || baseline + inkBottom > lineStart + bandBottom ||
            x + placed.inkLeft - shadowSpread < 0 || x + placed.inkRight + shadowSpread > width) {
            error = "line " + std::to_string(n) + " (\"" + line.text() + "\") does not fit its strip";
            return false;
        }
        font.draw(text, line.text(), x, baseline, white);

        // Runs on one line need a blank column between them; -2 lets the first run start at column
        // 0.
        int previousRight = -2;
        const auto ranges = line.syllableRanges();
        for (std::size_t s = 0; s < line.notes.size(); ++s) {
            int left = INT_MAX, right = INT_MIN;
            // The ranges are character spans of the text from syllableRanges, used here as glyph
            // indices; glyphs without ink are skipped so the dot centres on printed ink.
            for (std::size_t i = ranges[s].first; i < ranges[s].second; ++i) {
                const FontFace::Glyph& glyph = placed.glyphs[i];
                if (glyph.inkRight > glyph.inkLeft) {
                    left = std::min(left, glyph.inkLeft);
                    right = std::max(right, glyph.inkRight);
                }
            }
            if (left == INT_MAX) {
                error = "syllable \"" + line.notes[s].syllable + "\" has nothing to print";
                return false;
            }
            Syllable syllable;
            syllable.seconds = score.seconds(line.notes[s].start);
            syllable.text = line.notes[s].syllable;
            syllable.line = static_cast<int>(n);
            // Middle of the inked columns, truncated: ink from 100 to 121 gives 110 before the
            // line's x is added.
            syllable.dotX = x + (left + right - 1) / 2;
            const int runLeft = syllable.dotX - dotWidth / 2;
            // The run covers dotX - 1 to dotX + 1. After a run ending at 110 the next must start
            // at 112 or later, and no run may reach the last column.
            if (runLeft <= previousRight + 1 || runLeft + dotWidth >= width) {
                error = "the dot of \"" + syllable.text + "\" on line " + std::to_string(n) + " would touch its neighbour";
                return false;
            }
            previousRight = runLeft + dotWidth - 1;
            sheetSyllables.push_back(syllable);
        }
    }
    // The white text is composited over its own shadow picture, so the shadow shows only round the
    // letters.
    Canvas picture = text.halo(shadowRadius, shadow);
    picture.composite(text);
    lyricsPicture = picture.toPng(4);
    return true;
}

bool KaraokeSheet::splitWideLines(std::vector<ScoreLine>& lines, const std::string& fontPath, std::string& error)
{
    FontFace font;
    if (!font.open(fontPath, fontSize, error))
        return false;
    // 1024 - 4 - 16 = 1004 ink columns at most.
    const int widest = width - 2 * shadowSpread - 16;  // a margin at both sides
    auto fits = [&](const ScoreLine& line) {
        const FontFace::Layout placed = font.layout(line.text());
        return placed.inkRight - placed.inkLeft <= widest;
    };
    std::vector<ScoreLine> result;
    for (ScoreLine rest : lines) {
        while (!fits(rest)) {
            // The longest first part that ends a word and fits.
            std::size_t cut = 0;
            ScoreLine first{rest.section, {}};
            // Only proper prefixes are tried, so the rest keeps at least one note and the loop
            // ends; any later prefix that fits moves the cut forward.
            for (std::size_t s = 0; s + 1 < rest.notes.size(); ++s) {
                first.notes.push_back(rest.notes[s]);
                if (rest.notes[s].syllable.back() != '-' && fits(first))
                    cut = s + 1;
            }
            if (cut == 0) {
                error = "a word of the line \"" + rest.text() + "\" is too wide for the lyrics picture";
                return false;
            }
            result.push_back({rest.section, {rest.notes.begin(), rest.notes.begin() + static_cast<std::ptrdiff_t>(cut)}});
            rest.notes.erase(rest.notes.begin(), rest.notes.begin() + static_cast<std::ptrdiff_t>(cut));
        }
        result.push_back(rest);
    }
    lines = result;
    return true;
}

std::string KaraokeSheet::timeCodes() const
{
    std::string file;
    // One line per syllable, in build order: line by line, left to right.
    for (const Syllable& syllable : sheetSyllables)
        file += timeCode(syllable.seconds) + " " + syllable.text + "\n";
    return file;
}

PngImage KaraokeSheet::dots() const
{
    PngImage picture(width, height, 3);
    const std::vector<int> rows = scanRows();
    for (const Syllable& syllable : sheetSyllables)
        for (int x = syllable.dotX - dotWidth / 2; x < syllable.dotX - dotWidth / 2 + dotWidth; ++x) {
            // Each syllable's line is below the row count and its run lies inside the width, as
            // build checked.
            std::uint8_t* pixel = picture.pixel(x, rows[static_cast<std::size_t>(syllable.line)]);
            pixel[0] = pixel[1] = pixel[2] = 255;
        }
    return picture;
}

}  // namespace tavoFramework
