// Controller evaluation and key operations, as tables of cases.
#include "sync/Sync_Controller.h"
#include "sync/Sync_ControllerList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavoFramework {
namespace {

// Two keys, (0 s, from) and (2 s, to), joined by one segment.
Sync_Controller twoKeys(float from, float to, std::int32_t curve, std::int32_t ends)
{
    Sync_Controller controller("test");
    controller.addKey(0.0f, from);
    controller.addKey(2.0f, to);
    // segment(i) hands back an assignable reference to the settings of the interval from key i to
    // key i+1, so it is set only after both keys exist; addKey would otherwise give that interval
    // its own fresh segment.
    controller.segment(0) = Sync_Segment{curve, ends};
    return controller;
}

// One row of the evaluation table: a two-key curve, the segment settings to put between its keys,
// the time to evaluate at and the value expected.
struct CurveCase {
    const char* what;
    float from, to;
    std::int32_t curve, ends;
    float time;      // seconds; the interval runs from 0 to 2
    float expected;
};

TEST(Sync_ControllerEvaluate, CurveAndEndpointModes)
{
    // The controller's value is set to this before each evaluation, so a result equal to it shows
    // that the evaluation left the value alone.
    const float keep = 0.77f;  // the value held before the evaluation
    // Worked examples at t = 1 s, halfway from 0.2 to 0.8: valval gives 0.2 + 0.6 * 0.5 = 0.5;
    // valzero blends 0.2 to 0 for 0.1; oneval blends 1 to 0.8 for 0.9. Smoothstep at a quarter
    // uses 3(0.25)² - 2(0.25)³ = 0.15625. minexponential at half is 1 minus the exponential's
    // 0.15625, and the falling and oneval rows scale these same fractions by the key difference.
    const CurveCase cases[] = {
        {"linear valval", 0.2f, 0.8f, SYNC_LINEAR, SYNC_VALVAL, 1.0f, 0.5f},
        {"linear valzero", 0.2f, 0.8f, SYNC_LINEAR, SYNC_VALZERO, 1.0f, 0.1f},
        {"linear valone", 0.2f, 0.8f, SYNC_LINEAR, SYNC_VALONE, 1.0f, 0.6f},
        {"linear zeroval", 0.2f, 0.8f, SYNC_LINEAR, SYNC_ZEROVAL, 1.0f, 0.4f},
        {"linear oneval", 0.2f, 0.8f, SYNC_LINEAR, SYNC_ONEVAL, 1.0f, 0.9f},
        {"linear oneone", 0.2f, 0.8f, SYNC_LINEAR, SYNC_ONEONE, 1.0f, 1.0f},
        {"linear zerozero", 0.2f, 0.8f, SYNC_LINEAR, SYNC_ZEROZERO, 1.0f, 0.0f},
        {"ends 0 blends 0 to 0", 0.2f, 0.8f, SYNC_LINEAR, 0, 1.0f, 0.0f},
        {"ends 8 blends 0 to 0", 0.2f, 0.8f, SYNC_SMOOTHSTEP, 8, 1.5f, 0.0f},
        {"linear at a quarter", 0.0f, 1.0f, SYNC_LINEAR, SYNC_VALVAL, 0.5f, 0.25f},
        {"smoothstep at a quarter", 0.2f, 0.8f, SYNC_SMOOTHSTEP, SYNC_VALVAL, 0.5f, 0.2f + 0.6f * 0.15625f},
        {"smoothstep at half", 0.0f, 1.0f, SYNC_SMOOTHSTEP, SYNC_VALVAL, 1.0f, 0.5f},
        {"exponential at half", 0.0f, 1.0f, SYNC_EXPONENTIAL, SYNC_VALVAL, 1.0f, 0.15625f},
        {"minexponential at half", 0.0f, 1.0f, SYNC_MINEXPONENTIAL, SYNC_VALVAL, 1.0f, 0.84375f},
        {"exponential falling", 1.0f, 0.0f, SYNC_EXPONENTIAL, SYNC_VALVAL, 1.0f, 1.0f - 0.15625f},
        {"minexponential oneval", 0.0f, 0.5f, SYNC_MINEXPONENTIAL, SYNC_ONEVAL, 1.0f, 1.0f - 0.5f * 0.84375f},
        {"curve 0 keeps the value", 0.2f, 0.8f, 0, SYNC_VALVAL, 1.0f, keep},
        {"curve 5 keeps the value", 0.2f, 0.8f, 5, SYNC_VALVAL, 1.0f, keep},
    };
    // Each case gets its own controller, so no case sees the current key or changed flag left by
    // the one before.
    for (const CurveCase& c : cases) {
        Sync_Controller controller = twoKeys(c.from, c.to, c.curve, c.ends);
        controller.value = keep;
        controller.evaluate(c.time);
        EXPECT_FLOAT_EQ(controller.value, c.expected) << c.what;
        // Any time inside the first interval puts the current key at 0, whatever the curve or end
        // mode.
        EXPECT_EQ(controller.currentKey, 0) << c.what;
        // A fresh controller's current key is -1, so the move to key 0 sets changed even where the
        // curve keeps the held value.
        EXPECT_TRUE(controller.changed) << c.what;
    }
}

// Expected state after one evaluation: value, current key and changed flag.
struct PositionCase {
    const char* what;
    float time;
    float value;
    std::int32_t currentKey;
    bool changed;
};

TEST(Sync_ControllerEvaluate, PositionsAgainstTheKeys)
{
    // Keys at 1, 2 and 4 s with values 0.3, 0.6 and 0.9, linear; each case on a fresh controller.
    const PositionCase cases[] = {
        {"before the first key: its value, no current key", 0.5f, 0.3f, -1, false},
        {"minus infinity", -std::numeric_limits<float>::infinity(), 0.3f, -1, false},
        {"exactly on the first key", 1.0f, 0.3f, 0, true},
        {"inside the first interval", 1.5f, 0.45f, 0, true},
        {"exactly on a middle key: the start of its interval", 2.0f, 0.6f, 1, true},
        {"exactly on the last key", 4.0f, 0.9f, 2, true},
        {"after the last key", 100.0f, 0.9f, 2, true},
        {"plus infinity", std::numeric_limits<float>::infinity(), 0.9f, 2, true},
    };
    for (const PositionCase& c : cases) {
        Sync_Controller controller("test");
        controller.addKey(1.0f, 0.3f);
        controller.addKey(2.0f, 0.6f);
        controller.addKey(4.0f, 0.9f);
        // Worked example: 1.5 s lies halfway through the first interval, giving 0.3 + (0.6 - 0.3)
        // * 0.5 = 0.45.
        controller.evaluate(c.time);
        EXPECT_FLOAT_EQ(controller.value, c.value) << c.what;
        EXPECT_EQ(controller.currentKey, c.currentKey) << c.what;
        EXPECT_EQ(controller.changed, c.changed) << c.what;
    }
}

// Unlike the table above, one controller is evaluated over and over here, so changed compares each
// step's current key with the one the step before left behind.
TEST(Sync_ControllerEvaluate, ChangedOnlyWhenTheCurrentKeyMoves)
{
    Sync_Controller controller("test");
    controller.addKey(1.0f, 0.3f);
    controller.addKey(2.0f, 0.6f);
    controller.addKey(4.0f, 0.9f);
    struct Step {
        float time;
        std::int32_t currentKey;
        bool changed;
    };
    // At 0.5 s the value would be the first key's, yet the current key stays at 0 from before, so
    // changed stays false. Going from 1.2 s to 3.0 s moves it to key 1 and sets changed.
    const Step steps[] = {
        {1.5f, 0, true},
        {1.7f, 0, false},
        {0.5f, 0, false},  // before the first key the current key is not reset
        {1.2f, 0, false},
        {3.0f, 1, true},
        {1.2f, 0, true},   // going back moves it too
        {9.0f, 2, true},
        {9.5f, 2, false},
    };
    for (const Step& step : steps) {
        controller.evaluate(step.time);
        EXPECT_EQ(controller.currentKey, step.currentKey) << "at " << step.time;
        EXPECT_EQ(controller.changed, step.changed) << "at " << step.time;
    }
}

// With no keys, evaluate writes nothing: the defaults (value 0, not changed, key -1) hold, and so
// do the odd values set by hand afterwards.
TEST(Sync_ControllerEvaluate, NoKeysKeepsEverything)
{
    Sync_Controller controller("test");
    controller.evaluate(3.0f);
    EXPECT_EQ(controller.value, 0.0f);
    EXPECT_FALSE(controller.changed);
    EXPECT_EQ(controller.currentKey, -1);

    controller.value = 0.4f;
    controller.changed = true;
    controller.currentKey = 5;
    // Key 5 does not exist, and changed is true; both survive the evaluation unchanged.
    controller.evaluate(1.0f);
    EXPECT_EQ(controller.value, 0.4f);
    EXPECT_TRUE(controller.changed);
    EXPECT_EQ(controller.currentKey, 5);
}

// Before the lone key the value is already its 0.7, but there is no current key. Reaching it sets
// key 0 and changed; staying on it at 50 s clears changed.
TEST(Sync_ControllerEvaluate, OneKeyGivesItsValueEverywhere)
{
    Sync_Controller controller("test");
    controller.addKey(2.0f, 0.7f);
    controller.evaluate(1.0f);
    EXPECT_EQ(controller.value, 0.7f);
    EXPECT_EQ(controller.currentKey, -1);
    EXPECT_FALSE(controller.changed);
    controller.evaluate(2.0f);
    EXPECT_EQ(controller.value, 0.7f);
    EXPECT_EQ(controller.currentKey, 0);
    EXPECT_TRUE(controller.changed);
    controller.evaluate(50.0f);
    EXPECT_EQ(controller.value, 0.7f);
    EXPECT_FALSE(controller.changed);
}

TEST(Sync_ControllerEvaluate, ZeroLengthIntervalIsNeverEvaluated)
{
    // The key operations never make two keys at one time; a curve built directly still evaluates.
    Sync_Controller controller("test");
    // The keys are set directly, so two of them share the time 1 s and the first interval has zero
    // length.
    controller.keys = {{1.0f, 0.2f}, {1.0f, 0.8f}, {2.0f, 1.0f}};
    controller.segments = {Sync_Segment{SYNC_LINEAR, SYNC_ONEONE}, Sync_Segment{}};  // the first would give 1

    // At 1 s the later of the two equal keys becomes current, and its 0.8 is used rather than the
    // oneone segment's 1.
    controller.evaluate(1.0f);
    EXPECT_EQ(controller.currentKey, 1);
    EXPECT_FLOAT_EQ(controller.value, 0.8f);
    // Worked example: 1.5 s is halfway from 0.8 to 1.0; the default-built segment gives the linear
    // 0.9.
    controller.evaluate(1.5f);
    EXPECT_FLOAT_EQ(controller.value, 0.9f);
    // Before the first key, the first key's 0.2 is used even though another key shares its time.
    controller.evaluate(0.999f);
    EXPECT_FLOAT_EQ(controller.value, 0.2f);
}

// Keys and segments of a controller as (time, value) pairs and (curve, ends) pairs.
void expectCurve(const Sync_Controller& controller, std::vector<Sync_Key> keys, std::vector<Sync_Segment> segments,
                 const char* what)
{
    // A failing ASSERT here ends only this helper, not the calling test; the caller's next check
    // still runs.
    ASSERT_EQ(controller.keys.size(), keys.size()) << what;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(controller.keys[i].time, keys[i].time) << what << ", key " << i;
        EXPECT_EQ(controller.keys[i].value, keys[i].value) << what << ", key " << i;
    }
    ASSERT_EQ(controller.segments.size(), segments.size()) << what;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(controller.segments[i].curve, segments[i].curve) << what << ", segment " << i;
        EXPECT_EQ(controller.segments[i].ends, segments[i].ends) << what << ", segment " << i;
    }
}

