// Sleeping, the high-resolution counter and the calendar time.
#pragma once

#include <cstdint>

namespace tavoFramework {
namespace platform {

void sleepMs(unsigned milliseconds);
std::int64_t performanceCounter();
std::int64_t performanceFrequency();  // counter ticks per second

struct SystemTime {
    int year, month, dayOfWeek, day, hour, minute, second, milliseconds;  // month 1 to 12, Sunday 0
};
SystemTime systemTimeUtc();

}  // namespace platform
}  // namespace tavoFramework
