// What the runtime asks of an attached controller editor. The editor draws over the running show
// and sees every window message before the layers; the runtime owns it once attached.
#pragma once

#include <string>
#include <vector>

#include "platform/WindowMessages.h"

namespace tavoFramework {

class Sync_EditorHooks {
public:
    virtual ~Sync_EditorHooks() {}

    // Once, when the main loop starts, with the GL context current (the cursor was just shown).
    virtual void init() = 0;

    // In every pass of the main loop that draws a frame, right after the clock ticked and before
    // the controllers are evaluated: the editor may move the clock here (a seek), and the frame
    // then shows the new time. The default does nothing.
    virtual void beforeFrame() {}

    // In every drawn frame, after the layers and before the buffers are swapped.
    virtual void draw() = 0;

    // Every window message of the demo window, before any layer sees it.
    virtual void onMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // Files of the show changed on disk (paths as platform::filePath writes them); called after the
    // runtime reloaded the show's pictures and its layers' files. The music file is named in a call
    // of its own, once its new stream plays. The editor answers for the sync file (reading it again
    // unless it holds unsaved edits), its own pictures and its outline of the music.
    virtual void reloadFiles(const std::vector<std::string>& changed) { (void)changed; }

    // Once, after the main loop released the layers; the runtime deletes the editor right after.
    virtual void shutdown() = 0;
};

}  // namespace tavoFramework