// Keys at 0, 2 and 4 s (values 0.1, 0.2, 0.3) with distinguishable segments (2, 3) and (4, 5).
Sync_Controller threeKeys()
{
    Sync_Controller controller("test");
    controller.addKey(0.0f, 0.1f);
    controller.addKey(2.0f, 0.2f);
    controller.addKey(4.0f, 0.3f);
    // The segment values are plain numbers rather than named modes, chosen so each segment can be
    // told apart after keys are added, moved or deleted.
    controller.segment(0) = Sync_Segment{2, 3};
    controller.segment(1) = Sync_Segment{4, 5};
    return controller;
}

TEST(Sync_ControllerKeys, AddKeepsOrderAndSegments)
{
    // The settings every segment that addKey creates is expected to carry.
    const Sync_Segment fresh{SYNC_LINEAR, SYNC_VALVAL};
    {
        Sync_Controller c = threeKeys();
        c.addKey(5.0f, 0.4f);
        expectCurve(c, {{0, 0.1f}, {2, 0.2f}, {4, 0.3f}, {5, 0.4f}}, {{2, 3}, {4, 5}, fresh}, "after the last key");
    }
    {
        Sync_Controller c = threeKeys();
        // The new key at 1 s splits the first interval: 0 to 1 keeps (2, 3) and 1 to 2 takes the
        // fresh segment.
        c.addKey(1.0f, 0.9f);
        expectCurve(c, {{0, 0.1f}, {1, 0.9f}, {2, 0.2f}, {4, 0.3f}}, {{2, 3}, fresh, {4, 5}},
                    "inside an interval: the old segment ends at the new key");
    }
    {
        Sync_Controller c = threeKeys();
        // A key before the first one adds a fresh segment at the front, and every existing segment
        // stays with its own interval.
        c.addKey(-1.0f, 0.9f);
        expectCurve(c, {{-1, 0.9f}, {0, 0.1f}, {2, 0.2f}, {4, 0.3f}}, {fresh, {2, 3}, {4, 5}}, "before the first key");
    }
    // Times the sync file could not take back add nothing: a repeated time (the reader would drop
    // the key and shift every later interval's settings) or one that is not finite.
    const struct {
        // The time handed to addKey, and the case's label for failure messages.
        float time;
        const char* what;
    } refused[] = {
        {0.0f, "at the first key's time"},
        {-0.0f, "at the first key's time, negative zero"},
        {2.0f, "at a middle key's time"},
        {4.0f, "at the last key's time"},
        {std::nanf(""), "at no time at all"},
        {INFINITY, "at an infinite time"},
        {-INFINITY, "at an infinitely early time"},
    };
    // Each refused time is tried on a new three-key controller, so a key that was wrongly accepted
    // shows up as a changed curve.
    for (const auto& entry : refused) {
        Sync_Controller c = threeKeys();
        c.addKey(entry.time, 0.9f);
        expectCurve(c, {{0, 0.1f}, {2, 0.2f}, {4, 0.3f}}, {{2, 3}, {4, 5}}, entry.what);
    }
    {
        Sync_Controller c("test");
        // The not-finite check also applies when there are no keys yet.
        c.addKey(INFINITY, 0.9f);
        EXPECT_EQ(c.keyCount(), 0) << "not even a first key at an infinite time";
    }
}

