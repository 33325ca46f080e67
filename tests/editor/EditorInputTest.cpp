// Editing by mouse and keys: synthetic messages to an editor on a real GL context, with the
// controllers checked afterwards. Key strip y 0.22 to 0.24, curve band 0.25 to 0.4, waveform
// below 0.18; "A" has keys at 10, 20 and 30 s, i.e. x 0.1, 0.2 and 0.3.
#include <SDL.h>

#include "platform/WindowMessages.h"
#include "platform/audio/Sound.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/sound/Mp3Fixture.h"

namespace tavoTest {
namespace {

// Probe heights inside the bands the header names: 0.23 is the middle of the key strip (0.22 to
// 0.24), 0.3 lies in the curve band (0.25 to 0.4) and 0.1 in the waveform, below 0.18.
constexpr float STRIP = 0.23f;
constexpr float CURVE = 0.3f;
constexpr float WAVE = 0.1f;

class EditorInput : public EditorTest {
protected:
    // Every test starts with controllers A and B and a new editor. The frame is drawn before any
    // message is sent, since presses on panels and button bars are matched against where a frame
    // put them.
    void SetUp() override
    {
        EditorTest::SetUp();
        addControllers();
        makeEditor();
        editor->draw();  // panels and bars learn their places
    }
};

TEST_F(EditorInput, LeftPressInTheKeyStrip)
{
    // Each case is one left press. x 0.5 is 50 s, where "A" has no key; x 0.2 is the key at 20 s,
    // index 1.
    const struct {
        const char* name;
        bool ctrl;
        float x;
        std::vector<std::int32_t> selection;
        int dragMode;
        std::size_t snapshots;
    } cases[] = {
        {"empty space: no drag, no snapshot", false, 0.5f, {}, Sync_Editor::DRAG_NONE, 0},
        {"on a key: picked, snapshot, time drag", false, 0.2f, {1}, Sync_Editor::DRAG_TIME, 1},
        {"Ctrl on a key: picked only", true, 0.2f, {1}, Sync_Editor::DRAG_NONE, 0},
    };
    for (const auto& c : cases) {
        // A new editor per case, so selection, drag mode, held keys and snapshots start empty each
        // time.
        makeEditor();
        if (c.ctrl)
            keyDown(VK_CONTROL);
        move(c.x, STRIP);
        send(WM_LBUTTONDOWN);
        EXPECT_EQ(editor->selection, c.selection) << c.name;
        EXPECT_EQ(editor->dragMode, c.dragMode) << c.name;
        EXPECT_EQ(editor->snapshots.size(), c.snapshots) << c.name;
    }
}

TEST_F(EditorInput, CtrlPicksSeveralKeysAndARightDragSetsAllTheirValues)
{
    // With Ctrl held, clicks add keys 0 and 2 to the selection without taking snapshots, so
    // nothing is undoable yet.
    keyDown(VK_CONTROL);
    click(0.1f, STRIP);
    click(0.3f, STRIP);
    EXPECT_EQ(editor->selection, (std::vector<std::int32_t>{0, 2})) << "the selection survives the releases";
    EXPECT_TRUE(editor->snapshots.empty());
    keyUp(VK_CONTROL);

    // Two moves in the strip without a button down, so the times of the selected keys must not
    // change.
    move(0.6f, STRIP);
    move(0.05f, STRIP);
    EXPECT_EQ(times(a()), (std::vector<float>{10, 20, 30})) << "moves never change times of several keys";

    // The right press lies above the timeline, at y 0.5; with two keys selected it still starts a
    // value drag, and takes one snapshot.
    move(0.6f, 0.5f);
    send(WM_RBUTTONDOWN);
    EXPECT_EQ(editor->dragMode, Sync_Editor::DRAG_VALUE);
    EXPECT_EQ(editor->snapshots.size(), 1u);
    move(0.6f, 0.51f);  // +0.01: ten times that from the last key picked (0.5)
    // The 0.5 of the last key picked plus 10 × 0.01 gives 0.6, written to keys 0 and 2 alike; key
    // 1 was not picked and keeps 0.8.
    EXPECT_NEAR(a()->keyValue(0), 0.6f, 1e-4);
    EXPECT_NEAR(a()->keyValue(1), 0.8f, 1e-6);
    EXPECT_NEAR(a()->keyValue(2), 0.6f, 1e-4);
    // 0.5 + 10 × 0.2 = 2.5, so both picked keys are held at 1.
    move(0.6f, 0.7f);
    EXPECT_EQ(values(a()), (std::vector<float>{1, 0.8f, 1})) << "clamped to 1";
    send(WM_RBUTTONUP);
    EXPECT_EQ(editor->selection.size(), 2u) << "several keys stay selected";
    EXPECT_EQ(editor->dragMode, Sync_Editor::DRAG_NONE);
}

TEST_F(EditorInput, RightDragOnAHoveredKeyChangesItsValue)
{
    // Hovering alone sets hoveredKey, and the right press then acts on that key though it was
    // never clicked.
    move(0.1f, STRIP);
    ASSERT_EQ(editor->hoveredKey, 0);
    send(WM_RBUTTONDOWN);
    // Key 0 starts at 0.2; moving up 0.02 gives 0.2 + 10 × 0.02 = 0.4.
    move(0.1f, STRIP + 0.02f);
    EXPECT_NEAR(a()->keyValue(0), 0.4f, 1e-4);
    send(WM_RBUTTONUP);
    EXPECT_TRUE(editor->selection.empty()) << "one key: the release empties the selection";
    EXPECT_EQ(editor->dragMode, Sync_Editor::DRAG_NONE);
    EXPECT_TRUE(editor->unsaved);
}

TEST_F(EditorInput, DraggingAKeyInTime)
{
    // The screen spans 100 s, so a key's time is x × 100 s: 0.25 gives 25 s.
    move(0.2f, STRIP);
    send(WM_LBUTTONDOWN);
    move(0.25f, STRIP);
    EXPECT_FLOAT_EQ(a()->keyTime(1), 25);
    // 35 s would pass key 2 at 30 s. That move is dropped, so the key stays at 25 s rather than
    // stopping at 30.
    move(0.35f, STRIP);
    EXPECT_FLOAT_EQ(a()->keyTime(1), 25) << "a key does not pass its neighbour";
    move(0.157f, STRIP);
    EXPECT_NEAR(a()->keyTime(1), 15.7f, 1e-3);

    editor->timeline.referenceController = b();  // a key at 15 s
    keyDown(VK_SHIFT);
    // 0.156 is 15.6 s, 0.006 from B's key at x 0.15, so inside the 0.008 snap distance.
    move(0.156f, STRIP);
    EXPECT_FLOAT_EQ(a()->keyTime(1), 15) << "Shift snaps to the reference key within 0.008";
    move(0.18f, STRIP);
    EXPECT_NEAR(a()->keyTime(1), 18, 1e-3) << "no reference key near: the mouse's time";
    keyUp(VK_SHIFT);
    send(WM_LBUTTONUP);
    EXPECT_EQ(editor->dragMode, Sync_Editor::DRAG_NONE);
    move(0.22f, STRIP);
    EXPECT_NEAR(a()->keyTime(1), 18, 1e-3) << "released: moves drag nothing";
}

TEST_F(EditorInput, DeleteWithTheRightButton)
{
    // With Delete held, a right press deletes instead of starting a value drag. It takes a
    // snapshot even when there is no key to delete.
    keyDown(VK_DELETE);
    move(0.5f, STRIP);
    send(WM_RBUTTONDOWN);
    EXPECT_EQ(a()->keyCount(), 3);
    EXPECT_EQ(editor->snapshots.size(), 1u) << "a snapshot also without a key under the mouse";
    move(0.2f, STRIP);
    send(WM_RBUTTONDOWN);
    EXPECT_EQ(times(a()), (std::vector<float>{10, 30}));
    EXPECT_EQ(editor->snapshots.size(), 2u);
    // Key 1 was hovered when it was deleted; hoveredKey is reset, so it no longer points at the
    // key that is now index 1.
    EXPECT_EQ(editor->hoveredKey, -1);
}

TEST_F(EditorInput, TabClickOnlySeeks)
{
    // Playing, with a key selected. A Tab press must neither pause the show nor keep the
    // selection.
    demo.setState(DEMO_PLAYING);
    keyDown(VK_CONTROL);
    click(0.1f, STRIP);
    keyUp(VK_CONTROL);
    ASSERT_EQ(editor->selection.size(), 1u);
    keyDown(VK_TAB);
    move(0.943f, 0.89f);  // on the pause button
    send(WM_LBUTTONDOWN);
    EXPECT_EQ(demo.state(), DEMO_PLAYING) << "no button reacts";
    // A Tab press seeks to x × 100 s: 0.943 gives 94.3 s, even on a button.
    EXPECT_NEAR(demo.clock().accumulated, 94.3f, 1e-3);
    EXPECT_TRUE(editor->selection.empty());
    EXPECT_TRUE(editor->snapshots.empty());
}

// With music, a seek moves the music with the clock, and pause and play pause and resume it.
TEST_F(EditorInput, SeekAndTransportMoveTheMusicToo)
{
    const std::string music = folder + "/tone.mp3";
    ASSERT_TRUE(writeMp3(music, tone(440.0, 4.0, 0.5)));
    // The dummy driver lets SDL open audio without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sound::init(sound::SAMPLE_RATE, 32, 0);
    MusicTrack track;
    track.stream = sound::openStream(music.c_str(), sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
    track.loaded = track.stream != nullptr;
    ASSERT_TRUE(track.loaded);
    demo.setMusic(&track);

    keyDown(VK_TAB);
    // Seeks to 0.025 × 100 = 2.5 s; the stream's position is read in milliseconds, so 2500.
    click(0.025f, 0.6f);  // 2.5 s
    keyUp(VK_TAB);
    EXPECT_FLOAT_EQ(demo.clock().accumulated, 2.5f);
    EXPECT_EQ(sound::position(track.stream), 2500);

    click(0.943f, 0.89f);
    EXPECT_TRUE(sound::allPaused());
    click(0.91f, 0.89f);
    EXPECT_FALSE(sound::allPaused());
    // The track is local and setMusic was given its address, so the stream is stopped and the
    // music cleared before the test ends.
    sound::stop(track.stream);
    demo.setMusic(nullptr);
}

TEST_F(EditorInput, TransportButtons)
{
    const struct {
        const char* name;
        float x;
        DemoState state;
        bool recordMode;
        std::size_t snapshots;
    } steps[] = {
        {"pause", 0.943f, DEMO_PAUSED, false, 0},
        {"play", 0.91f, DEMO_PLAYING, false, 0},
        {"record on", 0.976f, DEMO_PLAYING, true, 0},
        {"record off takes a snapshot", 0.976f, DEMO_PLAYING, false, 1},
    };
    // The steps run in order on one editor, so each starts from the state the last one left. Only
    // turning record mode off takes a snapshot.
    for (const auto& step : steps) {
        click(step.x, 0.89f);
        EXPECT_EQ(demo.state(), step.state) << step.name;
        EXPECT_EQ(editor->recordMode, step.recordMode) << step.name;
        EXPECT_EQ(editor->snapshots.size(), step.snapshots) << step.name;
    }
}

TEST_F(EditorInput, MiddleClickAddsAKeyOnTheCurve)
{
    const struct {
        const char* name;
        float x, y;
        int keys;
    } steps[] = {
        {"on a handle: nothing", 0.2f, STRIP, 3},
        {"in the key strip", 0.15f, STRIP, 4},
        {"in the curve band", 0.25f, CURVE, 5},
        {"in the waveform: nothing", 0.27f, WAVE, 5},
        {"above the timeline: nothing", 0.27f, 0.5f, 5},
    };
    // The steps build on each other. The strip press adds a key at 15 s and the curve-band press
    // one at 25 s, giving keys at 10, 15, 20, 25 and 30 s.
    for (const auto& step : steps) {
        move(step.x, step.y);
        send(WM_MBUTTONDOWN);
        EXPECT_EQ(a()->keyCount(), step.keys) << step.name;
    }
    EXPECT_FLOAT_EQ(a()->keyTime(1), 15);
    EXPECT_NEAR(a()->keyValue(1), 0.5f, 1e-5) << "halfway on the linear curve from 0.2 to 0.8";
    // One snapshot per key added; the presses that added nothing took none.
    EXPECT_EQ(editor->snapshots.size(), 2u);
}

TEST_F(EditorInput, IntervalPickAndItsButtons)
{
    // x 0.15 is 15 s, so the click picks the interval between the keys at 10 and 20 s, index 0.
    click(0.15f, CURVE);
    ASSERT_EQ(editor->selectedInterval, 0);
    editor->draw();  // the bar stands at the interval's first key, x 0.1, y 0.4
    // Buttons are hit relative to the bar's corner (0.1, 0.4). Smoothstep sits at offset (0,
    // 0.17), and 0.02 above that is inside its hit box.
    click(0.11f, 0.4f + 0.17f + 0.02f);  // id 1: smoothstep
    EXPECT_EQ(a()->segment(0).curve, SYNC_SMOOTHSTEP);
    click(0.148f, 0.4f + 0.11f + 0.02f);  // id 5: value to zero
    EXPECT_EQ(a()->segment(0).ends, SYNC_VALZERO);
    EXPECT_EQ(editor->snapshots.size(), 2u);
    EXPECT_EQ(editor->selectedInterval, 0) << "still within the interval";
    click(0.5f, 0.6f);  // a miss of the bar, beyond the interval
    EXPECT_EQ(editor->selectedInterval, -1) << "released beyond the interval";
    EXPECT_EQ(a()->segment(1).curve, SYNC_LINEAR);
    // 35 s lies after the last key at 30 s, so no interval starts there.
    click(0.35f, CURVE);
    EXPECT_EQ(editor->selectedInterval, -1) << "after the last key";
}

TEST_F(EditorInput, RangeZoomAndTheWholeShow)
{
    // A left drag in the waveform selects a range to zoom to. Windows are in milliseconds: x 0.2
    // to 0.4 gives 20000 to 40000.
    move(0.2f, WAVE);
    send(WM_LBUTTONDOWN);
    EXPECT_TRUE(editor->rangeSelecting);
    move(0.4f, WAVE);
    EXPECT_TRUE(editor->timeline.rangeVisible);
    send(WM_LBUTTONUP);
    EXPECT_EQ(editor->timeline.windowStart, 20000u);
    EXPECT_EQ(editor->timeline.windowEnd, 40000u);
    EXPECT_FALSE(editor->timeline.rangeVisible);
    EXPECT_FALSE(editor->rangeSelecting);

    move(0.5f, WAVE);
    send(WM_LBUTTONDOWN);
    // 0.004 of the screen, at most 0.005, so the release keeps the 20 to 40 s window.
    move(0.504f, WAVE);
    send(WM_LBUTTONUP);
    EXPECT_EQ(editor->timeline.windowStart, 20000u) << "a range of 0.005 or less leaves the window";
    EXPECT_EQ(editor->timeline.windowEnd, 40000u);

    // A right press in the waveform shows the whole show again.
    send(WM_RBUTTONDOWN);
    EXPECT_EQ(editor->timeline.windowStart, 0u);
    EXPECT_EQ(editor->timeline.windowEnd, SECONDS * 1000);
}

TEST_F(EditorInput, Panels)
{
    // Hovering a panel's title opens it; no click is needed.
    move(0.03f, 0.955f);  // the menu's title
    ASSERT_TRUE(editor->menu.open);
    click(0.05f, 0.915f);  // second row: a separator
    EXPECT_TRUE(editor->menu.open) << "a separator does nothing";

    move(0.33f, 0.955f);  // "CONTROLLERS"
    ASSERT_TRUE(editor->controllers1.open);
    // Rows run down from the title; y 0.91 is the second row, B, whose id is 1.
    click(0.4f, 0.91f);  // second row: "B"
    EXPECT_EQ(editor->selectedController, b());
    EXPECT_EQ(editor->pickedId, 1);

    keyDown(VK_SHIFT);
    // With Shift held, a click on a row makes that controller the reference and marks its row
    // instead of selecting it.
    click(0.4f, 0.935f);  // "A" as the reference
    EXPECT_EQ(editor->timeline.referenceController, a());
    EXPECT_EQ(editor->controllers1.markedId, 0);
    EXPECT_EQ(editor->selectedController, b()) << "Shift does not pick";
    click(0.4f, 0.935f);
    EXPECT_EQ(editor->timeline.referenceController, nullptr) << "picked again: dropped";
    EXPECT_EQ(editor->controllers1.markedId, -1);
    keyUp(VK_SHIFT);

    // Moving the mouse below the open panel closes it.
    move(0.33f, 0.5f);
    EXPECT_FALSE(editor->controllers1.open) << "left below";
}

TEST_F(EditorInput, RecordModeAddsOneKeyPerSpacePress)
{
    // silent is local; the music is cleared at the end of the test so the demo does not keep it.
    MusicTrack silent;  // no stream: the music's position is 0
    demo.setMusic(&silent);
    editor->recordMode = true;
    const auto pushSpace = [](Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = SDLK_SPACE;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    // One press adds one key at the music's position, 0 s, with value 0; "A" goes from three keys
    // to four.
    pushSpace(SDL_KEYDOWN);
    editor->draw();
    EXPECT_EQ(a()->keyCount(), 4);
    EXPECT_FLOAT_EQ(a()->keyTime(0), 0);
    EXPECT_FLOAT_EQ(a()->keyValue(0), 0);
    // A second frame with Space still down adds no key, so a key is added only once for each
    // press.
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
    demo.setMusic(nullptr);
}

TEST_F(EditorInput, KeyFlagsFollowKeyMessages)
{
    keyDown(VK_TAB);
    EXPECT_TRUE(editor->keyDown[VK_TAB]);
    keyUp(VK_TAB);
    EXPECT_FALSE(editor->keyDown[VK_TAB]);
    editor->onMessage(WM_KEYDOWN, 300, 0);  // outside the table: ignored
    // Neither call is checked; the test needs only that they return.
    editor->onMessage(WM_MBUTTONUP, 0, 0);
}

}  // namespace
}  // namespace tavoTest
