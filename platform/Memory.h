// How the process's heap gives memory back to the system.
#pragma once

namespace tavoFramework {
namespace platform {

// From this call on, every allocation of a megabyte or more gets pages of its own, given back to
// the system when it is freed. Without it the C library raises that limit after the first such
// block is freed, and the large buffers of loading (decoded pictures, held briefly on worker
// threads) stay resident after they are freed, in the heaps of the threads that made them. Called
// first thing by a program, before any worker thread starts.
void returnLargeBlocksWhenFreed();

}  // namespace platform
}  // namespace tavoFramework