TEST(Sync_ControllerKeys, DeleteRemovesTheIntervalThatDisappears)
{
    {
        Sync_Controller c = threeKeys();
        // Deleting the first key drops the first segment, so (4, 5) now runs from 2 to 4.
        c.deleteKey(0);
        expectCurve(c, {{2, 0.2f}, {4, 0.3f}}, {{4, 5}}, "first key");
    }
    {
        Sync_Controller c = threeKeys();
        c.deleteKey(1);
        // Deleting the middle key drops the segment before it; (4, 5) now spans 0 to 4.
        expectCurve(c, {{0, 0.1f}, {4, 0.3f}}, {{4, 5}}, "middle key: the following segment spans the merge");
    }
    {
        Sync_Controller c = threeKeys();
        c.deleteKey(2);
        expectCurve(c, {{0, 0.1f}, {2, 0.2f}}, {{2, 3}}, "last key");
    }
    for (int index : {3, -1}) {
        Sync_Controller c = threeKeys();
        c.deleteKey(index);
        expectCurve(c, {{0, 0.1f}, {2, 0.2f}, {4, 0.3f}}, {{2, 3}, {4, 5}}, "outside the keys: nothing");
    }
    {
        // A two-key curve reduced to one key and grown back again, checking that the custom
        // segment (3, 3) is not reused.
        Sync_Controller c("test");
        c.addKey(1.0f, 0.5f);
        c.addKey(2.0f, 0.6f);
        c.segment(0) = Sync_Segment{3, 3};
        c.deleteKey(1);
        expectCurve(c, {{1, 0.5f}}, {}, "one of two keys leaves no segment");
        c.addKey(3.0f, 0.7f);
        expectCurve(c, {{1, 0.5f}, {3, 0.7f}}, {{SYNC_LINEAR, SYNC_VALVAL}}, "a key added afterwards gets a fresh one");
    }
    {
        Sync_Controller c("test");
        c.addKey(1.0f, 0.5f);
        c.evaluate(1.0f);
        ASSERT_EQ(c.value, 0.5f);
        // Deleting the only key clears the evaluated value to 0, as opposed to evaluating with no
        // keys, which leaves it untouched.
        c.deleteKey(0);
        EXPECT_EQ(c.keyCount(), 0);
        EXPECT_EQ(c.value, 0.0f) << "deleting the last remaining key sets the value to 0";
    }
}

