// Editing by mouse and keys: synthetic messages to an editor without GL, with the controllers and
// the fake show checked afterwards. Key strip y 0.22 to 0.24, curve band 0.25 to 0.4, waveform
// below 0.18; "A" has keys at 10, 20 and 30 s, i.e. x 0.1, 0.2 and 0.3.
#include "tests/editor-logic/EditorLogicSupport.h"

namespace tavoTest {
namespace {

// Heights are fractions of the viewport from its bottom: a pixel a quarter down the window gives
// 0.75. x maps to seconds as x × 100 while the whole 100 s show is on screen.
constexpr float STRIP = 0.23f;
constexpr float CURVE = 0.3f;
constexpr float WAVE = 0.1f;

// Each test starts with the support's controllers and a fresh editor. The helpers move, click and
// send post synthetic window messages at viewport fractions.
class EditorInput : public EditorLogicTest {
protected:
    void SetUp() override
    {
        EditorLogicTest::SetUp();
        addControllers();
        makeEditor();
    }
};

TEST_F(EditorInput, LeftPressInTheKeyStrip)
{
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
    // A new editor for each case, so selection, drag mode and snapshots from the previous case do
    // not carry over.
    for (const auto& c : cases) {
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

// A right drag sets every picked key to the last picked key's value plus ten times the vertical
// move. Key 2 (0.5) plus 10 × 0.01 gives 0.6, and key 0 goes from 0.2 to the same 0.6; key 1 keeps
// 0.8.
TEST_F(EditorInput, CtrlPicksSeveralKeysAndARightDragSetsAllTheirValues)
{
    keyDown(VK_CONTROL);
    click(0.1f, STRIP);
    click(0.3f, STRIP);
    EXPECT_EQ(editor->selection, (std::vector<std::int32_t>{0, 2})) << "the selection survives the releases";
    EXPECT_TRUE(editor->snapshots.empty());
    keyUp(VK_CONTROL);

    // Mouse moves with several keys selected and no button held must not drag any time.
    move(0.6f, STRIP);
    move(0.05f, STRIP);
    EXPECT_EQ(times(a()), (std::vector<float>{10, 20, 30})) << "moves never change times of several keys";

    move(0.6f, 0.5f);
    send(WM_RBUTTONDOWN);
    EXPECT_EQ(editor->dragMode, Sync_Editor::DRAG_VALUE);
    EXPECT_EQ(editor->snapshots.size(), 1u);
    move(0.6f, 0.51f);  // +0.01: ten times that from the last key picked (0.5)
    EXPECT_NEAR(a()->keyValue(0), 0.6f, 1e-4);
    EXPECT_NEAR(a()->keyValue(1), 0.8f, 1e-6);
    EXPECT_NEAR(a()->keyValue(2), 0.6f, 1e-4);
    // 0.5 + 10 × 0.2 = 2.5, clamped to 1 for both picked keys.
    move(0.6f, 0.7f);
    EXPECT_EQ(values(a()), (std::vector<float>{1, 0.8f, 1})) << "clamped to 1";
    send(WM_RBUTTONUP);
    EXPECT_EQ(editor->selection.size(), 2u) << "several keys stay selected";
    EXPECT_EQ(editor->dragMode, Sync_Editor::DRAG_NONE);
}

// One hovered key, with no selection needed: +0.02 in y moves key 0 from 0.2 to 0.2 + 10 × 0.02 =
// 0.4.
TEST_F(EditorInput, RightDragOnAHoveredKeyChangesItsValue)
{
    move(0.1f, STRIP);
    ASSERT_EQ(editor->hoveredKey, 0);
    send(WM_RBUTTONDOWN);
    move(0.1f, STRIP + 0.02f);
    EXPECT_NEAR(a()->keyValue(0), 0.4f, 1e-4);
    send(WM_RBUTTONUP);
    EXPECT_TRUE(editor->selection.empty()) << "one key: the release empties the selection";
    EXPECT_EQ(editor->dragMode, Sync_Editor::DRAG_NONE);
    EXPECT_TRUE(editor->unsaved);
}

TEST_F(EditorInput, DraggingAKeyInTime)
{
    move(0.2f, STRIP);
    send(WM_LBUTTONDOWN);
    move(0.25f, STRIP);
    EXPECT_FLOAT_EQ(a()->keyTime(1), 25);
    // 35 s would pass the key at 30 s. The move is rejected and the key keeps 25 s rather than
    // being clamped near 30.
    move(0.35f, STRIP);
    EXPECT_FLOAT_EQ(a()->keyTime(1), 25) << "a key does not pass its neighbour";
    move(0.157f, STRIP);
    EXPECT_NEAR(a()->keyTime(1), 15.7f, 1e-3);

    // Shift snaps to a reference controller's key within 0.008 in x, which is 0.8 s here. The
    // mouse at 15.6 s is 0.6 s from B's key at 15 s.
    editor->timeline.referenceController = b();  // a key at 15 s
    keyDown(VK_SHIFT);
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

// With Delete held, each right press takes a snapshot first, even when no key is under the mouse.
// A deleted key also clears the hover.
TEST_F(EditorInput, DeleteWithTheRightButton)
{
    keyDown(VK_DELETE);
    move(0.5f, STRIP);
    send(WM_RBUTTONDOWN);
    EXPECT_EQ(a()->keyCount(), 3);
    EXPECT_EQ(editor->snapshots.size(), 1u) << "a snapshot also without a key under the mouse";
    move(0.2f, STRIP);
    send(WM_RBUTTONDOWN);
    EXPECT_EQ(times(a()), (std::vector<float>{10, 30}));
    EXPECT_EQ(editor->snapshots.size(), 2u);
    EXPECT_EQ(editor->hoveredKey, -1);
}

// With Tab held, the left press seeks to the mouse's time (0.943 → 94.3 s) instead of reaching the
// pause button below it. paused stays nullopt because it was never set.
TEST_F(EditorInput, TabClickOnlySeeks)
{
    keyDown(VK_CONTROL);
    click(0.1f, STRIP);
    keyUp(VK_CONTROL);
    ASSERT_EQ(editor->selection.size(), 1u);
    keyDown(VK_TAB);
    move(0.943f, 0.89f);  // on the pause button
    send(WM_LBUTTONDOWN);
    // The seek also drops the selection and takes no snapshot.
    EXPECT_EQ(host->paused, std::nullopt) << "no button reacts";
    EXPECT_NEAR(host->time, 94.3f, 1e-3);
    EXPECT_TRUE(editor->selection.empty());
    EXPECT_TRUE(editor->snapshots.empty());
}

TEST_F(EditorInput, TransportButtons)
{
    const struct {
        const char* name;
        float x;
        bool paused;
        bool recordMode;
        std::size_t snapshots;
    } steps[] = {
        {"pause", 0.943f, true, false, 0},
        {"play", 0.91f, false, false, 0},
        {"record on", 0.976f, false, true, 0},
        {"record off without keys recorded: nothing to undo", 0.976f, false, false, 0},
    };
    // The steps share one editor, so each expects the state the previous step left. Record on,
    // then off with no keys recorded, leaves no snapshot.
    for (const auto& step : steps) {
        click(step.x, 0.89f);
        EXPECT_EQ(host->paused, step.paused) << step.name;
        EXPECT_EQ(editor->recordMode, step.recordMode) << step.name;
        EXPECT_EQ(editor->snapshots.size(), step.snapshots) << step.name;
    }
}

// Steps share one editor, so the key counts accumulate. The key added at 15 s becomes index 1,
// between 10 and 20 s.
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
    for (const auto& step : steps) {
        move(step.x, step.y);
        send(WM_MBUTTONDOWN);
        EXPECT_EQ(a()->keyCount(), step.keys) << step.name;
    }
    EXPECT_FLOAT_EQ(a()->keyTime(1), 15);
    // The linear interval runs from 0.2 at 10 s to 0.8 at 20 s, so 15 s gives (0.2 + 0.8) / 2 =
    // 0.5.
    EXPECT_NEAR(a()->keyValue(1), 0.5f, 1e-5) << "halfway on the linear curve from 0.2 to 0.8";
    EXPECT_EQ(editor->snapshots.size(), 2u);
}

// Button positions are offsets from the bar's origin at the interval's first key (x 0.1, y 0.4),
// so layOut must run before the clicks can hit them.
TEST_F(EditorInput, IntervalPickAndItsButtons)
{
    click(0.15f, CURVE);
    ASSERT_EQ(editor->selectedInterval, 0);
    editor->layOut();  // the bar stands at the interval's first key, x 0.1, y 0.4
    click(0.11f, 0.4f + 0.17f + 0.02f);  // id 1: smoothstep
    EXPECT_EQ(a()->segment(0).curve, SYNC_SMOOTHSTEP);
    click(0.148f, 0.4f + 0.11f + 0.02f);  // id 5: value to zero
    EXPECT_EQ(a()->segment(0).ends, SYNC_VALZERO);
    EXPECT_EQ(editor->snapshots.size(), 2u);
    EXPECT_EQ(editor->selectedInterval, 0) << "still within the interval";
    // The miss changes no interval's settings. It only drops the selection, because the release
    // lies outside 10 to 20 s.
    click(0.5f, 0.6f);  // a miss of the bar, beyond the interval
    EXPECT_EQ(editor->selectedInterval, -1) << "released beyond the interval";
    EXPECT_EQ(a()->segment(1).curve, SYNC_LINEAR);
    click(0.35f, CURVE);
    EXPECT_EQ(editor->selectedInterval, -1) << "after the last key";
}

// A waveform drag from x 0.2 to 0.4 zooms to 20 000 to 40 000 ms.
TEST_F(EditorInput, RangeZoomAndTheWholeShow)
{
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

    // The second drag spans 0.004 of the screen, under the 0.005 limit, so the window keeps 20 to
    // 40 s.
    move(0.5f, WAVE);
    send(WM_LBUTTONDOWN);
    move(0.504f, WAVE);
    send(WM_LBUTTONUP);
    EXPECT_EQ(editor->timeline.windowStart, 20000u) << "a range of 0.005 or less leaves the window";
    EXPECT_EQ(editor->timeline.windowEnd, 40000u);

    // The mouse is still on the waveform, so the right press restores the whole show.
    send(WM_RBUTTONDOWN);
    EXPECT_EQ(editor->timeline.windowStart, 0u);
    EXPECT_EQ(editor->timeline.windowEnd, SECONDS * 1000);
}

// Panels open on hovering their title, with rows counted down from it: y 0.935 is the first row
// and 0.91 the second. A Shift click marks a reference controller instead of picking, and a second
// Shift click on it clears the mark.
TEST_F(EditorInput, Panels)
{
    move(0.03f, 0.955f);  // the menu's title
    ASSERT_TRUE(editor->menu.open);
    click(0.05f, 0.915f);  // second row: a separator
    EXPECT_TRUE(editor->menu.open) << "a separator does nothing";

    move(0.33f, 0.955f);  // "CONTROLLERS"
    ASSERT_TRUE(editor->controllers1.open);
    click(0.4f, 0.91f);  // second row: "B"
    EXPECT_EQ(editor->selectedController, b());
    EXPECT_EQ(editor->pickedId, 1);

    keyDown(VK_SHIFT);
    click(0.4f, 0.935f);  // "A" as the reference
    EXPECT_EQ(editor->timeline.referenceController, a());
    EXPECT_EQ(editor->controllers1.markedId, 0);
    EXPECT_EQ(editor->selectedController, b()) << "Shift does not pick";
    click(0.4f, 0.935f);
    EXPECT_EQ(editor->timeline.referenceController, nullptr) << "picked again: dropped";
    EXPECT_EQ(editor->controllers1.markedId, -1);
    keyUp(VK_SHIFT);

    move(0.33f, 0.5f);
    EXPECT_FALSE(editor->controllers1.open) << "left below";
}

TEST_F(EditorInput, KeyFlagsFollowKeyMessages)
{
    keyDown(VK_TAB);
    EXPECT_TRUE(editor->keyDown[VK_TAB]);
    keyUp(VK_TAB);
    EXPECT_FALSE(editor->keyDown[VK_TAB]);
    // Key code 300 lies outside the keyDown table, and a middle release comes with no press. Both
    // calls only need to return without changing anything.
    editor->onMessage(WM_KEYDOWN, 300, 0);  // outside the table: ignored
    editor->onMessage(WM_MBUTTONUP, 0, 0);
}

// An editor built directly and prepared but never drawn must map mouse pixels through
// DEFAULT_VIEWPORT.
TEST_F(EditorInput, InputBeforeAnyDrawUsesTheDefaultViewport)
{
    editor = std::make_unique<Sync_Editor>(std::make_unique<FakeEditorHost>(&list), std::vector<std::uint32_t>(),
                                           SECONDS * 1000, 1000);
    editor->prepare();
    EXPECT_EQ(editor->viewport.width, Sync_Editor::DEFAULT_VIEWPORT.width);
    EXPECT_EQ(editor->viewport.height, Sync_Editor::DEFAULT_VIEWPORT.height);
    // x = 640 / 1280 = 0.5, and y = 1 − 180 / 720 = 0.75, since heights grow upward.
    editor->onMessage(WM_MOUSEMOVE, 0, makePointParam(640, 180));  // a quarter down a 1280 x 720 viewport
    EXPECT_FLOAT_EQ(editor->mouseX, 0.5f);
    EXPECT_FLOAT_EQ(editor->mouseY, 0.75f);
    // x = (160 − 0) / 640 = 0.25 within the narrower viewport.
    editor->viewport = {0, 100, 640, 400};  // letterboxed: 100 rows up from the bottom
    editor->onMessage(WM_MOUSEMOVE, 0, makePointParam(160, 200));
    EXPECT_FLOAT_EQ(editor->mouseX, 0.25f);
    EXPECT_FLOAT_EQ(editor->mouseY, 0.75f);
}

// The title stays empty until the first edit, then gains a star. A save that returns DONE drops
// the star.
TEST_F(EditorInput, UnsavedEditsMarkTheTitle)
{
    makeEditor("", "Show");
    EXPECT_EQ(host->title, "") << "nothing to mark yet";
    move(0.15f, STRIP);
    send(WM_MBUTTONDOWN);
    EXPECT_EQ(host->title, "*Show");
    EXPECT_EQ(editor->save().outcome, EditResult::DONE);
    EXPECT_EQ(host->title, "Show");
}

// The panels as prepare fills them, over a list of the test's own.
using EditorSetUp = EditorLogicTest;

// Labels are the layer name, two spaces, then "@ " and the slots joined by ", ", or "(not
// scheduled)" when there are none. Ids count up from LAYER_ID_BASE in list order.
TEST_F(EditorSetUp, LayerPanelListsTheLayersWithTheirSlots)
{
    layers = {{"stage", {2}}, {"text", {}}, {"glow", {1, 4}}};
    makeEditor();
    const struct {
        const char* label;
        std::int32_t id;
    } items[] = {
        {"stage  @ 2", Sync_Editor::LAYER_ID_BASE},
        {"text  (not scheduled)", Sync_Editor::LAYER_ID_BASE + 1},
        {"glow  @ 1, 4", Sync_Editor::LAYER_ID_BASE + 2},
    };
    ASSERT_EQ(editor->layerPanel.items.size(), std::size(items));
    for (std::size_t i = 0; i < std::size(items); ++i) {
        EXPECT_EQ(editor->layerPanel.items[i].label, items[i].label);
        EXPECT_EQ(editor->layerPanel.items[i].id, items[i].id) << items[i].label;
    }
}

// The first panel takes 40 controllers and the second the rest, with ids continuing across both
// panels. The first controller starts selected.
TEST_F(EditorSetUp, FortyFiveControllersFillBothPanels)
{
    for (int i = 0; i < 45; ++i)
        list.findOrCreate(("c" + std::to_string(i)).c_str());
    makeEditor();
    ASSERT_EQ(editor->controllers1.items.size(), 40u);
    ASSERT_EQ(editor->controllers2.items.size(), 5u);
    for (int i = 0; i < 45; ++i) {
        const Sync_ListItem& item = i < 40 ? editor->controllers1.items[static_cast<std::size_t>(i)]
                                           : editor->controllers2.items[static_cast<std::size_t>(i - 40)];
        EXPECT_EQ(item.id, i);
        EXPECT_EQ(item.label, "c" + std::to_string(i));
    }
    EXPECT_EQ(editor->controllers1.hoveredId, -1);
    EXPECT_EQ(editor->menu.items.size(), 9u);
    EXPECT_EQ(editor->selectedController, list.at(0));
}

}  // namespace
}  // namespace tavoTest
