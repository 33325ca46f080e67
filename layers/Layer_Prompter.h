// The karaoke prompter: a strip of the lyrics picture showing the line being sung, the start of
// the next line faintly below it, and a point that hops from syllable to syllable in time.
// Syllable times come from a time-code text file, their places on the lines from a dots picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/FileRead.h"
#include "runtime/Layer_Base.h"

namespace tavoFramework {

class GL_Texture;
class Sync_Controller;

class Layer_Prompter : public Layer_Base {
public:
    // One syllable: a fixed 268-byte record, one per line of the time-code file.
    struct Entry {
        float time;         // start of the syllable, show seconds
        char text[256];     // "." and the rest of its file line, zero-terminated; debugger output only
        float dotX;         // its dot's x in dots-picture pixels; 0 until a dot is assigned
        std::int32_t line;  // its lyrics line, from 0; 0 until a dot is assigned
    };

    // Always true. Without the time-code file (or with an empty one) or without the dots picture
    // the layer draws nothing; each missing file is named in one WARNING.
    // Names its pictures for decoding ahead.
    void prefetch() override;
    bool load(GL_TextureManager* textures, Sync_ControllerList* controllers) override;
    void update(const Demo_FrameTime& frameTime) override;
    void render() override;
    void unload() override {}

    // A changed time-code file or dots picture rebuilds the entries, checked as at load: a file
    // that is refused, gone, or holds no time codes leaves the entries loaded before in use (with
    // one WARNING naming it); a dots picture that cannot be read leaves each entry the dot it had.
    // The point and the strip stay where show time puts them in the new entries.
    void reloadFiles(const std::vector<std::string>& changed) override;

    // Appends the entries of the time-code file `name` (see parseTimeCodes). Missing, silently, when
    // there is no such file; Refused, with one WARNING naming it and the reason, when it is not a
    // regular file (never waited on), cannot be read or is larger than 8 MB; Loaded otherwise.
    platform::LoadResult readTimeCodes(const char* name);

    // Appends to `entries` one entry per line of time-code text (`size` bytes, no terminator
    // needed): lines "h m s f text", hours 0 to 23, minutes and seconds 0 to 59, frames 0 to 29
    // at 30 per second; the text after the numbers is cut to the field. Each line is read as
    // itself: one that does not begin with four such numbers (a number missing, a sign, a value
    // out of its range) is skipped with a WARNING naming `name` and the line, for the first 20 such
    // lines; one more WARNING then counts the rest. Blank lines are skipped silently. Needs no GL.
    static void parseTimeCodes(const char* text, std::size_t size, const char* name, std::vector<Entry>& entries);

    // Walks the dots picture (row 0 first, `bytesPerPixel` bytes a pixel, rows without gaps) line
    // by line and gives the entries, in order, the mean x of each lit run and the line it is on.
    // Returns the number of dots found; entries beyond it keep dot x 0 and line 0.
    std::size_t assignDots(const unsigned char* pixels, int width, int height, int bytesPerPixel);

    // Results of the latest update.
    int currentEntry() const { return current; }  // -1 before the first syllable
    int nextEntry() const { return next; }
    float pointX() const { return point; }        // dots-picture pixels
    float pointHop() const { return hop; }        // 0 to 3
    float scrollFade() const { return fade; }     // 0 (current line) to 1 (next line)

    std::vector<Entry> entries;  // in file order; replaced only by reloadFiles

private:
    // update's work: the point, hop and scroll at show time `t` (seconds).
    void follow(float t);
    // Reads the dots picture into `entries` (assignDots) and says what became of the file. A picture
    // with too few dots is named in a WARNING; a refused one is named by the loader; a missing one
    // is left to the caller to name.
    platform::LoadResult readDots();
    void drawStrip(float opacity);
    void drawPoint();

    Sync_Controller* fontScale = nullptr;
    Sync_Controller* textPosition = nullptr;
    Sync_Controller* pointSize = nullptr;
    Sync_Controller* pointOffset = nullptr;
    Sync_Controller* transparency = nullptr;  // opacity of text and point, 1 opaque
    GL_Texture* lyrics = nullptr;             // borrowed from the texture manager; none when missing
    GL_Texture* pointPicture = nullptr;       // borrowed; none when missing
    bool dotsLoaded = false;
    float point = 0;
    float hop = 0;
    float fade = 0;
    int current = -1;
    int next = 0;
    float lastTime = 0;  // show time of the latest update, seconds
};

static_assert(sizeof(Layer_Prompter::Entry) == 268, "a syllable entry is a 268-byte record");

}  // namespace tavoFramework
