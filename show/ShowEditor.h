// The editor of the show's controllers, as the editor program attaches it: a timeline over the
// whole show with the music's outline, texts in the project's face, and the unsaved-edits marker
// on the demo window's title.
#pragma once

#include <memory>

namespace tavoFramework {

class Demo;
class Sync_Editor;
struct MusicTrack;

// Units per second of the editor's timeline: one per millisecond, each holding the loudest sample
// of its millisecond (8.4 MB for the 2105 s show).
constexpr unsigned SHOW_EDITOR_UNITS_PER_SECOND = 1000;

// An editor for `demo` over 0 to 2105 s with the outline of `music` (silent without a stream);
// `windowTitle` is the demo window's title.
std::unique_ptr<Sync_Editor> makeShowEditor(Demo& demo, const MusicTrack& music, const char* windowTitle);

}  // namespace tavoFramework
