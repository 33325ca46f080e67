// What the controller editor needs of the show it edits: the controllers, the show's clock and
// transport, the music's play position, the window's title and the list of layers. The show
// implements it over its runtime; the editor knows nothing else of the show.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavoFramework {

class Sync_ControllerList;

class EditorHost {
public:
    // A layer of the show, in registry order.
    struct Layer {
        std::string name;
        std::vector<int> orders;  // the slots it is drawn in, in schedule order; empty when unscheduled
    };

    virtual ~EditorHost() = default;

    // The controllers being edited, borrowed for the host's life; none when the show has none.
    virtual Sync_ControllerList* controllers() = 0;
    // Show time in seconds: the clock's offset plus its accumulated playback.
    virtual float showTime() const = 0;
    // Sets the clock's accumulated playback to `seconds`, and moves the music (when it has a
    // stream) to `seconds` truncated to whole milliseconds.
    virtual void seek(float seconds) = 0;
    // Pauses (true) or plays (false) the show, and its music when it has a stream.
    virtual void setPaused(bool paused) = 0;
    // The music's play position in milliseconds as the listener hears it (0 for a track without a
    // stream); none when the show has no music track.
    virtual std::optional<int> musicPosition() const = 0;
    // Whether the show is paused (by the editor's pause, or holding at its end).
    virtual bool isPaused() const { return false; }
    // Seconds of the show's music up to its last sound; none without music. The editor opens on it.
    virtual std::optional<float> musicLength() const { return std::nullopt; }
    // Shows `title` on the show's window; nothing without a window.
    virtual void setTitle(const std::string& title) = 0;
    // The show's layers with their slots.
    virtual std::vector<Layer> layers() const = 0;
    // The music file as platform::filePath writes it ("data/song.mp3"); empty when the show has none.
    virtual std::string musicFile() const { return std::string(); }
    // A task that makes the outline of the music playing now, as the editor draws it; it reads the
    // music on its own and may run on any thread. None when the show has no music.
    virtual std::function<std::vector<std::uint32_t>()> waveformTask() const { return {}; }
};

}  // namespace tavoFramework
