// What the editor shows, read back from a real GL context (1000 x 500): the curve band, the
// selected interval, key handles, panels, the playhead, the ruler's labels and the button boxes;
// and the set-up of its panels.
#include <SDL.h>

#include "platform/WindowMessages.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/TraceCapture.h"

namespace tavoTest {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

// Pixel of the unit-space point (x, y).
Pixel at(float x, float y)
{
    return readPixel(static_cast<int>(x * 1000), static_cast<int>(y * 500));
}

bool same(const Pixel& p, int r, int g, int b)
{
    return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
}

// A line at unit x lies on a pixel boundary: either neighbouring column may hold it.
bool lineAt(float x, float y, int r, int g, int b)
{
    const int column = static_cast<int>(std::lround(x * 1000));
    const int row = static_cast<int>(y * 500);
    return same(readPixel(column - 1, row), r, g, b) || same(readPixel(column, row), r, g, b);
}

class EditorDraw : public EditorTest {
protected:
    // Clears to mid grey, draws one editor frame.
    void drawFrame()
    {
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        editor->draw();
        glFinish();
    }

    // Rows of column `x` between y0 and y1 (unit space) in the curve's colour (0.8, 0.8, 0.7).
    static std::vector<int> curveRows(float x, float y0, float y1)
    {
        std::vector<int> rows;
        for (int row = static_cast<int>(y0 * 500); row <= static_cast<int>(y1 * 500); ++row)
            if (same(readPixel(static_cast<int>(x * 1000), row), 204, 204, 178))
                rows.push_back(row);
        return rows;
    }

    // Pure white pixels in the rows from y0 to y1, across the screen.
    static int whitePixels(float y0, float y1)
    {
        const int first = static_cast<int>(y0 * 500);
        const int count = static_cast<int>(y1 * 500) - first;
        const std::vector<std::uint8_t> pixels = readPixels(0, first, 1000, count);
        int white = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            white += pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255;
        return white;
    }
};

TEST_F(EditorDraw, CurveBandShowsTheValue)
{
    // One editor throughout: keys changed between frames (as undo, reset and record mode change
    // them) show in the next frame.
    Sync_Controller* c = list.findOrCreate("flat");
    makeEditor();
    for (float value : {0.0f, 0.3f, 0.6f, 1.0f}) {
        c->keys.clear();
        c->segments.clear();
        c->addKey(0, value);
        c->addKey(100, value);
        drawFrame();
        const std::vector<int> rows = curveRows(0.3f, 0.24f, 0.41f);
        const float expected = (0.25f + 0.15f * value) * 500;
        ASSERT_FALSE(rows.empty()) << "value " << value;
        for (int row : rows)
            EXPECT_NEAR(row, expected, 1.0) << "value " << value;
    }
}

TEST_F(EditorDraw, SelectedIntervalAndKeyHandles)
{
    addControllers();
    makeEditor();
    drawFrame();
    const Pixel unselected = at(0.15f, 0.26f);
    EXPECT_TRUE(same(at(0.097f, 0.23f), 51, 51, 178)) << "the handle of the key at x 0.1";
    EXPECT_FALSE(same(at(0.11f, 0.23f), 51, 51, 178)) << "handles are 0.01 wide";

    editor->selectedInterval = 0;
    keyDown(VK_CONTROL);
    move(0.1f, 0.23f);
    send(WM_LBUTTONDOWN);
    ASSERT_EQ(editor->selection, std::vector<std::int32_t>{0});
    drawFrame();
    const Pixel selected = at(0.15f, 0.26f);
    EXPECT_GT(selected[0], unselected[0] + 5) << "the interval's highlight is orange at its bottom";
    EXPECT_LT(selected[2] + 15, unselected[2]) << "the interval's highlight is orange at its bottom";
    EXPECT_TRUE(same(at(0.25f, 0.26f), unselected[0], unselected[1], unselected[2])) << "the next interval is not lit";
    const Pixel marked = at(0.097f, 0.23f);
    EXPECT_GT(marked[0], 51 + 60) << "a selected handle is lit white";
}

TEST_F(EditorDraw, PanelOpensWhenItsTitleIsHovered)
{
    addControllers();
    makeEditor();
    drawFrame();
    EXPECT_TRUE(same(at(0.4f, 0.91f), 128, 128, 128)) << "closed: only the title's frame";
    EXPECT_FALSE(same(at(0.4f, 0.945f), 128, 128, 128)) << "the closed frame reaches 0.01 below the title";
    move(0.33f, 0.955f);
    drawFrame();
    const Pixel open = at(0.4f, 0.91f);
    EXPECT_LT(open[0], 80) << "open: the panel's dark background reaches down over its rows";
}

TEST_F(EditorDraw, PlayheadStopsAtTheEnd)
{
    addControllers();
    makeEditor();
    editor->timeline.windowEnd = 2 * SECONDS * 1000;  // the show's end at x 0.5
    host->time = 1.5f * SECONDS;
    editor->draw();
    drawFrame();
    EXPECT_TRUE(lineAt(0.5f, 0.1f, 51, 102, 178)) << "the playhead line at the end";
    EXPECT_FALSE(lineAt(0.75f, 0.1f, 51, 102, 178)) << "not at the show time past the end";
}

TEST_F(EditorDraw, RulerLabelsOnlyWithAFont)
{
    makeEditor("DejaVu Sans");
    drawFrame();
    EXPECT_GT(whitePixels(0.195f, 0.25f), 50) << "labels at 0.2 and 0.215";
    makeEditor();
    drawFrame();
    EXPECT_EQ(editor->timeline.labelFont, nullptr);
    EXPECT_EQ(whitePixels(0.195f, 0.25f), 0) << "no labels";
    EXPECT_TRUE(lineAt(0.1f, 0.185f, 128, 0, 0))
        << "the tick at 10 s is still there";
}

TEST_F(EditorDraw, ReadOutsReadOverAWhitePicture)
{
    // The show's picture all white, as the post-processor's "invert colors" makes a dark one: the
    // clock (white text) must still stand on dark pixels.
    addControllers();
    makeEditor("DejaVu Sans");
    host->time = 12.5f;
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    editor->draw();
    glFinish();
    const std::vector<std::uint8_t> pixels = readPixels(900, static_cast<int>(0.94f * 500), 90, 14);
    int dark = 0;
    int white = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        dark += pixels[i] < 128 && pixels[i + 1] < 128 && pixels[i + 2] < 128;
        white += pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255;
    }
    EXPECT_GT(dark, 300) << "the clock's backing";
    EXPECT_GT(white, 20) << "the clock's digits";
}

