// The layer contract: every visual effect loads once, then updates and renders while scheduled.
#pragma once

#include <string>
#include <vector>

#include "platform/WindowMessages.h"
#include "runtime/Demo_FrameTime.h"

namespace tavoFramework {

class GL_TextureManager;
class Sync_ControllerList;

class Layer_Base {
public:
    virtual ~Layer_Base() {}

    // Called once for every registered layer before the first loading frame: names the picture
    // files its load will decode (prefetchImageFile), so that worker threads decode them while the
    // loading frames are shown. No GL call; the default names none.
    virtual void prefetch() {}

    // Called once, in registration order, with the GL context current and before any frame.
    // Textures and controllers obtained here are borrowed for the whole run. False stops loading.
    virtual bool load(GL_TextureManager* textures, Sync_ControllerList* controllers) = 0;

    // Immediately before each render of a frame (not while paused); the record does not outlive it.
    virtual void update(const Demo_FrameTime& frameTime) = 0;

    // Projection and modelview are identity, modelview current and just pushed; popped afterwards.
    virtual void render() = 0;

    // Every window message while an entry of this layer holds a slot, once per such slot.
    virtual void onMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        (void)message;
        (void)wParam;
        (void)lParam;
    }

    // Files the layer was loaded from may have changed on disk: `changed` names the files that did
    // (paths from the resources folder as platform::filePath writes them). Between frames, with the
    // GL context current. A layer that reads files of its own (its pictures are the texture
    // manager's to reload) reads the changed ones again, checked as at load: a file refused or gone
    // leaves what was loaded in use, with one WARNING naming it. The default reads nothing.
    virtual void reloadFiles(const std::vector<std::string>& changed) { (void)changed; }

    // Once after the main loop, immediately before the layer is deleted.
    virtual void unload() = 0;
};

}  // namespace tavoFramework
