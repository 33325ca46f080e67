// What makes the editor safe to author with: times kept within the show, a split interval that
// keeps its settings, the unsaved marker, selections that never name the wrong keys, the beat
// grid's snapping, the loop region, copy and paste of keys, and undo that restores exactly after
// every kind of edit. "A" has keys at 10, 20 and 30 s (x 0.1, 0.2, 0.3 on the 100 s timeline).
#include <fstream>
#include <functional>

#include "editor/KeyEdits.h"
#include "tests/editor-logic/EditorLogicSupport.h"
#include "tests/support/TraceCapture.h"

namespace tavoTest {
namespace {

constexpr float STRIP = 0.23f;
constexpr float CURVE = 0.3f;
constexpr float WAVE = 0.1f;
constexpr float RULER = 0.19f;

class EditorAuthoring : public EditorLogicTest {
protected:
    void SetUp() override
    {
        EditorLogicTest::SetUp();
        addControllers();
        makeEditor("", "oru");
    }

    // A mouse move to window pixels (x, y), which may lie outside the window.
    void movePixels(int x, int y) { editor->onMessage(WM_MOUSEMOVE, 0, makePointParam(x, y)); }
    void press(int key)
    {
        keyDown(key);
        keyUp(key);
    }
    void ctrl(int key)
    {
        keyDown(VK_CONTROL);
        press(key);
        keyUp(VK_CONTROL);
    }

    // Every controller's keys and intervals, to compare states.
    struct State {
        std::vector<std::vector<Sync_Key>> keys;
        std::vector<std::vector<Sync_Segment>> segments;
    };
    State state()
    {
        State s;
        for (int i = 0; i < list.count(); ++i) {
            s.keys.push_back(list.at(i)->keys);
            s.segments.push_back(list.at(i)->segments);
        }
        return s;
    }
    static bool same(const State& x, const State& y)
    {
        if (x.keys.size() != y.keys.size())
            return false;
        for (std::size_t i = 0; i < x.keys.size(); ++i) {
            if (x.keys[i].size() != y.keys[i].size() || x.segments[i].size() != y.segments[i].size())
                return false;
            for (std::size_t k = 0; k < x.keys[i].size(); ++k)
                if (x.keys[i][k].time != y.keys[i][k].time || x.keys[i][k].value != y.keys[i][k].value)
                    return false;
            for (std::size_t k = 0; k < x.segments[i].size(); ++k)
                if (x.segments[i][k].curve != y.segments[i][k].curve || x.segments[i][k].ends != y.segments[i][k].ends)
                    return false;
        }
        return true;
    }

