// Where the show clock reads time: a counter and its rate. In the show it is the platform's
// high-resolution performance counter; a test gives counts of its own, so that the clock's
// arithmetic can be checked exactly, without waiting.
#pragma once

#include <cstdint>
#include <functional>

namespace tavoFramework {

struct Demo_Counter {
    std::function<std::int64_t()> count;      // the counter now, in ticks
    std::function<std::int64_t()> frequency;  // ticks per second, above 0

    // The platform's performance counter.
    static Demo_Counter performanceCounter();
};

}  // namespace tavoFramework
