// The editor's timeline: the music's waveform, the time ruler, and the keys and curve of the
// controller being edited, drawn over the screen up to TIMELINE_TOP (EditorLayout.h) in the editor's unit space.
// Time is counted in timeline units (`unitsPerSecond` per second of show time); the visible part
// is the window [`windowStart`, `windowEnd`) of units.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/OpenGL.h"
#include "sync/TempoMap.h"

namespace tavoFramework {

class BitmapFont;
class Sync_Controller;

class Sync_Timeline {
public:
    Sync_Timeline() = default;
    // Deletes the display list while a context is current.
    ~Sync_Timeline();
    Sync_Timeline(const Sync_Timeline&) = delete;  // owns its display list
    Sync_Timeline& operator=(const Sync_Timeline&) = delete;

    // x on screen (0 to 1 across the window) of show time `t` in seconds. Times before the window
    // wrap to far right of the screen, as the unit counts are unsigned.
    float timeToX(float t) const;
    // Show time in seconds at screen x.
    float xToTime(float x) const;
    // Index of the first key of the shown controller whose handle (in the key strip) holds the
    // point; -1 for none, also without a shown controller.
    int keyUnderMouse(float mx, float my) const;
    // Time of the first key of the reference controller within 0.008 of screen x `mx`; -1 for none.
    float snapTime(float mx) const;
    // x on screen of `t`, negative for times before the window (no wrap); for drawing regions.
    float screenX(float t) const;
    // Seconds of the whole show: totalUnits / unitsPerSecond.
    float showSeconds() const;
    // The beat grid's division that fits the window: the finest whose lines lie at least
    // GRID_SPACING apart; Bar without a tempo map.
    GridDivision gridDivision() const;
    // Lines of a grid division lie at least this far apart on screen, or are not drawn.
    static constexpr double GRID_SPACING = 0.01;

    // Recompiles the display list of waveform, keys, curve and ruler. Evaluates the shown
    // controller (its value, currentKey and changed are overwritten by the next frame's evaluation).
    void rebuild();
    // Marks the display list for a rebuild at the next draw's rebuildIfChanged; needs no GL, so
    // input may call it.
    void invalidate();
    // rebuild, unless invalidated or nothing the list shows changed since the latest one (same window, controllers,
    // keys, segments and font). A compiled list per frame keeps the renderer's queued frames holding
    // its data: about 90 MB more at 1280 x 720 on Mesa's software renderer.
    void rebuildIfChanged();
    // Shows the units between range from and range to when they lie more than 0.005 of the screen
    // apart (and rebuilds); in every case the range highlight goes.
    void zoomToRange();
    // Draws background, grid, playhead, the display list, the interval and range highlights and the
    // selection marks. Changes colour, line and point sizes and leaves blending off.
    void draw();

    // Frames of the music, one per unit: the upper 16 bits of each are a signed sample. Units
    // beyond the array are silent.
    std::vector<std::uint32_t> waveform;
    std::uint32_t totalUnits = 1;      // the whole show, in units
    std::uint32_t unitsPerSecond = 1;  // units per second of show time
    float currentTime = 0;             // show time, seconds; set before every draw
    float rangeFrom = 0;               // seconds of the range highlight
    float rangeTo = 0;
    bool rangeVisible = false;
    std::uint32_t windowStart = 0;     // visible units [windowStart, windowEnd)
    std::uint32_t windowEnd = 1;
    BitmapFont* labelFont = nullptr;   // borrowed; no ruler labels without it
    Sync_Controller* controller = nullptr;           // borrowed; the controller shown, or none
    Sync_Controller* referenceController = nullptr;  // borrowed; shown for orientation and snapping
    std::vector<std::int32_t> selection;             // copy of the editor's selected keys
    GLuint displayList = 0;
    std::int32_t selectedInterval = -1;              // copy of the editor's selected interval
    const TempoMap* tempo = nullptr;                 // borrowed; the beat grid on the ruler, none without
    int pixelWidth = 1280;                           // the viewport's width: keys in one pixel column are drawn once
    float loopFrom = 0;                              // seconds of the loop region, shown on the ruler
    float loopTo = 0;
    bool loopVisible = false;                        // a loop region is set
    bool loopActive = false;                         // and on: the show plays it over and over

private:
    // What the display list was compiled from: rebuildIfChanged compares it.
    struct Inputs {
        const Sync_Controller* controller = nullptr;
        const Sync_Controller* reference = nullptr;
        std::uint64_t keysHash = 0;
        std::uint32_t windowStart = 0, windowEnd = 0, totalUnits = 0, unitsPerSecond = 0;
        const BitmapFont* labelFont = nullptr;
        const TempoMap* tempo = nullptr;
        int pixelWidth = 0;
        const std::uint32_t* waveform = nullptr;
        std::size_t waveformSize = 0;
        bool operator==(const Inputs& other) const;
    };
    Inputs currentInputs() const;
    Inputs compiledInputs;
    bool stale = false;  // invalidated since the latest rebuild

    // The shown controller's keys as drawn: the first key of every pixel column that holds one
    // (x and curve y), keys alone in their column, the spans of neighbouring columns whose key
    // lines merge into one rectangle, and where those rectangles and their handles cover the band
    // from its bottom to TIMELINE_TOP.
    struct KeyColumns {
        std::vector<float> xs, ys;
        std::vector<float> single;
        std::vector<std::pair<float, float>> spans;
        std::vector<std::pair<float, float>> covered;
    };
    KeyColumns keyColumns() const;
    // The parts of [0, 1] outside the covered spans (in x order) at least `minWidth` wide, in x order.
    static std::vector<std::pair<float, float>> uncoveredSpans(const std::vector<std::pair<float, float>>& covered,
                                                               float minWidth);
    // Where the key lines leave the band below TIMELINE_TOP visible: a span of merged key lines
    // covers it from the bottom to the top with opaque rectangles (lines, handles, lines), so what
    // lies under them is drawn only in these x ranges, in order, within [0, 1].
    std::vector<std::pair<float, float>> openSpans{{0.0f, 1.0f}};

    // Signed sample of unit `u`, 0 beyond the waveform.
    int sample(std::uint32_t u) const;
    // The first and one-past-last key of `controller` whose time falls inside the window (keys
    // outside it are drawn off screen, so they are skipped).
    void visibleKeys(const Sync_Controller& controller, int& first, int& end) const;
    void recordWaveform() const;
    void recordKeys(const KeyColumns& columns) const;
    void recordReference() const;
    void recordRuler() const;
    // The ruler's ticks of the seconds from firstSecond to lastSecond.
    void recordTicks(std::uint32_t firstSecond, std::uint32_t lastSecond) const;
    void recordGrid() const;
    // The steps of draw, in its unit view; each leaves blending off.
    void drawBackground() const;
    void drawValueGrid() const;
    // The red playhead and the shown controller's value at the current time, as a point.
    void drawCurrentValue(float playheadX) const;
    void drawSelectedInterval() const;
    void drawRange() const;
    void drawLoop() const;
    void drawSelectionMarks() const;
};

}  // namespace tavoFramework
