// The editor of the show's controllers, as the editor program attaches it.
#include "show/ShowEditor.h"

#include "editor/Sync_Editor.h"
#include "platform/Sound.h"
#include "runtime/Demo.h"

namespace tavoFramework {

namespace {

std::uint32_t totalUnits()
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(SHOW_END_MS) * SHOW_EDITOR_UNITS_PER_SECOND / 1000);
}

}  // namespace

std::vector<std::uint32_t> showWaveform(const sound::Stream* music)
{
    return sound::envelope(music, SHOW_EDITOR_UNITS_PER_SECOND, totalUnits());
}

std::unique_ptr<Sync_Editor> makeShowEditor(Demo& demo, std::vector<std::uint32_t> waveform, const char* windowTitle)
{
    return std::make_unique<Sync_Editor>(&demo, std::move(waveform), totalUnits(), SHOW_EDITOR_UNITS_PER_SECOND,
                                         windowTitle);
}

}  // namespace tavoFramework
