// The karaoke prompter: time codes and dots are read once at load; update derives the point's
// place, hop and the strip's scroll from show time alone, so jumps in time need no history.
#include "layers/Layer_Prompter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "gl/GL_Texture.h"
#include "gl/GL_TextureManager.h"
#include "platform/DebugOutput.h"
#include "platform/Files.h"
#include "platform/FileRead.h"
#include "platform/OpenGL.h"
#include "platform/Trace.h"
#include "sync/Sync_ControllerList.h"

namespace tavoFramework {

namespace {

const char* const module = "promptalong";
const char* const timeCodeFile = "karaoke//mytirrel_timecode.txt";
const char* const dotsFile = "karaoke//dots.png";
const char* const lyricsFile = "karaoke//lyrics.png";
const char* const pointFile = "karaoke//derspringendepunkt.png";

// Geometry of the lyrics and dots pictures: 1024 x 4096 pixels, line n starts at row 39.77 n and
// carries its dots on the row the walk from row 20 reaches.
constexpr float lineHeight = 39.77f;
constexpr float firstDotRow = 20.0f;
constexpr float pictureWidth = 1024.0f;
constexpr float pictureHeight = 4096.0f;

// The point enters a line from here and leaves it towards the right edge (dots-picture pixels).
constexpr float pointEntryX = -10.0f;
constexpr float pointExitX = 1260.0f;

// The strip scrolls to the next line during the last part of a line change (seconds).
constexpr float scrollTime = 0.7f;

// Largest time-code file read, in bytes: a syllable every tenth of a second through the whole
// show (2105 s), each with the longest text a line keeps, is about 6 MB.
constexpr std::size_t maxTimeCodeFileBytes = 8u * 1024u * 1024u;

// Skipped lines named one by one per file; the rest are counted in one line.
constexpr int namedSkippedLines = 20;

}  // namespace

void Layer_Prompter::prefetch()
{
    prefetchImageFile(dotsFile);
    prefetchImageFile(lyricsFile);
    prefetchImageFile(pointFile);
}

bool Layer_Prompter::load(GL_TextureManager* textures, Sync_ControllerList* controllers)
{
    const platform::LoadResult timeCodes = readTimeCodes(timeCodeFile);
    if (timeCodes.outcome == platform::LoadResult::Missing)
        Trace::write(WARNING, module, "unable to load file: %s", platform::filePath(timeCodeFile).c_str());
    else if (timeCodes && entries.empty())
        Trace::write(WARNING, module, "no time codes in file: %s", platform::filePath(timeCodeFile).c_str());

    const platform::LoadResult dots = readDots();
    if (dots)
        dotsLoaded = true;
    else if (dots.outcome == platform::LoadResult::Missing)
        Trace::write(WARNING, module, "unable to load file: %s", platform::filePath(dotsFile).c_str());

    lyrics = textures->getRequiredTexture(lyricsFile, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, module);
    pointPicture = textures->getRequiredTexture(pointFile, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, module);

    pointSize = controllers->findOrCreate("Karaoke: Point Size");
    pointOffset = controllers->findOrCreate("Karaoke: Point Offset (Y)");
    fontScale = controllers->findOrCreate("Karaoke: Font Scale");
    textPosition = controllers->findOrCreate("Karaoke: Text Position (Y)");
    transparency = controllers->findOrCreate("Karaoke: Text Transparency");
    return true;
}

platform::LoadResult Layer_Prompter::readDots()
{
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, bytesPerPixel = 0;
    const platform::LoadResult dots = loadImageFile(dotsFile, pixels, width, height, bytesPerPixel);
    if (!dots)
        return dots;
    const std::unique_ptr<unsigned char[]> owned(pixels);
    const std::size_t found = assignDots(owned.get(), width, height, bytesPerPixel);
    if (found < entries.size())
        Trace::write(WARNING, module,
                     "%s gives %zu dots for %zu syllables: expected one dot per syllable on the rows 20 + 39.77 n "
                     "of a picture laid out like the lyrics (this one is %d x %d); syllables without a dot "
                     "sit at the left edge",
                     platform::filePath(dotsFile).c_str(), found, entries.size(), width, height);
    return dots;
}

void Layer_Prompter::reloadFiles(const std::vector<std::string>& changed)
{
    const auto named = [&changed](const char* file) {
        return std::find(changed.begin(), changed.end(), platform::filePath(file)) != changed.end();
    };
    const bool timeCodesChanged = named(timeCodeFile);
    const bool dotsChanged = named(dotsFile);
    if (!timeCodesChanged && !dotsChanged)
        return;

    std::vector<Entry> loaded;
    loaded.swap(entries);  // the entries in use, restored when the new files are refused
    bool rebuilt = false;
    if (timeCodesChanged) {
        const platform::LoadResult timeCodes = readTimeCodes(timeCodeFile);
        if (timeCodes.outcome == platform::LoadResult::Missing)
            Trace::write(WARNING, module, "%s is gone; the time codes loaded from it stay in use",
                         platform::filePath(timeCodeFile).c_str());
        else if (timeCodes && entries.empty())
            Trace::write(WARNING, module, "no time codes in file: %s; the time codes loaded before stay in use",
                         platform::filePath(timeCodeFile).c_str());
        rebuilt = timeCodes && !entries.empty();
    }
    if (!rebuilt)
        entries = loaded;
    for (Entry& entry : entries) {
        entry.dotX = 0;
        entry.line = 0;
    }

    const platform::LoadResult dots = readDots();
    if (dots) {
        dotsLoaded = true;
    } else {
        if (dots.outcome == platform::LoadResult::Missing && dotsChanged)
            Trace::write(WARNING, module, "%s is gone; the dots loaded from it stay in use",
                         platform::filePath(dotsFile).c_str());
        // Each syllable keeps the dot it had.
        for (std::size_t i = 0; i < entries.size() && i < loaded.size(); ++i) {
            entries[i].dotX = loaded[i].dotX;
            entries[i].line = loaded[i].line;
        }
    }
    if (rebuilt || dots)
        Trace::write(INFO, module, "%zu syllables reloaded from %s and %s", entries.size(),
                     platform::filePath(timeCodeFile).c_str(), platform::filePath(dotsFile).c_str());
    // The place in the song is show time's: the next frame's update finds it again, and a paused
    // show (no updates) must not keep an index beyond the new entries.
    follow(lastTime);
}

platform::LoadResult Layer_Prompter::readTimeCodes(const char* name)
{
    platform::LoadResult result;
    std::vector<unsigned char> text;
    const platform::ReadStatus read = platform::readWholeFile(name, maxTimeCodeFileBytes, text, result.error);
    if (read == platform::ReadStatus::Missing)
        return result;
    if (read != platform::ReadStatus::Read) {
        result.outcome = platform::LoadResult::Refused;
        Trace::write(WARNING, module, "%s is not loaded: it %s", platform::filePath(name).c_str(), result.error.c_str());
        return result;
    }
    parseTimeCodes(reinterpret_cast<const char*>(text.data()), text.size(), name, entries);
    result.outcome = platform::LoadResult::Loaded;
    return result;
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The fields of a time code and their largest values (frames at 30 per second).
struct TimeCodeField {
    const char* name;
    int largest;
};
const TimeCodeField timeCodeFields[4] = {{"hours", 23}, {"minutes", 59}, {"seconds", 59}, {"frames", 29}};

// Reads the four numbers a time-code line begins with, each followed by white space or the line
// end. On success `textStart` is where the rest of the line begins; otherwise `error` says why
// the line is refused.
bool readTimeCode(const char* line, std::size_t length, int (&numbers)[4], std::size_t& textStart, std::string& error)
{
    std::size_t at = 0;
    for (int field = 0; field < 4; ++field) {
        while (at < length && isBlank(line[at]))
            ++at;
        const std::size_t start = at;
        const bool negative = at < length && line[at] == '-';
        if (negative)
            ++at;
        const std::size_t firstDigit = at;
        while (at < length && isDigit(line[at]))
            ++at;
        if (at == firstDigit || (at < length && !isBlank(line[at]))) {
            error = "it does not begin with four numbers (hours, minutes, seconds, frames)";
            return false;
        }
        // Leading zeros aside, a value in range has at most two digits: longer ones are refused
        // before they are converted, so no value overflows. The digits are converted here, within
        // the line: the text need not end in a NUL.
        std::size_t significant = firstDigit;
        while (significant + 1 < at && line[significant] == '0')
            ++significant;
        const TimeCodeField& f = timeCodeFields[field];
        int value = 0;
        for (std::size_t digit = significant; digit < at && value <= f.largest; ++digit)
            value = value * 10 + (line[digit] - '0');
        if (negative || value > f.largest) {
            error = std::string(f.name) + " " + std::string(line + start, at - start) + " is not between 0 and " +
                      std::to_string(f.largest);
            return false;
        }
        numbers[field] = value;
    }
    textStart = at;
    return true;
}

}  // namespace

void Layer_Prompter::parseTimeCodes(const char* text, std::size_t size, const char* name, std::vector<Entry>& entries)
{
    const std::string shownName = platform::filePath(name);
    int lineNumber = 0;
    int skipped = 0;
    for (std::size_t lineStart = 0; lineStart < size;) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < size && text[lineEnd] != '\n')
            ++lineEnd;
        const char* line = text + lineStart;
        const std::size_t length = lineEnd - lineStart;
        lineStart = lineEnd + 1;
        ++lineNumber;