TEST(Sync_ControllerKeys, MoveStaysBetweenNeighbours)
{
    struct MoveCase {
        const char* what;
        int index;
        float time;
        // Out-of-range indices check key 1, which must still be at 2 s.
        float expectedTime;  // of key `index` (or of key 1 when index is outside)
    };
    // A key moves only to a time strictly between its neighbours and never to a time that is not
    // finite. A refused move keeps the old time: moving key 1 to 4 s or 5 s leaves it at 2 s.
    const MoveCase cases[] = {
        {"first key earlier", 0, -3.0f, -3.0f},
        {"first key onto its neighbour", 0, 2.0f, 0.0f},
        {"first key just before its neighbour", 0, 1.9f, 1.9f},
        {"middle key between its neighbours", 1, 3.5f, 3.5f},
        {"middle key onto the previous key", 1, 0.0f, 2.0f},
        {"middle key onto the next key", 1, 4.0f, 2.0f},
        {"middle key past the next key", 1, 5.0f, 2.0f},
        {"last key later", 2, 10.0f, 10.0f},
        {"last key onto its neighbour", 2, 2.0f, 4.0f},
        {"index beyond the keys", 3, 1.0f, 2.0f},
        {"negative index", -1, 1.0f, 2.0f},
        {"last key to an infinite time", 2, INFINITY, 4.0f},
        {"first key to an infinitely early time", 0, -INFINITY, 0.0f},
    };
    for (const MoveCase& c : cases) {
        Sync_Controller controller = threeKeys();
        controller.moveKey(c.index, c.time);
        const int checked = c.index >= 0 && c.index < 3 ? c.index : 1;
        EXPECT_EQ(controller.keyTime(checked), c.expectedTime) << c.what;
    }
    Sync_Controller lone("test");
    lone.addKey(1.0f, 0.5f);
    // With no neighbours, the only limit left is that the time be finite.
    lone.moveKey(0, -20.0f);
    EXPECT_EQ(lone.keyTime(0), -20.0f) << "a lone key moves anywhere";
    lone.moveKey(0, std::nanf(""));
    EXPECT_EQ(lone.keyTime(0), -20.0f) << "but not to a time that is not finite";
}

