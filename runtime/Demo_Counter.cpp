// The platform's performance counter as the show clock's counter.
#include "runtime/Demo_Counter.h"

#include "platform/Time.h"

namespace tavoFramework {

Demo_Counter Demo_Counter::performanceCounter()
{
    return Demo_Counter{platform::performanceCounter, platform::performanceFrequency};
}

}  // namespace tavoFramework