        std::size_t firstVisible = 0;
        while (firstVisible < length && isBlank(line[firstVisible]))
            ++firstVisible;
        if (firstVisible == length)
            continue;  // a blank line holds no syllable

        int numbers[4] = {};
        std::size_t textStart = 0;
        std::string error;
        const bool timed = readTimeCode(line, length, numbers, textStart, error);

        // The rest of the line behind a full stop, cut to the field; for a refused line, the
        // whole line for the warning.
        Entry entry = {};
        std::size_t textLength = 0;
        entry.text[textLength++] = '.';
        for (std::size_t i = timed ? textStart : 0; i < length; ++i) {
            if (line[i] != '\r' && textLength < sizeof entry.text - 1)
                entry.text[textLength++] = line[i];
        }
        if (!timed) {
            if (++skipped <= namedSkippedLines)
                Trace::write(WARNING, module, "%s line %d skipped: %s: \"%s\"", shownName.c_str(), lineNumber,
                             error.c_str(), entry.text + 1);
            continue;
        }
        entry.time = static_cast<float>(numbers[0]) * 3600.0f + static_cast<float>(numbers[1]) * 60.0f +
                     static_cast<float>(numbers[2]) + static_cast<float>(numbers[3]) / 30.0f;
        entries.push_back(entry);
    }
    if (skipped > namedSkippedLines)
        Trace::write(WARNING, module, "%s: %d more lines skipped, not named one by one", shownName.c_str(),
                     skipped - namedSkippedLines);
}

