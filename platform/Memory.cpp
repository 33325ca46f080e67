// How the process's heap gives memory back to the system.
#include <malloc.h>

#include "platform/Memory.h"

namespace tavoFramework {
namespace platform {

void returnLargeBlocksWhenFreed()
{
    // A fixed threshold also keeps the heaps' trim threshold at its small default.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}

}  // namespace platform
}  // namespace tavoFramework