TEST_F(EditorDraw, SelectedIntervalsCurveAndEndsAreFramed)
{
    addControllers();
    makeEditor();
    a()->segment(0) = {SYNC_SMOOTHSTEP, SYNC_ONEONE};
    click(0.15f, 0.3f);  // the interval from 10 to 20 s; its buttons stand at x 0.1, y 0.4
    ASSERT_EQ(editor->selectedInterval, 0);
    drawFrame();
    // A frame of yellow (1, 0.85, 0.2) round "smoothstep" (offset 0, 0.17) and "1 to 1" (0.066,
    // 0.17), whose edges lie 0.005 left of the buttons; none round "linear" (0, 0.23).
    const auto framed = [](float x, float y) {
        int yellow = 0;
        for (int dx = -2; dx <= 2; ++dx) {
            const Pixel p = readPixel(static_cast<int>(x * 1000) + dx, static_cast<int>(y * 500));
            yellow += same(p, 255, 217, 51);
        }
        return yellow > 0;
    };
    EXPECT_TRUE(framed(0.1f - 0.005f, 0.4f + 0.17f + 0.03f)) << "smoothstep";
    EXPECT_TRUE(framed(0.1f + 0.066f - 0.005f, 0.4f + 0.17f + 0.03f)) << "1 to 1";
    EXPECT_FALSE(framed(0.1f - 0.005f, 0.4f + 0.23f + 0.03f)) << "linear";
}

