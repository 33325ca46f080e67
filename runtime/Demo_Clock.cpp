// The show clock.
#include "runtime/Demo_Clock.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace tavoFramework {

Demo_Clock::Demo_Clock() : Demo_Clock(Demo_Counter::performanceCounter()) {}

Demo_Clock::Demo_Clock(Demo_Counter counter) : counter(std::move(counter))
{
    assert(this->counter.count && this->counter.frequency && "a clock needs a counter and its frequency");
    frequency = this->counter.frequency();
    startCount = this->counter.count();
}

void Demo_Clock::tick(bool accumulate)
{
    currentCount = counter.count();
    const float previous = elapsed;
    // Elapsed is taken from the start count in double precision, so float rounding does not build
    // up across ticks; for example, 15,000,000 ticks at 10 MHz give 1.5 s.
    elapsed = static_cast<float>(static_cast<double>(currentCount - startCount) / static_cast<double>(frequency));
    // After a restart, previous is 0, so the first tick's delta covers all the time since the
    // restart.
    delta = elapsed - previous;
    if (accumulate)
        accumulated += delta;
}

void Demo_Clock::restart(float offsetSeconds)
{
    offset = offsetSeconds;
    delta = 0;
    elapsed = 0;
    accumulated = 0;
    frequency = counter.frequency();
    startCount = counter.count();
}

std::uint32_t Demo_Clock::toMilliseconds(float seconds)
{
    const double milliseconds = static_cast<double>(seconds) * 1000.0;
    // Beyond the 64-bit range (and for NaN) the conversion would be undefined.
    if (!(std::fabs(milliseconds) < 9.0e18))
        return 0;
    // Going through int64 keeps negative times defined; for example, -0.5 s gives -500 ms, which
    // wraps to 4294966796.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(milliseconds));
}

}  // namespace tavoFramework