    void writeTempo(const std::string& text) { std::ofstream("data/tempo.txt") << text; }
};

TEST_F(EditorAuthoring, DragsOutsideTheWindowKeepTimesWithinTheShow)
{
    // A zoom drag from 50 s released left of the window: the window starts at 0, not past the end.
    move(0.5f, WAVE);
    send(WM_LBUTTONDOWN);
    movePixels(-300, 450);
    send(WM_LBUTTONUP);
    EXPECT_EQ(editor->timeline.windowStart, 0u);
    EXPECT_EQ(editor->timeline.windowEnd, 50000u);

    // A middle click reported left of the window adds its key at 0 s.
    movePixels(-40, static_cast<int>((1 - STRIP) * HEIGHT));
    send(WM_MBUTTONDOWN);
    EXPECT_EQ(a()->keyTime(0), 0.0f);

    // A Tab-seek far right of the window lands within the show.
    editor->timeline.windowEnd = editor->timeline.totalUnits;
    keyDown(VK_TAB);
    movePixels(30000, 250);
    send(WM_LBUTTONDOWN);
    keyUp(VK_TAB);
    send(WM_LBUTTONUP);
    EXPECT_EQ(host->time, 100.0f);

    // A time drag past the right edge moves the last key to the show's end at most.
    move(0.3f, STRIP);
    send(WM_LBUTTONDOWN);
    movePixels(5000, static_cast<int>((1 - STRIP) * HEIGHT));
    send(WM_LBUTTONUP);
    for (const Sync_Key& key : a()->keys) {
        EXPECT_GE(key.time, 0.0f);
        EXPECT_LE(key.time, 100.0f);
    }
}

TEST_F(EditorAuthoring, OpensOnTheMusicsLength)
{
    auto fake = std::make_unique<FakeEditorHost>(&list);
    fake->length = 42.5f;
    makeEditorOn(std::move(fake));
    EXPECT_EQ(editor->timeline.windowStart, 0u);
    EXPECT_EQ(editor->timeline.windowEnd, 42500u);
    move(0.5f, WAVE);
    send(WM_RBUTTONDOWN);
    EXPECT_EQ(editor->timeline.windowEnd, 100000u) << "a right-click on the waveform shows the whole show";
}

TEST_F(EditorAuthoring, AKeyInsideAnIntervalKeepsItsSettingsInBothHalves)
{
    const struct {
        std::int32_t curve, ends;
    } cases[] = {{SYNC_LINEAR, SYNC_VALVAL}, {SYNC_SMOOTHSTEP, SYNC_ZEROZERO}, {SYNC_EXPONENTIAL, SYNC_VALONE},
                 {SYNC_MINEXPONENTIAL, SYNC_ONEONE}};
    for (const auto& c : cases) {
        a()->segment(1) = {c.curve, c.ends};  // 20 to 30 s
        a()->evaluate(24);
        move(0.24f, CURVE);
        send(WM_MBUTTONDOWN);
        ASSERT_EQ(a()->keyCount(), 4);
        EXPECT_EQ(a()->keyTime(2), 24.0f);
        for (int half : {1, 2}) {
            EXPECT_EQ(a()->segment(half).curve, c.curve);
            EXPECT_EQ(a()->segment(half).ends, c.ends);
        }
        EXPECT_EQ(a()->segment(0).curve, SYNC_LINEAR) << "the interval before is untouched";
        a()->deleteKey(2);
    }
    // A flat interval stays flat up to the next key however far it is.
    a()->segment(1) = {SYNC_LINEAR, SYNC_ZEROZERO};
    move(0.28f, CURVE);
    send(WM_MBUTTONDOWN);
    for (float t : {21.0f, 27.0f, 29.0f}) {
        a()->evaluate(t);
        EXPECT_EQ(a()->value, 0.0f) << t;
    }
}

TEST_F(EditorAuthoring, UnsavedMarkerExactlyWhenTheControllersDiffer)
{
    EXPECT_FALSE(editor->unsaved);
    move(0.15f, STRIP);
    send(WM_MBUTTONDOWN);
    EXPECT_TRUE(editor->unsaved);
    EXPECT_EQ(host->title, "*oru");
    ctrl('Z');
    EXPECT_FALSE(editor->unsaved) << "add, then undo: nothing differs";
    EXPECT_EQ(host->title, "oru");

    move(0.2f, STRIP);
    send(WM_MBUTTONDOWN);  // on a handle: refused
    EXPECT_FALSE(editor->unsaved) << "a refused add changes nothing";

    move(0.2f, STRIP);
    send(WM_RBUTTONDOWN);
    move(0.2f, STRIP + 0.01f);
    EXPECT_TRUE(editor->unsaved);
    move(0.2f, STRIP);
    send(WM_RBUTTONUP);
    EXPECT_FALSE(editor->unsaved) << "a value dragged back is no edit";

    move(0.45f, STRIP);
    send(WM_MBUTTONDOWN);
    editor->save();
    EXPECT_FALSE(editor->unsaved);
    ctrl('Z');
    EXPECT_TRUE(editor->unsaved) << "undo after a save differs from the saved file";
}

TEST_F(EditorAuthoring, SelectionsNeverOutliveTheirKeys)
{
    keyDown(VK_CONTROL);
    click(0.1f, STRIP);
    click(0.3f, STRIP);
    keyUp(VK_CONTROL);
    ASSERT_EQ(editor->selection, (std::vector<std::int32_t>{0, 2}));

    keyDown(VK_DELETE);
    move(0.1f, STRIP);
    send(WM_RBUTTONDOWN);
    keyUp(VK_DELETE);
    EXPECT_EQ(editor->selection, (std::vector<std::int32_t>{1})) << "the key at 30 s is now key 1";
    EXPECT_EQ(a()->keyTime(editor->selection[0]), 30.0f);

    keyDown(VK_CONTROL);
    click(0.2f, STRIP);
    keyUp(VK_CONTROL);
    ctrl('Z');
    EXPECT_TRUE(editor->selection.empty()) << "undo forgets the selection";
    EXPECT_EQ(editor->hoveredKey, -1);

    keyDown(VK_CONTROL);
    click(0.2f, STRIP);
    keyUp(VK_CONTROL);
    editor->save();
    editor->reset();
    EXPECT_TRUE(editor->selection.empty()) << "so does reset";
    EXPECT_EQ(editor->selectedInterval, -1);
}

TEST_F(EditorAuthoring, SnapOnTheBeatGrid)
{
    writeTempo("tempo 120\nbar 4\ndownbeat 0\n");
    makeEditor();
    ASSERT_FALSE(editor->tempo.empty());
    editor->timeline.windowEnd = 6000;  // 6 s on screen: eighths of a beat (0.0625 s)
    EXPECT_EQ(editor->timeline.gridDivision(), GridDivision::Eighth);

    move(0.722f, CURVE);  // 4.332 s
    send(WM_MBUTTONDOWN);
    EXPECT_NEAR(a()->keyTime(0), 4.332f, 1e-4) << "snapping is off at first";
    press('G');
    EXPECT_TRUE(editor->snapOn);
    move(0.785f, CURVE);  // 4.71 s: the nearest eighth of a beat is 4.6875 s
    send(WM_MBUTTONDOWN);
    EXPECT_EQ(a()->keyTime(1), 4.6875f);

    // A moved key snaps at the division of the zoom: whole beats with 50 s on screen.
    editor->timeline.windowEnd = 50000;
    move(0.4f, STRIP);  // the key at 20 s
    send(WM_LBUTTONDOWN);
    move(0.247f, STRIP);  // 12.35 s
    send(WM_LBUTTONUP);
    EXPECT_EQ(a()->keyTime(3), 12.5f);

    // A recorded key at the music's 7.14 s lands on the beat at 7 s.
    click(0.976f, 0.89f);  // record on
    host->music = 7140;
    editor->recordKey();
    click(0.976f, 0.89f);  // record off
    EXPECT_EQ(a()->keyTime(2), 7.0f);

    // Without a tempo file nothing snaps.
    std::filesystem::remove("data/tempo.txt");
    makeEditor();
    press('G');
    move(0.433f, CURVE);
    send(WM_MBUTTONDOWN);
    bool unsnapped = false;
    for (const Sync_Key& key : a()->keys)
        unsnapped = unsnapped || std::fabs(key.time - 43.3f) < 1e-3f;
    EXPECT_TRUE(unsnapped);
}

TEST_F(EditorAuthoring, DamagedTempoFileSaysWhereAndDrawsNoGrid)
{
    writeTempo("tempo 120\nbar 4 4\n");
    makeEditor();
    EXPECT_TRUE(editor->tempo.empty());
    EXPECT_EQ(editor->status(), "no beat grid: data/tempo.txt: line 2: \"bar BEATS\" needs a whole number of beats per bar from 1 to 32");
}

// A tempo file changed on disk, as the file watcher reports it: a good one replaces the grid, a
// damaged or vanished one leaves it as it was with one WARNING.
TEST_F(EditorAuthoring, AChangedTempoFileIsReadAgain)
{
    writeTempo("tempo 120\nbar 4\ndownbeat 0\n");
    makeEditor();
    ASSERT_FALSE(editor->tempo.empty());
    const std::vector<std::string> changed = {"data/tempo.txt"};
    const auto snapOf = [this](float seconds) {
        editor->snapOn = true;
        editor->timeline.windowEnd = 50000;  // whole beats
        return editor->snapToGrid(seconds);
    };
    EXPECT_EQ(snapOf(7.2f), 7.0f);

    writeTempo("tempo 60\nbar 4\ndownbeat 0.25\n");
    editor->reloadFiles(changed);
    EXPECT_EQ(snapOf(7.2f), 7.25f) << "a beat a second from 0.25 s";

    for (const char* damage : {"tempo 60\nbar x\n", ""}) {
        if (*damage)
            writeTempo(damage);
        else
            std::filesystem::remove("data/tempo.txt");
        TraceCapture trace;
        editor->reloadFiles(changed);
        ASSERT_EQ(trace.messages().size(), 1u) << damage;
        EXPECT_EQ(trace.messages()[0].rfind("WARNING", 0), 0u) << trace.messages()[0];
        EXPECT_EQ(snapOf(7.2f), 7.25f) << "the grid stays as it was";
    }
}

TEST_F(EditorAuthoring, LoopRegion)
{
    // Shift + drag on the ruler sets it and switches it on.
    keyDown(VK_SHIFT);
    move(0.12f, RULER);
    send(WM_LBUTTONDOWN);
    move(0.14f, RULER);
    send(WM_LBUTTONUP);
    keyUp(VK_SHIFT);
    ASSERT_TRUE(editor->loopSet);
    EXPECT_TRUE(editor->loopOn);
    EXPECT_FLOAT_EQ(editor->loopStart, 12);
    EXPECT_FLOAT_EQ(editor->loopEnd, 14);
    EXPECT_EQ(editor->loopOptions(), "--from 12.000 --to 14.000");
    EXPECT_EQ(a()->keyCount(), 3) << "a loop drag edits nothing";

    // Playing: the end jumps back to the start before the frame; paused or off, nothing jumps.
    host->paused = false;
    host->time = 13.9f;
    editor->beforeFrame();
    EXPECT_FLOAT_EQ(host->time, 13.9f);
    host->time = 14.0f;
    editor->beforeFrame();
    EXPECT_FLOAT_EQ(host->time, 12.0f);
    host->time = 14.5f;
    host->paused = true;
    editor->beforeFrame();
    EXPECT_FLOAT_EQ(host->time, 14.5f);
    host->paused = false;
    press('L');
    EXPECT_FALSE(editor->loopOn);
    editor->beforeFrame();
    EXPECT_FLOAT_EQ(host->time, 14.5f);

    // I and O at the playhead; Shift + L clears.
    host->time = 40;
    press('O');
    host->time = 30;
    press('I');
    EXPECT_EQ(editor->loopOptions(), "--from 30.000 --to 40.000");
    EXPECT_TRUE(editor->loopOn);
    keyDown(VK_SHIFT);
    press('L');
    keyUp(VK_SHIFT);
    EXPECT_FALSE(editor->loopSet);
    EXPECT_EQ(editor->loopOptions(), "");
}

TEST_F(EditorAuthoring, CopiedKeysTextInAndOut)
{
    a()->segment(0) = {SYNC_SMOOTHSTEP, SYNC_VALONE};
    const std::string text = copyKeysText(*a(), {2, 0, 0});
    EXPECT_EQ(text, "tavoFramework keys\n0 0.200000003 2 3\n20 0.5 1 1\n");
    std::vector<CopiedKey> keys;
    std::string error;
    ASSERT_TRUE(parseCopiedKeys(text, keys, error)) << error;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].value, 0.2f) << "values come back exactly";
    EXPECT_EQ(keys[1].time, 20.0f);
    EXPECT_EQ(keys[0].interval.curve, SYNC_SMOOTHSTEP);
    EXPECT_EQ(keys[0].interval.ends, SYNC_VALONE);
    EXPECT_EQ(copyKeysText(*a(), {7}), "") << "no such key";

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"", "not copied keys: the text is empty"},
        {"hello world\n", "line 1: not copied keys"},
        {"tavoFramework keys\n", "no keys after"},
        {"tavoFramework keys\n0 0.5 1\n", "line 2: a key is \"TIME VALUE CURVE ENDS\""},
        {"tavoFramework keys\n0 0.5 1 1\n0 0.5 1 1\n", "line 3: TIME must increase"},
        {"tavoFramework keys\n1 0.5 1 1\n", "line 2: the first key's TIME is 0"},
        {"tavoFramework keys\n0 1.5 1 1\n", "line 2: VALUE is from 0 to 1"},
        {"tavoFramework keys\n0 0.5 5 1\n", "line 2: CURVE is a whole number from 1 to 4"},
        {"tavoFramework keys\n0 0.5 1 0\n", "line 2: ENDS is a whole number from 1 to 7"},
        {"tavoFramework keys\n0 0.5 1 1e0\n", "line 2: a key is"},
    };
    for (const auto& c : bad) {
        std::vector<CopiedKey> kept(1);
        EXPECT_FALSE(parseCopiedKeys(c.text, kept, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
        EXPECT_EQ(kept.size(), 1u);
    }
}

TEST_F(EditorAuthoring, PasteReplacesTheKeysInItsSpanAsOneUndoStep)
{
    a()->segment(1) = {SYNC_EXPONENTIAL, SYNC_ZEROVAL};  // 20 to 30 s
    keyDown(VK_CONTROL);
    click(0.2f, STRIP);
    click(0.3f, STRIP);
    keyUp(VK_CONTROL);
    const std::string text = editor->copyKeys();
    ASSERT_FALSE(text.empty());

    // B: keys at 15 and 25 s; paste at 24 s replaces the one at 25 s (inside 24 to 34 s).
    editor->selectedController = b();
    const State before = state();
    host->time = 24;
    ASSERT_TRUE(editor->pasteKeys(text));
    EXPECT_EQ(times(b()), (std::vector<float>{15, 24, 34}));
    EXPECT_EQ(values(b()), (std::vector<float>{0.1f, 0.8f, 0.5f}));
    EXPECT_EQ(b()->segment(1).curve, SYNC_EXPONENTIAL);
    EXPECT_EQ(b()->segment(1).ends, SYNC_ZEROVAL);
    EXPECT_EQ(editor->snapshots.size(), 1u);
    EXPECT_TRUE(editor->unsaved);
    ctrl('Z');
    EXPECT_TRUE(same(state(), before)) << "one undo restores the controller";

    // Text that is not keys changes nothing and says so.
    EXPECT_FALSE(editor->pasteKeys("some words\n"));
    EXPECT_TRUE(same(state(), before));
    EXPECT_EQ(editor->status(), "NOT PASTED: line 1: not copied keys: the text starts with \"tavoFramework keys\"");
    host->time = 95;
    EXPECT_FALSE(editor->pasteKeys(text)) << "10 s of keys from 95 s would pass the end";
}

// Every kind of edit, then undo: the controllers are exactly as before the edit.
TEST_F(EditorAuthoring, UndoRestoresExactlyAfterEveryKindOfEdit)
{
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"time drag", [this] {
             move(0.2f, STRIP);
             send(WM_LBUTTONDOWN);
             move(0.234f, STRIP);
             send(WM_LBUTTONUP);
         }},
        {"value drag", [this] {
             move(0.2f, STRIP);
             send(WM_RBUTTONDOWN);
             move(0.2f, STRIP - 0.013f);
             send(WM_RBUTTONUP);
         }},
        {"several keys' drag", [this] {
             keyDown(VK_CONTROL);
             click(0.1f, STRIP);
             click(0.3f, STRIP);
             keyUp(VK_CONTROL);
             move(0.5f, 0.5f);
             send(WM_RBUTTONDOWN);
             move(0.5f, 0.537f);
             send(WM_RBUTTONUP);
         }},
        {"delete", [this] {
             keyDown(VK_DELETE);
             move(0.2f, STRIP);
             send(WM_RBUTTONDOWN);
             keyUp(VK_DELETE);
         }},
        {"interval button", [this] {
             click(0.15f, CURVE);  // the interval 10 to 20 s
             editor->layOut();      // its buttons stand at its first key, as the next draw puts them
             click(0.1f + 0.038f + 0.01f, 0.4f + 0.11f + 0.02f);  // "ends: key value to 0"
         }},
        {"add", [this] {
             move(0.27f, CURVE);
             send(WM_MBUTTONDOWN);
         }},
        {"record mode", [this] {
             click(0.976f, 0.89f);  // record on
             for (int ms : {25500, 27250}) {
                 host->music = ms;
                 editor->recordKey();
             }
             click(0.976f, 0.89f);  // record off
         }},
        {"paste", [this] {
             host->time = 12;
             editor->pasteKeys("tavoFramework keys\n0 0.3 2 4\n1.5 0.7 3 6\n");
         }},
        {"reset", [this] { editor->reset(); }},
    };
    {
        Sync_ControllerList saved;
        saved.findOrCreate("A")->addKey(3, 0.25f);
        ASSERT_TRUE(saved.saveFile(Sync_Editor::SYNC_FILE));
    }
    for (const auto& e : edits) {
        makeEditor();
        a()->segment(1) = {SYNC_SMOOTHSTEP, SYNC_VALZERO};
        const State before = state();
        e.edit();
        EXPECT_FALSE(same(state(), before)) << e.name << " edited nothing";
        editor->undo();
        EXPECT_TRUE(same(state(), before)) << e.name;
    }
}

}  // namespace
}  // namespace tavoTest
