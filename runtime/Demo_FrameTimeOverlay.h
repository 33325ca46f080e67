// The F10 read-out: a graph of the latest frame times over the darkened left quarter of the
// picture, and the frames per second in the window title. Its history and counter advance only in
// the frames it is drawn in.
#pragma once

#include <cstdint>

#include "platform/WindowMessages.h"

namespace tavoFramework {

class Demo_FrameTimeOverlay {
public:
    enum : std::uint32_t {
        HISTORY_SIZE = 250,  // frame times kept for the graph
    };

    // Records `delta` (seconds since the previous frame), darkens the left quarter of the picture,
    // draws the frame-time graph over it (frames longer than 0.185 s held at the picture's bottom,
    // in magenta) and shows the frames per second in the title of `window`.
    // Depth test and the current program are left as they are.
    void draw(float delta, WindowHandle window);

    // The recorded frame time at `index` (below HISTORY_SIZE), seconds; 0 where none was recorded.
    float sample(std::uint32_t index) const { return history[index]; }
    // Where the next frame time goes, 0 to HISTORY_SIZE - 1; the ones before it are the newest.
    std::uint32_t historyIndex() const { return nextIndex; }
    // Frames counted towards the next value, and the value shown: frames counted over at least half
    // a second, times 2.
    std::uint32_t framesCounted() const { return fps.frames; }
    std::uint32_t framesPerSecond() const { return fps.lastValue; }

private:
    // One stroke through samples [from, to) in the given colour; samples beyond the picture are
    // held at its bottom and drawn in magenta.
    void drawSamples(std::uint32_t from, std::uint32_t to, float red, float green, float blue) const;

    float history[HISTORY_SIZE] = {};  // seconds
    std::uint32_t nextIndex = 0;
    struct FpsCounter {
        std::uint32_t frames = 0;
        std::uint32_t lastValue = 0;
        float time = 0;  // seconds counted
    } fps;
};

}  // namespace tavoFramework
