// The editor of the show's controllers, as the editor program attaches it: a timeline over the
// whole show with the music's outline, texts in the project's face, and the unsaved-edits marker
// on the demo window's title.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tavoFramework {

class Demo;
class EditorHost;
class Sync_Editor;
namespace sound {
struct Stream;
}

// Units per second of the editor's timeline: one per millisecond, each holding the loudest sample
// of its millisecond (8.4 MB for the whole show).
constexpr unsigned SHOW_EDITOR_UNITS_PER_SECOND = 1000;

// The music's outline over the whole show (0 to SHOW_END_SECONDS) at SHOW_EDITOR_UNITS_PER_SECOND
// (silent without a stream). It decodes the music once (a quarter of a second for the show's song), so the editor program
// makes it on a worker thread while the show loads.
std::vector<std::uint32_t> showWaveform(const sound::Stream* music);

// The show as an editor reaches it: the controllers, clock, state, music, window and layers of
// `demo`, borrowed for the host's life.
std::unique_ptr<EditorHost> makeShowEditorHost(Demo& demo);

// An editor for `demo` over the whole show drawing `waveform` (showWaveform's); `windowTitle` is the
// demo window's title.
std::unique_ptr<Sync_Editor> makeShowEditor(Demo& demo, std::vector<std::uint32_t> waveform, const char* windowTitle);

}  // namespace tavoFramework
