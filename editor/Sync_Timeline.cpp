// The editor's timeline: unit arithmetic, the compiled drawing of waveform, keys, curve and ruler,
// and the per-frame drawing around it.
#include "editor/Sync_Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/EditorLayout.h"
#include "editor/EditorView.h"
#include "gl/BitmapFont.h"
#include "platform/GLContext.h"
#include "sync/Sync_Controller.h"

namespace tavoFramework {

using namespace editorLayout;

namespace {

constexpr std::uint32_t WAVEFORM_POINTS = 2000;  // most points of one waveform trace
constexpr float SNAP_DISTANCE = 0.008f;
// Key lines narrower than this many pixels do not split what lies under them (uncoveredSpans).
constexpr float MIN_COVERED_PIXELS = 8;

// Screen y of controller value v in the curve band.
float curveY(float v)
{
    return CURVE_BOTTOM + CURVE_HEIGHT * v;
}

// Unit of show time `t`: t times the units per second truncated towards zero; only the low 32 bits
// count, so times before 0 come out as large unit numbers. Non-finite times give unit 0.
std::int64_t unitOf(float t, std::uint32_t unitsPerSecond)
{
    const float product = t * static_cast<float>(unitsPerSecond);
    if (!std::isfinite(product) || std::fabs(product) > 9.0e18f)
        return 0;
    return static_cast<std::int64_t>(product);
}

}  // namespace

Sync_Timeline::~Sync_Timeline()
{
    if (displayList != 0 && platform::glContextCurrent())
        glDeleteLists(displayList, 1);
}

float Sync_Timeline::timeToX(float t) const
{
    const std::uint32_t unit = static_cast<std::uint32_t>(unitOf(t, unitsPerSecond));
    return static_cast<float>(unit - windowStart) / static_cast<float>(windowEnd - windowStart);
}

float Sync_Timeline::xToTime(float x) const
{
    return (static_cast<float>(windowEnd - windowStart) * x + static_cast<float>(windowStart)) /
           static_cast<float>(unitsPerSecond);
}

int Sync_Timeline::keyUnderMouse(float mx, float my) const
{
    if (!controller || my < KEY_STRIP_BOTTOM || my > KEY_STRIP_TOP)
        return -1;
    for (int i = 0; i < controller->keyCount(); ++i) {
        const float x = timeToX(controller->keyTime(i));
        if (x - HANDLE_HALF_WIDTH <= mx && mx <= x + HANDLE_HALF_WIDTH)
            return i;
    }
    return -1;
}

float Sync_Timeline::snapTime(float mx) const
{
    if (!referenceController)
        return -1.0f;
    for (int i = 0; i < referenceController->keyCount(); ++i) {
        const float t = referenceController->keyTime(i);
        if (std::fabs(mx - timeToX(t)) <= SNAP_DISTANCE)
            return t;
    }
    return -1.0f;
}

float Sync_Timeline::screenX(float t) const
{
    const std::int64_t unit = unitOf(t, unitsPerSecond);
    return static_cast<float>(static_cast<double>(unit - static_cast<std::int64_t>(windowStart)) /
                              static_cast<double>(windowEnd - windowStart));
}

float Sync_Timeline::showSeconds() const
{
    return static_cast<float>(static_cast<double>(totalUnits) / unitsPerSecond);
}

GridDivision Sync_Timeline::gridDivision() const
{
    if (!tempo || tempo->empty())
        return GridDivision::Bar;
    const double span = static_cast<double>(windowEnd - windowStart) / unitsPerSecond;
    const double centre = (static_cast<double>(windowStart) + static_cast<double>(windowEnd)) / 2 / unitsPerSecond;
    return tempo->divisionFor(span, centre, GRID_SPACING);
}

int Sync_Timeline::sample(std::uint32_t u) const
{
    if (u >= waveform.size())
        return 0;
    return static_cast<std::int16_t>(waveform[u] >> 16);
}

void Sync_Timeline::visibleKeys(const Sync_Controller& shown, int& first, int& end) const
{
    // Keys before the window wrap to the far right and keys beyond x 1.01 lie past the right edge
    // with their handles; keys are in time order, so the visible ones form one run.
    const auto begin = shown.keys.begin();
    const auto firstKey = std::partition_point(begin, shown.keys.end(), [this](const Sync_Key& key) {
        return unitOf(key.time, unitsPerSecond) < static_cast<std::int64_t>(windowStart);
    });
    const auto endKey = std::partition_point(firstKey, shown.keys.end(), [this](const Sync_Key& key) {
        return timeToX(key.time) <= 1.0f + 2 * HANDLE_HALF_WIDTH;
    });
    first = static_cast<int>(firstKey - begin);
    end = static_cast<int>(endKey - begin);
}

namespace {

// FNV-1a over 64-bit words of a controller's keys and segments, continued from `hash`: a word at
// a time, so that the check of every frame costs little even with a hundred thousand keys.
std::uint64_t hashKeys(const Sync_Controller* controller, std::uint64_t hash)
{
    if (!controller)
        return hash;
    static_assert(sizeof(Sync_Key) == 8 && sizeof(Sync_Segment) == 8, "a key and a segment are one word each");
    const auto add = [&hash](std::uint64_t word) { hash = (hash ^ word) * 1099511628211ull; };
    for (const Sync_Key& key : controller->keys) {
        std::uint64_t word = 0;
        std::memcpy(&word, &key, sizeof word);
        add(word);
    }
    for (const Sync_Segment& segment : controller->segments) {
        std::uint64_t word = 0;
        std::memcpy(&word, &segment, sizeof word);
        add(word);
    }
    add(controller->keys.size());
    add(controller->segments.size());
    return hash;
}

}  // namespace

bool Sync_Timeline::Inputs::operator==(const Inputs& other) const
{
    return controller == other.controller && reference == other.reference && keysHash == other.keysHash &&
           windowStart == other.windowStart && windowEnd == other.windowEnd && totalUnits == other.totalUnits &&
           unitsPerSecond == other.unitsPerSecond && labelFont == other.labelFont && tempo == other.tempo &&
           pixelWidth == other.pixelWidth && waveform == other.waveform &&
           waveformSize == other.waveformSize;
}

Sync_Timeline::Inputs Sync_Timeline::currentInputs() const
{
    Inputs inputs;
    inputs.controller = controller;
    inputs.reference = referenceController;
    inputs.keysHash = hashKeys(referenceController, hashKeys(controller, 14695981039346656037ull));
    inputs.windowStart = windowStart;
    inputs.windowEnd = windowEnd;
    inputs.totalUnits = totalUnits;
    inputs.unitsPerSecond = unitsPerSecond;
    inputs.labelFont = labelFont;
    inputs.tempo = tempo;
    inputs.pixelWidth = pixelWidth;
    inputs.waveform = waveform.data();
    inputs.waveformSize = waveform.size();
    return inputs;
}

void Sync_Timeline::invalidate()
{
    stale = true;
}

void Sync_Timeline::rebuildIfChanged()
{
    if (stale || displayList == 0 || !glIsList(displayList) || !(currentInputs() == compiledInputs))
        rebuild();
}

void Sync_Timeline::rebuild()
{
    compiledInputs = currentInputs();
    stale = false;
    if (displayList != 0 && glIsList(displayList))
        glDeleteLists(displayList, 1);
    if (displayList == 0 || !glIsList(displayList))
        displayList = glGenLists(1);
    const KeyColumns columns = controller ? keyColumns() : KeyColumns{};
    openSpans = uncoveredSpans(columns.covered, MIN_COVERED_PIXELS / static_cast<float>(std::max(pixelWidth, 1)));
    glNewList(displayList, GL_COMPILE);
    recordWaveform();
    if (controller)
        recordKeys(columns);
    if (referenceController && referenceController != controller)
        recordReference();
    recordRuler();
    if (tempo && !tempo->empty())
        recordGrid();
    glEndList();
}

void Sync_Timeline::recordWaveform() const
{
    // One point per pixel column at most: more would draw several in one column. Only the open
    // spans are drawn, each from the point before it to the point after it, on the same points as
    // the whole trace; the key lines cover the rest.
    const std::uint32_t span = windowEnd - windowStart;
    const std::uint32_t points = std::min<std::uint32_t>(WAVEFORM_POINTS, static_cast<std::uint32_t>(std::max(pixelWidth, 1)));
    const std::uint32_t step = std::max<std::uint32_t>(span / points, 1);
    const std::uint32_t lastPoint = (span - 1) / step;  // the last point inside the window
    glColor3f(0.2f, 0.1f, 0.8f);
    for (const auto& open : openSpans) {
        const double from = std::floor(static_cast<double>(open.first) * span / step) - 1;
        const double to = std::ceil(static_cast<double>(open.second) * span / step) + 1;
        const std::uint32_t first = static_cast<std::uint32_t>(std::max(from, 0.0));
        const std::uint32_t last = static_cast<std::uint32_t>(std::min(to, static_cast<double>(lastPoint)));
        for (float base : {WAVEFORM_BOTTOM + TRACE_HEIGHT, WAVEFORM_TOP}) {
            Primitives trace(GL_LINE_STRIP);
            for (std::uint32_t k = first; k <= last; ++k) {
                const std::uint32_t u = windowStart + k * step;
                const float x = static_cast<float>(u - windowStart) / static_cast<float>(span);
                const float n = static_cast<float>(sample(u) + 32768) / 65536.0f;
                trace.vertex(x, base - TRACE_HEIGHT * n);
            }
        }
    }
}

Sync_Timeline::KeyColumns Sync_Timeline::keyColumns() const
{
    KeyColumns columns;
    int first = 0;
    int end = 0;
    visibleKeys(*controller, first, end);
    // One key per pixel column: the first key in a column stands for the others there, so the
    // drawing costs the pixels, not the keys. The next key drawn is the first in a later column.
    const double pixels = std::max(pixelWidth, 1);
    for (int i = first; i < end;) {
        const float x = timeToX(controller->keys[static_cast<std::size_t>(i)].time);
        columns.xs.push_back(x);
        columns.ys.push_back(curveY(controller->keys[static_cast<std::size_t>(i)].value));
        const double nextColumn = (std::floor(static_cast<double>(x) * pixels) + 1) / pixels;
        const auto later = std::partition_point(controller->keys.begin() + i + 1, controller->keys.begin() + end,
                                                [&](const Sync_Key& key) { return timeToX(key.time) < nextColumn; });
        i = static_cast<int>(later - controller->keys.begin());
    }
    // Keys in neighbouring pixel columns make one rectangle of their lines of equal height, so that
    // dense keys cost a few primitives.
    const float pixel = 1.0f / static_cast<float>(pixels);
    const std::vector<float>& xs = columns.xs;
    for (std::size_t k = 0; k < xs.size();) {
        std::size_t last = k;
        while (last + 1 < xs.size() && xs[last + 1] - xs[last] <= 1.5f * pixel)
            ++last;
        if (last == k) {
            columns.single.push_back(xs[k]);
        } else {
            columns.spans.emplace_back(xs[k], xs[last] + pixel);
            // The handles, drawn between the two rectangles, reach HANDLE_HALF_WIDTH past the
            // outer keys: the band is covered from bottom to top where both reach.
            columns.covered.emplace_back(xs[k], xs[last] + std::min(pixel, HANDLE_HALF_WIDTH));
        }
        k = last + 1;
    }
    return columns;
}

std::vector<std::pair<float, float>> Sync_Timeline::uncoveredSpans(const std::vector<std::pair<float, float>>& covered,
                                                                  float minWidth)
{
    // The spans come in x order, from keys in time order. A narrow one is drawn over like the
    // open band: splitting the band's shade and grid lines around it would cost more primitives,
    // every frame, than the pixels it hides.
    std::vector<std::pair<float, float>> open;
    float from = 0;
    for (const auto& span : covered) {
        if (span.second - span.first < minWidth)
            continue;
        if (span.first > from)
            open.emplace_back(from, std::min(span.first, 1.0f));
        from = std::max(from, span.second);
        if (from >= 1)
            break;
    }
    if (from < 1)
        open.emplace_back(from, 1.0f);
    return open;
}

void Sync_Timeline::recordKeys(const KeyColumns& columns) const
{
    const std::vector<float>& xs = columns.xs;
    const std::vector<float>& ys = columns.ys;
    const std::vector<float>& single = columns.single;
    const std::vector<std::pair<float, float>>& spans = columns.spans;
    // The four parts of every key are drawn part by part, so a line-width change needs no new
    // primitive per key.
    const auto runs = [&](float bottom, float top) {
        {
            Primitives lines(GL_LINES);
            for (float x : single)
                lines.line(x, bottom, x, top);
        }
        Primitives rectangles(GL_QUADS);
        for (const auto& span : spans)
            rectangles.rectangle(span.first, bottom, span.second, top);
    };
    glColor3f(0.45f, 0.45f, 0.4f);
    runs(KEY_STRIP_TOP, TIMELINE_TOP);
    glLineWidth(2);
    glColor3f(0.8f, 0.8f, 0.7f);
    {
        Primitives lines(GL_LINES);
        for (std::size_t k = 0; k < xs.size(); ++k)
            lines.line(xs[k], CURVE_BOTTOM, xs[k], ys[k]);
    }
    glLineWidth(1);
    glColor3f(0.2f, 0.2f, 0.7f);
    {
        // Handles that overlap make one rectangle, so that dense keys fill the strip once.
        Primitives handles(GL_QUADS);
        for (std::size_t k = 0; k < xs.size();) {
            std::size_t last = k;
            while (last + 1 < xs.size() && xs[last + 1] - xs[last] <= 2 * HANDLE_HALF_WIDTH)
                ++last;
            handles.rectangle(xs[k] - HANDLE_HALF_WIDTH, KEY_STRIP_BOTTOM, xs[last] + HANDLE_HALF_WIDTH, KEY_STRIP_TOP);
            k = last + 1;
        }
    }
    runs(WAVEFORM_BOTTOM, KEY_STRIP_BOTTOM);

    // The curve, evaluated at 1001 points across the window (the step summed as a 32-bit float).
    glColor3f(0.8f, 0.8f, 0.7f);
    Primitives curve(GL_LINE_STRIP);
    const float span = static_cast<float>(windowEnd - windowStart);
    for (float sx = 0; sx <= 1.0f; sx += 0.001f) {
        controller->evaluate((span * sx + static_cast<float>(windowStart)) / static_cast<float>(unitsPerSecond));
        curve.vertex(sx, curveY(controller->value));
    }
}

void Sync_Timeline::recordReference() const
{
    int first = 0;
    int end = 0;
    visibleKeys(*referenceController, first, end);
    const auto keyX = [this](int i) { return timeToX(referenceController->keys[static_cast<std::size_t>(i)].time); };
    glColor3f(0.15f, 0.15f, 0.1f);
    {
        Primitives lines(GL_LINES);
        for (int i = first; i < end; ++i) {
            const float x = keyX(i);
            lines.line(x, KEY_STRIP_TOP, x, TIMELINE_TOP);
            lines.line(x, KEY_STRIP_BOTTOM, x, WAVEFORM_BOTTOM);
        }
    }
    glLineWidth(2);
    glColor3f(0.2f, 0.2f, 0.0f);
    {
        Primitives lines(GL_LINES);
        for (int i = first; i < end; ++i) {
            const float x = keyX(i);
            lines.line(x, CURVE_BOTTOM, x, curveY(referenceController->keys[static_cast<std::size_t>(i)].value));
        }
    }
    glLineWidth(1);
}

void Sync_Timeline::recordRuler() const
{
    {
        const AlphaBlending blending;
        shadedRectangle(0, RULER_BOTTOM, 1, RULER_BAND_TOP, {0.5f, 0.5f, 0.5f, 0.4f}, {0, 0, 0, 0.2f});
    }

    // Ticks and labels of the seconds inside the window only (the others fall off screen), so the
    // ruler costs the same whatever the show's length. A label sits LABEL_LEFT left of its tick; one
    // whose start is off screen has no valid raster position and draws nothing.
    const std::uint32_t showSeconds = totalUnits / unitsPerSecond;
    const std::uint32_t firstSecond = windowStart / unitsPerSecond;
    const std::uint32_t lastSecond = std::min(showSeconds, windowEnd / unitsPerSecond + 1);

    recordTicks(firstSecond, lastSecond);

    if (labelFont) {
        for (std::uint32_t t = firstSecond / 60 * 60; t <= lastSecond; t += 60) {
            const float x = timeToX(static_cast<float>(t));
            if (x > 0 && x < 1)
                printText(labelFont, x - LABEL_LEFT, MINUTE_LABEL_Y, 1, 1, 1, 1, "%dm", static_cast<int>(t / 60));
        }
    }

    // Five-second labels need room: below 0.035 of the screen per five seconds they would lie on top
    // of each other (a zoomed-out show of half an hour would draw hundreds as one smear), so only
    // the minute labels are drawn then.
    const float fiveSecondsWide = 5.0f * static_cast<float>(unitsPerSecond) / static_cast<float>(windowEnd - windowStart);
    if (labelFont && fiveSecondsWide >= 0.035f) {
        for (std::uint32_t t = firstSecond / 5 * 5; t <= lastSecond; t += 5) {
            if (t % 60 != 0)
                printText(labelFont, timeToX(static_cast<float>(t)) - LABEL_LEFT, FIVE_SECOND_LABEL_Y, 1, 1, 1, 1,
                          "%d:%d", static_cast<int>(t / 60), static_cast<int>(t % 60));
        }
    }
}

void Sync_Timeline::recordTicks(std::uint32_t firstSecond, std::uint32_t lastSecond) const
{
    // A tick per second strictly inside the screen, as tall as its kind: minute, five seconds or
    // second. Ticks in neighbouring pixel columns fill the columns between them, so a run of them
    // is drawn as one rectangle of the seconds' height with the taller ticks on it: a zoomed-out
    // ruler costs its pixels, not its seconds.
    const float pixel = 1.0f / static_cast<float>(std::max(pixelWidth, 1));
    std::vector<std::pair<float, float>> runs;  // from the first tick to a pixel past the last
    std::vector<std::pair<float, float>> lines;  // x and top of ticks drawn alone
    float runFirst = -1;
    float runLast = -1;
    const auto closeRun = [&]() {
        if (runLast > runFirst)
            runs.emplace_back(runFirst, runLast + pixel);
        else if (runFirst >= 0)
            lines.emplace_back(runFirst, SECOND_TICK_TOP);
    };
    for (std::uint32_t t = firstSecond; t <= lastSecond; ++t) {
        const float x = timeToX(static_cast<float>(t));
        if (!(x > 0 && x < 1))
            continue;
        if (t % 5 == 0)
            lines.emplace_back(x, t % 60 == 0 ? MINUTE_TICK_TOP : FIVE_SECOND_TICK_TOP);
        if (runFirst >= 0 && x - runLast <= pixel) {
            runLast = x;
        } else {
            closeRun();
            runFirst = runLast = x;
        }
    }
    closeRun();

    glColor3f(0.5f, 0, 0);
    {
        Primitives rectangles(GL_QUADS);
        for (const auto& run : runs)
            rectangles.rectangle(run.first, RULER_BOTTOM, run.second, SECOND_TICK_TOP);
    }
    Primitives ticks(GL_LINES);
    for (const auto& line : lines)
        ticks.line(line.first, RULER_BOTTOM, line.first, line.second);
}

void Sync_Timeline::recordGrid() const
{
    // Bars, beats and the division that fits the window, each drawn only when its lines lie
    // GRID_SPACING apart or more; finer lines are shorter and dimmer.
    const double from = static_cast<double>(windowStart) / unitsPerSecond;
    const double to = static_cast<double>(windowEnd) / unitsPerSecond;
    const double span = to - from;
    const GridDivision finest = gridDivision();
    constexpr std::size_t MAX_LINES = 4096;
    struct Level {
        GridDivision division;
        float top;
        float r, g, b;
    };
    const Level levels[] = {
        {finest, GRID_FINE_TOP, 0.35f, 0.3f, 0.15f},
        {GridDivision::Beat, GRID_BEAT_TOP, 0.7f, 0.55f, 0.2f},
        {GridDivision::Bar, GRID_BAR_TOP, 1.0f, 0.8f, 0.3f},
    };
    for (const Level& level : levels) {
        if (level.division == GridDivision::Bar && finest == GridDivision::Bar &&
            tempo->divisionFor(span, (from + to) / 2, GRID_SPACING / tempo->beatsPerBar) == GridDivision::Bar)
            continue;  // even the bars are too close together
        if (level.division == GridDivision::Beat && finest == GridDivision::Bar)
            continue;
        glColor3f(level.r, level.g, level.b);
        Primitives lines(GL_LINES);
        for (double t : tempo->lines(level.division, from, to, MAX_LINES)) {
            const float x = static_cast<float>((t - from) / span);
            lines.line(x, RULER_BOTTOM, x, level.top);
        }
    }
}

void Sync_Timeline::zoomToRange()
{
    // Units within the show, so that a range reaching outside it cannot wrap the window.
    const auto clampUnit = [this](std::int64_t unit) {
        return std::min<std::int64_t>(std::max<std::int64_t>(unit, 0), static_cast<std::int64_t>(totalUnits));
    };
    const std::int64_t a = clampUnit(unitOf(rangeFrom, unitsPerSecond));
    const std::int64_t b = clampUnit(unitOf(rangeTo, unitsPerSecond));
    if (std::fabs(screenX(rangeTo) - screenX(rangeFrom)) > 0.005f && a != b) {
        const std::uint32_t from = static_cast<std::uint32_t>(std::min(a, b));
        const std::uint32_t to = static_cast<std::uint32_t>(std::max(a, b));
        windowStart = from;
        windowEnd = std::min(to, totalUnits);
        invalidate();
    }
    rangeVisible = false;
}

void Sync_Timeline::draw()
{
    pushUnitView();
    const std::int64_t playhead =
        std::min<std::int64_t>(unitOf(currentTime, unitsPerSecond), static_cast<std::int64_t>(totalUnits));
    const float playheadX = static_cast<float>(static_cast<std::uint32_t>(playhead) - windowStart) /
                            static_cast<float>(windowEnd - windowStart);
    drawBackground();
    drawValueGrid();
    if (controller)
        drawCurrentValue(playheadX);
    glCallList(displayList);
    if (selectedInterval != -1 && controller)
        drawSelectedInterval();
    if (rangeVisible)
        drawRange();
    if (loopVisible)
        drawLoop();
    drawSelectionMarks();
    glColor3f(0.2f, 0.4f, 0.7f);
    Primitives(GL_LINES).line(playheadX, TIMELINE_TOP, playheadX, WAVEFORM_BOTTOM);
    glColor3f(1, 1, 1);
    popUnitView();
}

void Sync_Timeline::drawBackground() const
{
    // The shade depends on y only, so the open spans side by side shade as one rectangle would.
    const AlphaBlending blending;
    for (const auto& open : openSpans)
        shadedRectangle(open.first, WAVEFORM_BOTTOM, open.second, TIMELINE_TOP, {0, 0, 0, 0.5f},
                        {0.2f, 0.1f, 0.025f, 0.5f});
}

void Sync_Timeline::drawValueGrid() const
{
    // Each open span's lines reach a pixel into the key lines beside it, which cover that pixel,
    // so that no column at a span's edge loses its line to the line's end rule.
    const float pixel = 1.0f / static_cast<float>(std::max(pixelWidth, 1));
    Primitives lines(GL_LINES);
    for (const auto& open : openSpans) {
        const float from = open.first > 0 ? open.first - pixel : 0.0f;
        const float to = open.second < 1 ? open.second + pixel : 1.0f;
        lines.colour(0.25f, 0.25f, 0.2f);
        lines.line(from, CURVE_BOTTOM, to, CURVE_BOTTOM);
        float v = 0.1f;
        for (int i = 0; i < 10; ++i, v += 0.1f) {
            lines.colour(0.1f * v + 0.05f, 0.1f * v + 0.05f, 0.1f * v + 0.025f);
            lines.line(from, curveY(v), to, curveY(v));
        }
    }
}

void Sync_Timeline::drawCurrentValue(float playheadX) const
{
    glColor3f(1, 0, 0);
    Primitives(GL_LINES).line(playheadX, TIMELINE_TOP, playheadX, WAVEFORM_BOTTOM);
    glPointSize(3);
    glColor3f(1, 1, 1);
    controller->evaluate(currentTime);
    Primitives(GL_POINTS).vertex(timeToX(currentTime), curveY(controller->value));
    glPointSize(1);
}

void Sync_Timeline::drawSelectedInterval() const
{
    const float x0 = timeToX(controller->keyTime(selectedInterval));
    const float x1 = timeToX(controller->keyTime(selectedInterval + 1));
    const AlphaBlending blending;
    shadedRectangle(x0, CURVE_BOTTOM, x1, TIMELINE_TOP, {0.4f, 0.3f, 0.1f, 0.6f}, {0.2f, 0.1f, 0.025f, 0.2f});
}

void Sync_Timeline::drawRange() const
{
    const AlphaBlending blending;
    shadedRectangle(timeToX(rangeFrom), WAVEFORM_TOP, timeToX(rangeTo), WAVEFORM_BOTTOM, {0.1f, 0.3f, 0.4f, 0.6f},
                    {0.025f, 0.1f, 0.2f, 0.4f});
}

void Sync_Timeline::drawLoop() const
{
    // A band over the ruler, bright while the loop is on, with its two ends marked.
    const float x0 = std::max(screenX(loopFrom), -1.0f);
    const float x1 = std::min(screenX(loopTo), 2.0f);
    const float alpha = loopActive ? 0.55f : 0.2f;
    {
        const AlphaBlending blending;
        glColor4f(0.2f, 0.9f, 0.4f, alpha);
        Primitives(GL_QUADS).rectangle(x0, RULER_BOTTOM, x1, KEY_STRIP_BOTTOM);
    }
    glColor3f(0.2f, 0.9f, 0.4f);
    Primitives ends(GL_LINES);
    ends.line(x0, WAVEFORM_BOTTOM, x0, KEY_STRIP_BOTTOM);
    ends.line(x1, WAVEFORM_BOTTOM, x1, KEY_STRIP_BOTTOM);
}

void Sync_Timeline::drawSelectionMarks() const
{
    const AlphaBlending blending;
    glColor4f(1, 1, 1, 0.5f);
    Primitives marks(GL_QUADS);
    for (std::int32_t index : selection) {
        if (!controller || index < 0 || index >= controller->keyCount())
            continue;
        const float x = timeToX(controller->keyTime(index));
        if (x < 0 || x > 1)
            continue;
        marks.rectangle(x - MARK_HALF_WIDTH, MARK_BOTTOM, x + MARK_HALF_WIDTH, MARK_TOP);
    }
}

}  // namespace tavoFramework
