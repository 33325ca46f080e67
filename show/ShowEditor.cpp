// The editor of the show's controllers, as the editor program attaches it.
#include "show/ShowEditor.h"

#include "editor/Sync_Editor.h"
#include "platform/Sound.h"
#include "runtime/Demo.h"
#include "runtime/MusicTrack.h"

namespace tavoFramework {

std::unique_ptr<Sync_Editor> makeShowEditor(Demo& demo, const MusicTrack& music, const char* windowTitle)
{
    const std::uint32_t totalUnits =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(Demo::SHOW_END_MS) * SHOW_EDITOR_UNITS_PER_SECOND / 1000);
    return std::make_unique<Sync_Editor>(&demo, sound::envelope(music.stream, SHOW_EDITOR_UNITS_PER_SECOND, totalUnits),
                                         totalUnits, SHOW_EDITOR_UNITS_PER_SECOND, windowTitle);
}

}  // namespace tavoFramework
