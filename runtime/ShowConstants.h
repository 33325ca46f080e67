// The show's fixed figures, each written once: the runtime, the layers, the programs, the tools and
// the benchmarks take them from here (the sync file's name is the controller list's: SHOW_SYNC_FILE).
#pragma once

#include <cstdint>

namespace tavoFramework {

// The end of the show: every layer the show schedules ends here (show time, milliseconds), and no
// start, capture or seek goes beyond it (whole seconds).
constexpr std::uint32_t SHOW_END_MS = 2105000;
constexpr int SHOW_END_SECONDS = static_cast<int>(SHOW_END_MS / 1000);

// Width-to-height ratio of the show's picture: the window's letterbox and the layers' projections.
// The window takes it as a 32-bit float, the projections as it is.
constexpr double SHOW_ASPECT = 1.77;

}  // namespace tavoFramework