TEST_F(EditorDraw, DenseKeysAreDrawnOncePerPixelColumn)
{
    // 20,000 keys over the 100 s on screen, 20 per pixel column: the strip and the lines above and
    // below it are filled across, as one handle and one line per key would fill them.
    Sync_Controller* dense = list.findOrCreate("dense");
    for (int i = 0; i < 20000; ++i)
        dense->addKey(static_cast<float>(i) * 0.005f, static_cast<float>(i % 2));
    makeEditor();
    editor->selectedController = dense;
    drawFrame();
    for (float x : {0.05f, 0.333f, 0.5f, 0.9f}) {
        EXPECT_TRUE(same(at(x, 0.23f), 51, 51, 178)) << "handles at x " << x;
        EXPECT_TRUE(same(at(x, 0.3f), 115, 115, 102) || same(at(x, 0.3f), 204, 204, 178)) << "key lines at x " << x;
    }
    // Zoomed to 49.9 to 50.1 s, single keys stand apart again: the key at 50 s at x 0.5.
    editor->timeline.windowStart = 49900;
    editor->timeline.windowEnd = 50100;
    drawFrame();
    EXPECT_TRUE(same(at(0.5f, 0.23f), 51, 51, 178));
    EXPECT_FALSE(same(at(0.5125f, 0.23f), 51, 51, 178)) << "between the keys at 50 and 50.005 s";
}

TEST_F(EditorDraw, KeyLinesHideOnlyWhatTheyCover)
{
    // Keys every 0.05 s over the first 50 s: their lines, handles and lines again cover the band
    // from its foot to its top there, so what lies under them is not drawn there. The rest of the
    // band keeps its shade, value grid and waveform, and no column at the edge is left unshaded.
    Sync_Controller* dense = list.findOrCreate("dense");
    for (int i = 0; i <= 1000; ++i)
        dense->addKey(static_cast<float>(i) * 0.05f, 0.5f);
    makeEditor();
    editor->selectedController = dense;
    // Every sample at a quarter of full scale up: the second trace runs flat at y 0.1125.
    editor->timeline.waveform.assign(SECONDS * 1000, 0x40000000u);
    editor->timeline.invalidate();
    drawFrame();

    const auto traceIn = [](int fromColumn, int toColumn) {
        int trace = 0;
        for (int column = fromColumn; column < toColumn; ++column)
            for (int row = 54; row <= 58; ++row)
                trace += same(readPixel(column, row), 51, 25, 204);
        return trace;
    };
    EXPECT_EQ(traceIn(20, 480), 0) << "the waveform lies under the key lines";
    EXPECT_GT(traceIn(520, 980), 400) << "the waveform shows beside them";

    // Rows in the waveform strip, in the key lines' band and in the curve band: a pixel of the
    // untouched grey picture would be a column that neither the shade nor a key line reached.
    for (float y : {0.02f, 0.1f, 0.15f, 0.3f, 0.39f}) {
        const std::vector<std::uint8_t> row = readPixels(0, static_cast<int>(y * 500), 1000, 1);
        for (int column = 1; column < 999; ++column) {
            const std::uint8_t* p = &row[static_cast<std::size_t>(column) * 4];
            EXPECT_FALSE(same({p[0], p[1], p[2], p[3]}, 128, 128, 128)) << "unshaded at column " << column << ", y " << y;
        }
    }
    EXPECT_TRUE(same(at(0.25f, 0.1f), 51, 51, 178)) << "key lines below the strip, in the handles' blue";
    EXPECT_TRUE(same(at(0.25f, 0.39f), 115, 115, 102)) << "key lines above the curve";
}

TEST_F(EditorDraw, RulerTicksFillTheirColumnsAtEveryZoom)
{
    // The 100 s of the show over 1000 pixels puts a tick every 10 columns; over 80 pixels the
    // ticks lie 0.8 pixel apart and fill every column of the ruler's foot.
    makeEditor();
    struct Case {
        int width;
        int expectedRed;  // columns of the tick colour in the row under the second ticks' tops
    };
    for (const Case& c : {Case{1000, 99}, Case{80, 78}}) {
        glViewport(0, 0, c.width, 500);
        drawFrame();
        const std::vector<std::uint8_t> row = readPixels(0, static_cast<int>(0.185f * 500), c.width, 1);
        int red = 0;
        for (int column = 1; column < c.width - 1; ++column) {
            const std::uint8_t* p = &row[static_cast<std::size_t>(column) * 4];
            red += same({p[0], p[1], p[2], p[3]}, 128, 0, 0);
        }
        EXPECT_NEAR(red, c.expectedRed, 1) << "width " << c.width;
    }
    glViewport(0, 0, 1000, 500);
}

