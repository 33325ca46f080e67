// The sync file reader: any bytes either load or leave the list as it was; what loads saves and
// reloads into the same controllers, keys and interval settings, and evaluates to the same values.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sync/Sync_ControllerList.h"
#include "tests/fuzz/FuzzInput.h"

using namespace tavoFramework;

namespace {

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Show times worth evaluating for `list`: before, on, between and after every key, and a few
// fixed ones (evaluation must take any time, NaN included).
std::vector<float> probeTimes(const Sync_ControllerList& list)
{
    std::vector<float> times = {0.0f, -1.0f, 1.0e9f, NAN, INFINITY, -INFINITY};
    for (int i = 0; i < list.count() && times.size() < 512; ++i) {
        const Sync_Controller& controller = *list.at(i);
        for (int k = 0; k < controller.keyCount(); ++k) {
            const float t = controller.keyTime(k);
            times.push_back(t);
            times.push_back(std::nextafter(t, -INFINITY));
            if (k + 1 < controller.keyCount())
                times.push_back(t + (controller.keyTime(k + 1) - t) * 0.5f);
        }
    }
    return times;
}

void expectSameControllers(const Sync_ControllerList& a, const Sync_ControllerList& b)
{
    tavoFuzz::check(a.count() == b.count(), "the reloaded list has another number of controllers");
    for (int i = 0; i < a.count(); ++i) {
        const Sync_Controller& x = *a.at(i);
        const Sync_Controller& y = *b.at(i);
        tavoFuzz::check(x.name == y.name, "a reloaded controller has another name");
        tavoFuzz::check(x.keyCount() == y.keyCount(), "a reloaded controller has another number of keys");
        tavoFuzz::check(x.segmentCount() == y.segmentCount(), "a reloaded controller has another number of segments");
        tavoFuzz::check(x.segmentCount() == (x.keyCount() > 0 ? x.keyCount() - 1 : 0),
                        "a controller has not one segment per interval");
        for (int k = 0; k < x.keyCount(); ++k)
            tavoFuzz::check(sameBits(x.keyTime(k), y.keyTime(k)) && sameBits(x.keyValue(k), y.keyValue(k)),
                            "a reloaded key differs");
        for (int s = 0; s < x.segmentCount(); ++s)
            tavoFuzz::check(x.segment(s).curve == y.segment(s).curve && x.segment(s).ends == y.segment(s).ends,
                            "a reloaded segment differs");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = tavoFuzz::scratchPath(".dat");
    static const std::string saved = tavoFuzz::scratchPath("-saved.dat");
    tavoFuzz::writeInput(input, data, size);

    // A list that already holds a controller, as at start-up: a failed load must leave it whole.
    Sync_ControllerList list;
    list.findOrCreate("existing")->addKey(1.0f, 0.5f);
    if (!list.loadFile(input.c_str())) {
        tavoFuzz::check(list.count() == 1 && list.at(0)->keyCount() == 1 && list.at(0)->keyValue(0) == 0.5f,
                        "a refused file changed the list");
        return 0;
    }

    if (!list.saveFile(saved.c_str()))
        return 0;  // a name too long to store back is refused with a warning, as documented
    Sync_ControllerList reloaded;
    tavoFuzz::check(static_cast<bool>(reloaded.loadFile(saved.c_str())), "a saved file does not load");
    expectSameControllers(list, reloaded);

    // Evaluated in step at the same times, the loaded and the reloaded list agree bit for bit.
    for (float t : probeTimes(list)) {
        list.evaluateAll(t);
        reloaded.evaluateAll(t);
        for (int i = 0; i < list.count(); ++i) {
            const Sync_Controller& x = *list.at(i);
            const Sync_Controller& y = *reloaded.at(i);
            tavoFuzz::check(sameBits(x.value, y.value) && x.currentKey == y.currentKey && x.changed == y.changed,
                            "the reloaded list evaluates differently");
            tavoFuzz::check(x.currentKey >= -1 && x.currentKey < x.keyCount(), "the current key lies outside the keys");
        }
    }
    return 0;
}