std::size_t Layer_Prompter::assignDots(const unsigned char* pixels, int width, int height, int bytesPerPixel)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    std::vector<int> lit;  // x of the pixels of the run being walked
    lit.reserve(static_cast<std::size_t>(width));
    std::size_t entry = 0;
    int line = 0;
    for (float y = firstDotRow; static_cast<float>(height) > y; y += lineHeight, ++line) {
        const unsigned char* row = pixels + static_cast<std::size_t>(y) * rowBytes;
        int dots = 0;
        lit.clear();
        for (int x = 0; x < width; ++x) {
            if (row[static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel)] != 0) {
                lit.push_back(x);
                continue;
            }
            if (lit.empty())
                continue;
            float sum = 0;
            for (int litX : lit)
                sum += static_cast<float>(litX);
            const float dotX = sum / static_cast<float>(lit.size());
            ++dots;
            if (entry < entries.size()) {
                entries[entry].dotX = dotX;
                entries[entry].line = line;
                platform::debugPrintf("%.2f\n", dotX);
            }
            ++entry;
            lit.clear();
        }
        // A run still lit at the right edge is no dot.
        platform::debugPrintf("line: %d, dots per line: %d\n", line, dots);
    }
    return entry;
}

void Layer_Prompter::update(const Demo_FrameTime& frameTime)
{
    lastTime = frameTime.time;
    follow(frameTime.time);
}

void Layer_Prompter::follow(float t)
{
    const int previous = current;
    fade = 0;
    current = -1;
    if (entries.empty()) {
        next = 0;
        point = pointEntryX;
        hop = 0;
        return;
    }

    const int last = static_cast<int>(entries.size()) - 1;
    if (entries[static_cast<std::size_t>(last)].time <= t) {
        current = last;
    } else {
        for (int i = 0; i < last; ++i) {
            if (entries[static_cast<std::size_t>(i)].time <= t && t < entries[static_cast<std::size_t>(i) + 1].time) {
                current = i;
                if (current != previous)
                    platform::debugPrintf("%d, %s\n", i, entries[static_cast<std::size_t>(i)].text);
                break;
            }
        }
    }
    next = current + 1 > last ? last : current + 1;

    const Entry& to = entries[static_cast<std::size_t>(next)];
    if (current == next) {
        // The last syllable has begun: the point rests on its dot.
        point = to.dotX;
        hop = 0;
        return;
    }

    // Interval from the current syllable (or the show's start) to the next one. It is never empty
    // once a syllable is current; before a first syllable at or before 0 s it is, and the point
    // then waits at its entry.
    const float untilNext = to.time - t;
    float fromX, toX, span;
    bool lineChange = false;
    if (current == -1) {
        fromX = pointEntryX;
        toX = to.dotX;
        span = to.time;
    } else {
        const Entry& from = entries[static_cast<std::size_t>(current)];
        span = to.time - from.time;
        lineChange = to.line != from.line;
        if (!lineChange) {
            fromX = from.dotX;
            toX = to.dotX;
        } else if (untilNext / span < 0.25f) {
            fromX = pointEntryX;  // the last quarter: in from the left towards the new line's dot
            toX = to.dotX;
        } else {
            fromX = from.dotX;  // the first three quarters: out to the right
            toX = pointExitX;
        }
    }
    const float u = span > 0 ? 1.0f - untilNext / span : 0.0f;
    const float u3 = u * u * u;
    point = u3 * toX + (1.0f - u3) * fromX;
    hop = 3.0f * std::sin(3.141f * (1.0f - u * u));

    if (lineChange) {
        if (span < scrollTime) {
            fade = u * u;
        } else if (untilNext < scrollTime) {
            const float w = 1.0f - untilNext / scrollTime;
            fade = w * w;
        }
    }
}