TEST(Sync_ControllerKeys, IntervalLookup)
{
    struct IntervalCase {
        float time;
        int interval;
    };
    // A time at or before a key falls in the interval that ends there, and any time before the
    // first key gives interval 0. 2.0 s is in interval 0 and 4.0 s in interval 1; past the last
    // key, or at NaN, the answer is -1.
    const IntervalCase cases[] = {
        {-5.0f, 0}, {0.0f, 0}, {1.0f, 0}, {2.0f, 0}, {2.5f, 1}, {4.0f, 1}, {4.5f, -1}, {std::nanf(""), -1},
    };
    const Sync_Controller controller = threeKeys();
    for (const IntervalCase& c : cases)
        EXPECT_EQ(controller.intervalAt(c.time), c.interval) << "at " << c.time;

    Sync_Controller one("test");
    // Both with no keys and with a single key there is no interval, so -1.
    EXPECT_EQ(one.intervalAt(0.0f), -1) << "no keys";
    one.addKey(1.0f, 0.5f);
    EXPECT_EQ(one.intervalAt(0.0f), -1) << "one key";
}

TEST(Sync_ControllerKeys, AccessorsAndClampedValues)
{
    Sync_Controller c = threeKeys();
    EXPECT_EQ(c.keyTime(2), 4.0f);
    EXPECT_EQ(c.nextKeyTime(1), 4.0f);
    EXPECT_EQ(c.keyValue(1), 0.2f);
    // Out-of-range indices read as 0 instead of failing; nextKeyTime of the last key is 0 too.
    EXPECT_EQ(c.keyTime(3), 0.0f);
    EXPECT_EQ(c.keyTime(-1), 0.0f);
    EXPECT_EQ(c.nextKeyTime(2), 0.0f);
    EXPECT_EQ(c.keyValue(7), 0.0f);

    // Values are clamped into 0 to 1 as they are set: 1.7 is stored as 1 and -0.2 as 0.
    c.setKeyValue(0, 1.7f);
    c.setKeyValue(1, -0.2f);
    c.setKeyValue(2, 0.25f);
    c.setKeyValue(3, 0.5f);  // no such key: nothing
    EXPECT_EQ(c.keyValue(0), 1.0f);
    EXPECT_EQ(c.keyValue(1), 0.0f);
    EXPECT_EQ(c.keyValue(2), 0.25f);
    EXPECT_EQ(c.keyCount(), 3);
}