TEST_F(EditorDraw, ButtonHitBoxIsSmallerThanItsPicture)
{
    Sync_ButtonBar bar;
    bar.addButton(nullptr, 7, 0.1f, 0.2f);  // untextured: drawn white
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    bar.drawBar(0.5f, 0.5f);
    const struct {
        const char* name;
        float x, y;
        std::int32_t id;
        bool drawn;
    } points[] = {
        {"lower left of the hit box", 0.602f, 0.702f, 7, true},
        {"upper right of the hit box", 0.623f, 0.746f, 7, true},
        {"left of the hit box, on the picture", 0.597f, 0.72f, -1, true},
        {"below the hit box, on the picture", 0.61f, 0.697f, -1, true},
        {"right of the hit box, on the picture", 0.628f, 0.72f, -1, true},
        {"above the hit box, on the picture", 0.61f, 0.755f, -1, true},
        {"left of the picture", 0.593f, 0.72f, -1, false},
        {"above the picture", 0.61f, 0.764f, -1, false},
    };
    for (const auto& point : points) {
        EXPECT_EQ(bar.hitTest(point.x, point.y), point.id) << point.name;
        EXPECT_EQ(at(point.x, point.y)[0] == 255, point.drawn) << point.name;
    }
}

TEST_F(EditorDraw, EmptyListSelectsNothing)
{
    makeEditor();
    EXPECT_EQ(editor->selectedController, nullptr);
    EXPECT_EQ(editor->timeline.controller, nullptr);
    move(0.5f, 0.23f);
    send(WM_MBUTTONDOWN);
    drawFrame();
    EXPECT_TRUE(curveRows(0.5f, 0.24f, 0.41f).empty()) << "no curve";
    EXPECT_TRUE(editor->controllers1.items.empty());
}

TEST_F(EditorDraw, F5HidesEverythingAndF6ShowsItAgain)
{
    addControllers();
    makeEditor();
    const auto pushKey = [](Uint32 type, SDL_Keycode key) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    editor->recordMode = true;
    host->music = 0;
    pushKey(SDL_KEYDOWN, SDLK_F5);
    pushKey(SDL_KEYUP, SDLK_F5);
    pushKey(SDL_KEYDOWN, SDLK_SPACE);
    drawFrame();
    EXPECT_TRUE(editor->hidden);
    EXPECT_TRUE(same(at(0.5f, 0.1f), 128, 128, 128)) << "nothing drawn";
    EXPECT_EQ(a()->keyCount(), 3) << "record mode sleeps while hidden";
    pushKey(SDL_KEYUP, SDLK_SPACE);
    drawFrame();
    pushKey(SDL_KEYDOWN, SDLK_F6);
    pushKey(SDL_KEYUP, SDLK_F6);
    drawFrame();
    EXPECT_FALSE(editor->hidden);
    EXPECT_FALSE(same(at(0.5f, 0.1f), 128, 128, 128)) << "the timeline is back";
}

// Record mode runs in draw: one key per press of Space, read from the keyboard's state.
TEST_F(EditorDraw, RecordModeAddsOneKeyPerSpacePress)
{
    addControllers();
    makeEditor();
    host->music = 0;  // a track without a stream: the music's position is 0
    editor->recordMode = true;
    const auto pushSpace = [](Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = SDLK_SPACE;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    pushSpace(SDL_KEYDOWN);
    editor->draw();
    EXPECT_EQ(a()->keyCount(), 4);
    EXPECT_FLOAT_EQ(a()->keyTime(0), 0);
    EXPECT_FLOAT_EQ(a()->keyValue(0), 0);
    editor->draw();
    EXPECT_EQ(a()->keyCount(), 4) << "held: no more";
    pushSpace(SDL_KEYUP);
    editor->draw();

    editor->selectedController = nullptr;
    pushSpace(SDL_KEYDOWN);
    editor->draw();
    pushSpace(SDL_KEYUP);
    editor->draw();
    EXPECT_EQ(a()->keyCount(), 4) << "no controller selected: nothing";

    host->music.reset();  // no music track: nothing either
    editor->selectedController = a();
    pushSpace(SDL_KEYDOWN);
    editor->draw();
    pushSpace(SDL_KEYUP);
    editor->draw();
    EXPECT_EQ(a()->keyCount(), 4) << "no music track: nothing";
}

}  // namespace
}  // namespace tavoTest
