// The layer registry and the schedule, slot selection and drawing order, the per-slot time record
// and the show clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/OpenGL.h"
#include "platform/WindowMessages.h"
#include "runtime/Demo_Clock.h"
#include "sync/Sync_ControllerList.h"
#include "tests/runtime/DemoTestSupport.h"
#include "tests/support/GLTestContext.h"

namespace tavoTest {
namespace {

// The registry writes its debugger lines to standard error; these tests keep them.
class Demo_Registry : public ::testing::Test {
protected:
    // Every test starts with standard error captured, so the registry's debugger lines are held
    // and can be compared with `debugger()`.
    void SetUp() override { testing::internal::CaptureStderr(); }
    // Each capture may be ended only once; when `debugger()` has already taken the output,
    // `capturing` is false and the capture is left alone here.
    void TearDown() override
    {
        if (capturing)
            testing::internal::GetCapturedStderr();
    }
    // Ends the capture and returns everything written since SetUp, so a test can call it at most
    // once and should call it after the lines it checks.
    std::string debugger()
    {
        capturing = false;
        return testing::internal::GetCapturedStderr();
    }

    // Members are destroyed in reverse order of declaration, so `demo` and its layers go first and
    // their deletion still writes into a live `log`.
    EventLog log;  // outlives the Demo, whose layers write to it when deleted
    Demo demo;
    bool capturing = true;
};

TEST_F(Demo_Registry, AddLayerWritesItsDebuggerLines)
{
    addTestLayer(demo, "postprocessor", std::make_unique<TestLayer>("A", log));
    TestLayer* second = addTestLayer(demo, "stagelight", std::make_unique<TestLayer>("B", log));
    // Each add writes "pushing " with the name it was registered under (not the layer's own name,
    // "A" or "B"), then the count of registered layers.
    EXPECT_EQ(debugger(), "pushing postprocessor\n1\npushing stagelight\n2\n");
    ASSERT_EQ(demo.layers().size(), 2u);
    EXPECT_EQ(demo.layers()[1].name, "stagelight");
    EXPECT_EQ(demo.layers()[1].layer.get(), second);
}

TEST_F(Demo_Registry, DuplicateNamesBindTheFirstLayer)
{
    TestLayer* first = addTestLayer(demo, "postprocessor", std::make_unique<TestLayer>("first", log));
    addTestLayer(demo, "postprocessor", std::make_unique<TestLayer>("second", log));
    // The lookup keeps the first layer registered under a name; the second "postprocessor" stays
    // in the registry but can never be found or scheduled.
    EXPECT_EQ(demo.findLayer("postprocessor"), first);
    EXPECT_EQ(demo.findLayer("Postprocessor"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(demo.findLayer("stagelight"), nullptr);
    ASSERT_TRUE(demo.schedule("postprocessor", 3));
    EXPECT_EQ(demo.scheduleEntries()[0].layer, first);
}

TEST_F(Demo_Registry, ScheduleRefusals)
{
    addTestLayer(demo, "stagelight", std::make_unique<TestLayer>("A", log));

    EXPECT_FALSE(demo.schedule("promptalong", 1)) << "an unknown name";
    // Before any entry, the show's start is the largest 32-bit value and its end 0, so the first
    // accepted entry sets both outright.
    EXPECT_EQ(demo.showStart(), 0xFFFFFFFFu) << "unchanged by a refusal";
    EXPECT_EQ(demo.showEnd(), 0u);
    // Orders run from 0 to 127; 127 is accepted just below.
    EXPECT_FALSE(demo.schedule("stagelight", 128)) << "an order without a slot";
    EXPECT_TRUE(demo.scheduleEntries().empty());

    ASSERT_TRUE(demo.schedule("stagelight", 127));
    EXPECT_EQ(demo.showStart(), 0u);
    // An entry scheduled without a window spans 0 to 2105000 ms, and the show's bounds follow it.
    EXPECT_EQ(demo.showEnd(), 2105000u);
    const Demo_ScheduleEntry& entry = demo.scheduleEntries().at(0);
    EXPECT_EQ(entry.order, 127u);
    EXPECT_EQ(entry.start, 0u);
    EXPECT_EQ(entry.end, 2105000u);

    // In each of these four states schedule is refused and the one entry already made stays the
    // only one.
    for (DemoState state : {DEMO_LOADED, DEMO_PLAYING, DEMO_PAUSED, DEMO_QUIT}) {
        demo.setState(state);
        EXPECT_FALSE(demo.schedule("stagelight", 1)) << "in state " << state;
    }
    EXPECT_EQ(demo.scheduleEntries().size(), 1u);
}

TEST(Demo_ScheduleEntry, WindowIsInclusiveAtBothEnds)
{
    // Entries are built with no layer, order 0 and the given start and end in milliseconds;
    // activeAt reads only the window.
    const Demo_ScheduleEntry whole{nullptr, 0, 0, 2105000};
    const Demo_ScheduleEntry later{nullptr, 0, 1000, 3000};
    const struct {
        const Demo_ScheduleEntry& entry;
        std::uint32_t timeMs;
        bool active;
    } cases[] = {
        {whole, 0, true}, {whole, 2105000, true}, {whole, 2105001, false}, {whole, 0xFFFFFFFFu, false},
        {later, 999, false}, {later, 1000, true}, {later, 3000, true}, {later, 3001, false},
    };
    // For example, `later` is 1000..3000: 999 and 3001 fall outside, 1000 and 3000 are inside, so
    // both bounds count.
    for (const auto& c : cases)
        EXPECT_EQ(c.entry.activeAt(c.timeMs), c.active) << c.entry.start << ".." << c.entry.end << " at " << c.timeMs;
}

TEST(Demo_ScheduleEntry, FrameTimeRecord)
{
    const float spectrum[4] = {};
    const struct {
        const char* what;
        std::uint32_t start, end;
        float time, delta;
        std::uint32_t timeMs;
        float duration, remaining, startSeconds;
        bool firstFrame, lastFrame;
    } cases[] = {
        {"the show's first frame", 0, 2105000, 0.0f, 0.0f, 0, 2105.0f, 2105.0f, 0.0f, true, false},
        {"one second in", 0, 2105000, 1.0f, 0.016f, 1000, 2105.0f, 2104.0f, 0.0f, false, false},
        {"first frame less than a delta after 0", 0, 2105000, 0.005f, 0.016f, 5, 2105.0f, 2105.0f - 0.005f, 0.0f,
         true, false},
        {"delta milliseconds are truncated", 1000, 3000, 1.0169f, 0.0169f, 1016, 2.0f, 3.0f - 1.0169f, 1.0f, true,
         false},
        {"one millisecond too late for the first frame", 1000, 3000, 1.017f, 0.0169f, 1017, 2.0f, 3.0f - 1.017f, 1.0f,
         false, false},
        {"within a delta of the end", 0, 2105000, 2104.99f, 0.016f, 2104990, 2105.0f, 2105.0f - 2104.99f, 0.0f, false,
         true},
        {"exactly at the end", 1000, 3000, 3.0f, 0.0f, 3000, 2.0f, 0.0f, 1.0f, false, true},
        {"at the top of the millisecond range", 0, 2105000, 0.0f, 0.016f, 0xFFFFFFF8u, 2105.0f, 2105.0f, 0.0f, false,
         true},
    };
    // Duration is (end - start) / 1000 and the start in seconds is start / 1000; remaining is end
    // / 1000 minus the float `time`, while the two flags depend only on `timeMs` and the delta
    // truncated to whole milliseconds. The last case passes time 0 with a timeMs near the top of
    // the range: remaining is still 2105, firstFrame is false, and lastFrame is true, so the flags
    // must not wrap past 32 bits.
    for (const auto& c : cases) {
        const Demo_ScheduleEntry entry{nullptr, 0, c.start, c.end};
        const Demo_FrameTime record = entry.frameTime(c.time, c.delta, c.timeMs, spectrum);
        EXPECT_EQ(record.time, c.time) << c.what;
        EXPECT_EQ(record.delta, c.delta) << c.what;
        EXPECT_EQ(record.duration, c.duration) << c.what;
        EXPECT_EQ(record.remaining, c.remaining) << c.what;
        EXPECT_EQ(record.start, c.startSeconds) << c.what;
        // firstFrame holds when timeMs is at most the truncated delta past start: with start 1000
        // and delta 0.0169 s (16 ms), 1016 qualifies and 1017 does not.
        EXPECT_EQ(record.firstFrame, c.firstFrame) << c.what;
        // lastFrame holds when timeMs is within the truncated delta of the end: 2104990 is 10 ms
        // from 2105000 with a 16 ms delta.
        EXPECT_EQ(record.lastFrame, c.lastFrame) << c.what;
        EXPECT_EQ(record.spectrum, spectrum) << c.what;
    }
}

TEST(Demo_Clock, MillisecondsOfShowTime)
{
    const struct {
        float seconds;
        std::uint32_t milliseconds;
    } cases[] = {
        {0.0f, 0},
        {0.1f, 100},
        {1.5f, 1500},
        {0.0019f, 1},
        {2105.0f, 2105000},
        {2105.00122f, 2105001},
        {-0.0019f, 0xFFFFFFFFu},  // towards zero gives -1, whose low 32 bits are all set
        {5000000.0f, 705032704u},  // 5e9 ms keeps its low 32 bits
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    // Seconds times 1000 are truncated toward zero (0.0019 s gives 1 ms, not 2), kept modulo 2^32
    // when too large, and NaN and infinity both give 0.
    for (const auto& c : cases)
        EXPECT_EQ(Demo_Clock::toMilliseconds(c.seconds), c.milliseconds) << c.seconds;
}

// A counter the test moves by hand, `frequency` ticks a second.
struct HandCounter {
    // The counter's current count, read through the lambdas on every call, so a test moves the
    // clock just by assigning here.
    std::int64_t now = 0;
    std::int64_t frequency = 1000;
    // The lambdas capture `this`, so the HandCounter must outlive every clock built from the
    // result; each test here declares it first.
    Demo_Counter counter()
    {
        return Demo_Counter{[this] { return now; }, [this] { return frequency; }};
    }
};

TEST(Demo_Clock, TickMeasuresAndAccumulates)
{
    HandCounter counter;
    counter.now = 5000;  // any start: the clock counts from the count it read
    Demo_Clock clock(counter.counter());
    counter.now = 5500;
    // 500 counts at 1000 a second: elapsed is 0.5, measured from the 5000 read when the clock was
    // built.
    clock.tick(false);
    EXPECT_EQ(clock.elapsed, 0.5f) << "from the count read at construction";

    counter.now = 7000;
    // Restart makes the current count (7000) the new zero, clears elapsed and delta, and sets the
    // show time to 2.5 s with nothing accumulated.
    clock.restart(2.5f);
    EXPECT_EQ(clock.elapsed, 0.0f);
    EXPECT_EQ(clock.delta, 0.0f);
    EXPECT_EQ(clock.showTime(), 2.5f);
    EXPECT_EQ(clock.showTimeMs(), 2500u);

    counter.now += 20;
    // tick(false) measures elapsed and delta but leaves accumulated, and so the show time, where
    // they stood.
    clock.tick(false);
    EXPECT_EQ(clock.elapsed, 0.02f) << "from the restart";
    EXPECT_EQ(clock.delta, 0.02f);
    EXPECT_EQ(clock.accumulated, 0.0f) << "no accumulation when not asked";
    EXPECT_EQ(clock.showTime(), 2.5f);

    counter.now += 30;
    // elapsed 0.05 minus the previous 0.02 gives a delta of 0.03, which tick(true) adds to
    // accumulated; the show time becomes 2.5 + 0.03.
    clock.tick(true);
    EXPECT_EQ(clock.elapsed, 0.05f);
    EXPECT_EQ(clock.delta, 0.05f - 0.02f);
    EXPECT_EQ(clock.accumulated, 0.05f - 0.02f);
    EXPECT_EQ(clock.showTime(), 2.5f + (0.05f - 0.02f));

    // A second tick at the same count gives a delta of 0, so accumulated stays at 0.03.
    clock.tick(true);
    EXPECT_EQ(clock.delta, 0.0f) << "the counter stood";
    EXPECT_EQ(clock.accumulated, 0.05f - 0.02f);
}

TEST(Demo_Clock, ElapsedIsMeasuredFromTheStartNotSummed)
{
    // Thirds of a second: each `elapsed` is one rounding of count / frequency, so no error piles up.
    HandCounter counter;
    counter.frequency = 3;
    Demo_Clock clock(counter.counter());
    clock.restart(0.0f);
    float previous = 0.0f;
    for (std::int64_t count = 1; count <= 300; ++count) {
        counter.now = count;
        clock.tick(true);
        // Each elapsed must equal count / 3 rounded to float once; summing rounded thirds instead
        // would drift from 100.0 by the 300th tick.
        ASSERT_EQ(clock.elapsed, static_cast<float>(static_cast<double>(count) / 3.0)) << count;
        ASSERT_EQ(clock.delta, clock.elapsed - previous) << count;
        previous = clock.elapsed;
    }
    EXPECT_EQ(clock.elapsed, 100.0f);
}

TEST(Demo_Clock, RestartReadsTheFrequencyAgain)
{
    HandCounter counter;
    // The clock is built while the frequency is still 1000; if restart kept that value, 1000 ticks
    // would read as 1.0 s instead of 0.25.
    Demo_Clock clock(counter.counter());
    counter.frequency = 4000;
    counter.now = 100;
    clock.restart(0.0f);
    counter.now = 1100;
    clock.tick(true);
    EXPECT_EQ(clock.elapsed, 0.25f) << "1000 ticks at 4000 a second";
}

// Slot selection and the drawing order of one frame, on a hidden GL context.
class Demo_Frame : public ::testing::Test {
protected:
    // Declared first, so the GL context is still current when the Demo and its layers are
    // destroyed.
    GLTestContext context{64, 64};
    EventLog log;  // outlives the Demo, whose layers write to it when deleted
    Demo demo;

    TestLayer* add(const char* name) { return addTestLayer(demo, name, std::make_unique<TestLayer>(name, log)); }

    void SetUp() override
    {
        ASSERT_TRUE(context.valid());
        testing::internal::CaptureStderr();  // the registry's debugger lines
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStderr();
    }
};

// Slots are visited in ascending order whatever order schedule was called in, so A, in slots 0 and
// 65, runs twice in each frame and C, never scheduled, does not run.
TEST_F(Demo_Frame, SlotOrderAndTwoOrdersOfOneLayer)
{
    add("A");
    add("B");
    add("C");  // registered, never scheduled
    ASSERT_TRUE(demo.schedule("B", 64));
    ASSERT_TRUE(demo.schedule("A", 65));
    ASSERT_TRUE(demo.schedule("A", 0));

    EXPECT_TRUE(demo.drawFrame(1.0f, 0.02f, nullptr));
    EXPECT_EQ(log, (EventLog{"update A", "render A", "update B", "render B", "update A", "render A"}));

    log.clear();
    demo.routeMessage(WM_TEST, 0, 0);
    // Messages follow the same slot order as drawing, one delivery per occupied slot.
    EXPECT_EQ(log, (EventLog{"message A 1025", "message B 1025", "message A 1025"}));
}

// Two entries with the same order share one slot; the one scheduled last takes it, and A is
// neither updated nor rendered.
TEST_F(Demo_Frame, LaterEntryWinsItsSlot)
{
    add("A");
    add("B");
    ASSERT_TRUE(demo.schedule("A", 5));
    ASSERT_TRUE(demo.schedule("B", 5));
    EXPECT_TRUE(demo.drawFrame(0.5f, 0.0f, nullptr));
    EXPECT_EQ(log, (EventLog{"update B", "render B"}));
}

TEST_F(Demo_Frame, AfterTheShowEndsTheFrameIsOnlyCleared)
{
    TestLayer* layer = add("A");
    ASSERT_TRUE(demo.schedule("A", 0));
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // 2105.0 s is 2105000 ms, the inclusive end of the entry's window, so the layer still runs
    // with nothing remaining.
    EXPECT_TRUE(demo.drawFrame(2105.0f, 0.0f, nullptr)) << "the last millisecond of the window";
    EXPECT_EQ(layer->frames->back().remaining, 0.0f);
    log.clear();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // 2105.00122 s truncates to 2105001 ms, past every window: drawFrame returns false, calls no
    // layer and clears the buffer.
    EXPECT_FALSE(demo.drawFrame(2105.00122f, 0.0f, nullptr)) << "one millisecond later";
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(readPixel(10, 10), (std::array<std::uint8_t, 4>{0, 0, 0, 0})) << "cleared to (0, 0, 0, 0)";

    // The idle frame also empties the slots, so a message after it reaches no layer.
    demo.routeMessage(WM_TEST, 0, 0);
    EXPECT_TRUE(log.empty()) << "after an idle frame no slot is occupied";
}

// The ramp rises from 0 at 0 s to 1 at 2 s, so at 1.5 s it evaluates to 0.75 and at 0.5 s it would
// give 0.25.
TEST_F(Demo_Frame, EvaluationAndUpdateStopWhilePaused)
{
    Sync_ControllerList controllers;
    Sync_Controller* ramp = controllers.findOrCreate("ramp");
    ramp->addKey(0.0f, 0.0f);
    ramp->addKey(2.0f, 1.0f);
    demo.setControllers(&controllers);
    TestLayer* layer = add("A");
    ASSERT_TRUE(demo.schedule("A", 0));
    const float spectrum[1] = {};

    demo.setState(DEMO_LOADED);
    ASSERT_TRUE(demo.drawFrame(1.5f, 0.25f, spectrum));
    EXPECT_FLOAT_EQ(ramp->value, 0.75f);
    ASSERT_EQ(layer->frames->size(), 1u);
    EXPECT_EQ((*layer->frames)[0].time, 1.5f);
    EXPECT_EQ((*layer->frames)[0].delta, 0.25f);
    EXPECT_EQ((*layer->frames)[0].spectrum, spectrum);

    demo.setState(DEMO_PAUSED);
    log.clear();
    // Paused: the ramp keeps 0.75 instead of the 0.25 it would have at 0.5 s, and the layer is
    // rendered without an update.
    ASSERT_TRUE(demo.drawFrame(0.5f, 0.25f, spectrum));
    EXPECT_FLOAT_EQ(ramp->value, 0.75f) << "no evaluation while paused";
    EXPECT_EQ(log, (EventLog{"render A"})) << "rendered, not updated";

    demo.setState(DEMO_LOADED);
    demo.setControllers(nullptr);
    // With no controller list, the frame at 0.5 s leaves the ramp at the 0.75 set earlier.
    ASSERT_TRUE(demo.drawFrame(0.5f, 0.25f, spectrum));
    EXPECT_FLOAT_EQ(ramp->value, 0.75f) << "nothing to evaluate without a controller list";
}

TEST_F(Demo_Frame, HoldingThePictureWhilePausedShowsTheClockWithoutMovingOn)
{
    Sync_ControllerList controllers;
    Sync_Controller* ramp = controllers.findOrCreate("ramp");
    ramp->addKey(0.0f, 0.0f);
    ramp->addKey(2.0f, 1.0f);
    demo.setControllers(&controllers);
    TestLayer* layer = add("A");
    ASSERT_TRUE(demo.schedule("A", 0));
    const float spectrum[1] = {};
    // With the picture held, a paused frame still evaluates and updates at the paused time, but
    // with a delta of 0 and no spectrum.
    demo.setHoldPictureWhenPaused(true);

    demo.setState(DEMO_PAUSED);
    ramp->value = 0;  // as after an edit read back from a file
    // The ramp was set to 0 by hand; evaluating at 0.5 s sets it to 0.25, the value the paused
    // clock gives.
    ASSERT_TRUE(demo.drawFrame(0.5f, 0.25f, spectrum));
    EXPECT_FLOAT_EQ(ramp->value, 0.25f) << "evaluated at the paused clock";
    EXPECT_EQ(log, (EventLog{"update A", "render A"}));
    ASSERT_EQ(layer->frames->size(), 1u);
    EXPECT_EQ((*layer->frames)[0].time, 0.5f);
    EXPECT_EQ((*layer->frames)[0].delta, 0.0f) << "nothing moves on";
    EXPECT_EQ((*layer->frames)[0].spectrum, nullptr) << "no music heard while paused";

    demo.setState(DEMO_LOADED);
    log.clear();
    ASSERT_TRUE(demo.drawFrame(1.5f, 0.25f, spectrum));
    EXPECT_EQ(layer->frames->back().delta, 0.25f) << "playing frames are as before";
}

TEST_F(Demo_Frame, AdvanceFrameUpdatesLikeADrawnFrameWithoutDrawing)
{
    Sync_ControllerList controllers;
    Sync_Controller* ramp = controllers.findOrCreate("ramp");
    ramp->addKey(0.0f, 0.0f);
    ramp->addKey(2.0f, 1.0f);
    demo.setControllers(&controllers);
    TestLayer* a = add("A");
    add("B");
    ASSERT_TRUE(demo.schedule("B", 64));
    ASSERT_TRUE(demo.schedule("A", 65));
    ASSERT_TRUE(demo.schedule("A", 0));
    const float spectrum[1] = {};
    demo.setState(DEMO_LOADED);
    // The buffer is filled with white first, so a clear by advanceFrame would show as a changed
    // pixel below.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // Updates run in slot order (A at 0, B at 64, A at 65), controllers are evaluated at 1.5 s,
    // and nothing is rendered or cleared.
    ASSERT_TRUE(demo.advanceFrame(1.5f, 0.25f, spectrum));
    EXPECT_FLOAT_EQ(ramp->value, 0.75f) << "the controllers are evaluated at the frame's time";
    EXPECT_EQ(log, (EventLog{"update A", "update B", "update A"})) << "slot order, nothing rendered";
    EXPECT_EQ(readPixel(10, 10), (std::array<std::uint8_t, 4>{255, 255, 255, 255})) << "nothing cleared";
    // The record from advanceFrame must match the one drawFrame gives for the same time, delta and
    // spectrum, field by field.
    const Demo_FrameTime advanced = a->frames->back();
    ASSERT_TRUE(demo.drawFrame(1.5f, 0.25f, spectrum));
    const Demo_FrameTime drawn = a->frames->back();
    EXPECT_EQ(advanced.time, drawn.time);
    EXPECT_EQ(advanced.delta, drawn.delta);
    EXPECT_EQ(advanced.remaining, drawn.remaining);
    EXPECT_EQ(advanced.firstFrame, drawn.firstFrame);
    EXPECT_EQ(advanced.lastFrame, drawn.lastFrame);
    EXPECT_EQ(advanced.spectrum, drawn.spectrum);

    demo.setState(DEMO_PAUSED);
    log.clear();
    ASSERT_TRUE(demo.advanceFrame(0.5f, 0.25f, spectrum));
    EXPECT_TRUE(log.empty()) << "no update while paused";
    EXPECT_FLOAT_EQ(ramp->value, 0.75f) << "no evaluation while paused";
    // At 2106 s no window is open, so advanceFrame reports false as drawFrame does.
    EXPECT_FALSE(demo.advanceFrame(2106.0f, 0.25f, spectrum)) << "after the show no entry is active";
}

TEST_F(Demo_Frame, EveryRenderStartsFromIdentityMatrices)
{
    TestLayer* messy = add("messy");
    TestLayer* checked = add("checked");
    // `checked` sits in slot 1 between two runs of `messy`, so each of its renders follows a
    // render that left the matrices and the matrix mode changed.
    ASSERT_TRUE(demo.schedule("messy", 0));
    ASSERT_TRUE(demo.schedule("checked", 1));
    ASSERT_TRUE(demo.schedule("messy", 2));
    messy->onRender = [] {
        // Moves both matrices, pushes once more and leaves the projection matrix current.
        glTranslatef(1, 2, 3);
        glMatrixMode(GL_PROJECTION);
        glScalef(2, 2, 2);
    };
    struct Seen {
        GLfloat projection[16], modelview[16];
        GLint mode, depth;
    };
    std::vector<Seen> seen;
    checked->onRender = [&seen] {
        Seen s{};
        glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
        glGetIntegerv(GL_MATRIX_MODE, &s.mode);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.depth);
        seen.push_back(s);
    };

    GLint depthBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    // Three frames at 0, 0.1 and 0.2 s; messy runs twice in each and checked once, so three
    // samples are seen.
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(demo.drawFrame(0.1f * static_cast<float>(frame), 0.1f, nullptr));

    // The 4x4 identity matrix, in the column-major order glGetFloatv fills.
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_TRUE(std::equal(s.projection, s.projection + 16, identity));
        EXPECT_TRUE(std::equal(s.modelview, s.modelview + 16, identity));
        EXPECT_EQ(s.mode, GL_MODELVIEW);
        EXPECT_EQ(s.depth, depthBefore + 1) << "the modelview matrix was pushed once";
    }
    GLint depthAfter = 0;
    // After all frames the modelview stack is back at its starting depth, whatever the layers did
    // in between.
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore) << "every push was popped";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace tavoTest