TEST(Sync_ControllerList, FindOrCreateByExactName)
{
    Sync_ControllerList list;
    // Names are matched exactly, so these two different spellings create two separate controllers.
    Sync_Controller* lower = list.findOrCreate("stagelight");
    Sync_Controller* upper = list.findOrCreate("Stagelight");
    EXPECT_NE(lower, upper) << "names are case-sensitive";
    EXPECT_EQ(list.findOrCreate("stagelight"), lower);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.nameAt(1), "Stagelight");
    EXPECT_EQ(list.at(0), lower);

    // A new name gets a fresh controller at the end of the list, in its default state: value 0,
    // not changed, current key -1 and no keys.
    Sync_Controller* added = list.findOrCreate("rotate stagelight");
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(2), added) << "a new name is appended at the end";
    EXPECT_EQ(added->value, 0.0f);
    EXPECT_FALSE(added->changed);
    EXPECT_EQ(added->currentKey, -1);
    EXPECT_EQ(added->keyCount(), 0);
}

TEST(Sync_ControllerList, EvaluateAllEvaluatesEveryController)
{
    Sync_ControllerList list;
    Sync_Controller* a = list.findOrCreate("a");
    Sync_Controller* b = list.findOrCreate("b");
    list.findOrCreate("no keys");
    a->addKey(0.0f, 0.0f);
    a->addKey(1.0f, 1.0f);
    b->addKey(0.0f, 0.5f);
    // Worked example: a goes linearly from 0 to 1 over 0 to 1 s, giving 0.25. b's lone key gives
    // 0.5, and the keyless controller keeps its 0.
    list.evaluateAll(0.25f);
    EXPECT_FLOAT_EQ(a->value, 0.25f);
    EXPECT_EQ(b->value, 0.5f);
    EXPECT_EQ(list.at(2)->value, 0.0f);
}

}  // namespace
}  // namespace tavoFramework