void Layer_Prompter::render()
{
    if (entries.empty() || !dotsLoaded)
        return;
    const float opacity = transparency->value;
    const float scale = 1.0f + 5.0f * fontScale->value;
    const float shownLine = current == -1 ? 0.0f : static_cast<float>(entries[static_cast<std::size_t>(current)].line) + fade;
    const float scroll = shownLine * lineHeight / pictureHeight;  // texture rows of the lines above

    // A 1280 x 720 screen with y pointing down; the 1024-unit strip centred, its top at the text
    // position (0 the bottom edge, 1 the top edge), scaled by the font scale.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, 1280, 720, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (lyrics)
        lyrics->bind(GL_TEXTURE0);
    glTranslatef(640.0f - 512.0f * scale, (1.0f - textPosition->value) * 720.0f, 0.0f);
    glScalef(scale, scale, 0.0f);
    glColor3f(1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    if (lyrics) {
        glMatrixMode(GL_TEXTURE);
        glTranslatef(0.0f, scroll, 0.0f);
        glMatrixMode(GL_MODELVIEW);
        drawStrip(opacity);
        lyrics->unbind();
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }

    glColor4f(1, 1, 1, opacity);
    if (pointPicture) {
        pointPicture->bind(GL_TEXTURE0);
        glTranslatef(point, 5.0f - 45.0f * pointOffset->value - 10.0f * hop, 0.0f);
        drawPoint();
        pointPicture->unbind();
    }

    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Five bands of the strip, in strip units (the picture's pixels): a fade-in above the line, the
// line itself, a darkening edge, the whole next line at 0.3 of the opacity (its letters reach
// row 80, 39.77 + 40), and a short fade-out below it, so neither line is cut off.
void Layer_Prompter::drawStrip(float opacity)
{
    struct Band {
        float top, bottom;
        float topColour[4], bottomColour[4];
    };
    const Band bands[] = {
        {-3, 7, {1, 1, 1, 0}, {1, 1, 1, opacity}},
        {7, 40, {1, 1, 1, opacity}, {1, 1, 1, opacity}},
        {40, 45, {1, 1, 1, opacity}, {0.4f, 0.4f, 0.4f, 0.3f * opacity}},
        {45, 80, {1, 1, 1, 0.3f * opacity}, {1, 1, 1, 0.3f * opacity}},
        {80, 85, {1, 1, 1, 0.3f * opacity}, {1, 1, 1, 0}},
    };
    glBegin(GL_QUADS);
    for (const Band& band : bands) {
        glColor4fv(band.topColour);
        glTexCoord2f(0, band.top / pictureHeight);
        glVertex2f(0, band.top);
        glTexCoord2f(1, band.top / pictureHeight);
        glVertex2f(pictureWidth, band.top);
        glColor4fv(band.bottomColour);
        glTexCoord2f(1, band.bottom / pictureHeight);
        glVertex2f(pictureWidth, band.bottom);
        glTexCoord2f(0, band.bottom / pictureHeight);
        glVertex2f(0, band.bottom);
    }
    glEnd();
}

void Layer_Prompter::drawPoint()
{
    const float h = 5.0f * (5.0f * pointSize->value + 0.5f);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-h, h);
    glTexCoord2f(1, 0);
    glVertex2f(h, h);
    glTexCoord2f(1, 1);
    glVertex2f(h, -h);
    glTexCoord2f(0, 1);
    glVertex2f(-h, -h);
    glEnd();
}

}  // namespace tavoFramework
