// Edits of a controller's keys that the editor makes from more than one place: a key added inside
// an interval, and keys copied to and pasted from text.
//
// The text of copied keys (on the system clipboard) is one header line, then one line per key:
//
//     tavoFramework keys
//     TIME VALUE CURVE ENDS
//
// TIME is seconds after the first copied key (0 for it, increasing), VALUE the key's value (0 to
// 1), CURVE (1 to 4) and ENDS (1 to 7) the settings of the interval that begins at the key, as the
// sync file numbers them. Numbers are decimals; "#" starts a comment; blank lines are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sync/Sync_Key.h"
#include "sync/Sync_Segment.h"

namespace tavoFramework {

class Sync_Controller;

// First line of the text of copied keys.
constexpr const char* COPIED_KEYS_HEADER = "tavoFramework keys";

// One copied key: time after the first, value, and the interval that begins at it.
struct CopiedKey {
    float time = 0;
    float value = 0;
    Sync_Segment interval;
};

// Adds a key at `time` with `value` as addKey does; a key inside an interval splits it, and both
// halves keep that interval's curve and ends. Returns the new key's index, -1 when none was added.
int addKeySplitting(Sync_Controller& controller, float time, float value);

// The text of keys `indices` of `controller` (in time order, repeats and missing keys dropped);
// empty when none of them exists.
std::string copyKeysText(const Sync_Controller& controller, std::vector<std::int32_t> indices);

// Reads copied keys from `text`. On a fault false, `keys` unchanged and `error` saying why, with
// the line ("line 3: ...") when the fault is on one.
bool parseCopiedKeys(const std::string& text, std::vector<CopiedKey>& keys, std::string& error);

// Puts `keys` into `controller` from time `at` on: the controller's keys from `at` to the last
// pasted key's time go, the pasted ones come with their values and intervals; the interval that
// held `at` keeps its settings up to the first pasted key. `keys` must be as parseCopiedKeys makes
// them (at least one, times increasing from 0).
void pasteKeys(Sync_Controller& controller, float at, const std::vector<CopiedKey>& keys);

}  // namespace tavoFramework
