// The editor of the show's controllers, as the editor program attaches it, and the show as the
// editor reaches it.
#include "show/ShowEditor.h"

#include "editor/Sync_Editor.h"
#include "platform/Files.h"
#include "platform/Window.h"
#include "platform/audio/Sound.h"
#include "runtime/Demo.h"
#include "runtime/MusicTrack.h"

namespace tavoFramework {

namespace {

// The show's runtime, borrowed for the host's life.
class DemoEditorHost : public EditorHost {
public:
    explicit DemoEditorHost(Demo& demo) : demo(demo) {}

    Sync_ControllerList* controllers() override { return demo.controllers(); }

    float showTime() const override { return demo.clock().showTime(); }

    void seek(float seconds) override
    {
        // Setting accumulated moves the show clock directly, and the music follows in
        // milliseconds: 12.5 s becomes 12500.
        demo.clock().accumulated = seconds;
        if (MusicTrack* music = demo.music(); music && music->stream)
            sound::setPosition(music->stream, static_cast<int>(seconds * 1000));
    }

    void setPaused(bool paused) override
    {
        // This pauses every sound in the sound module, not only this stream, and only when the
        // track has a stream.
        if (MusicTrack* music = demo.music(); music && music->stream)
            sound::setAllPaused(paused);
        // The show's state changes even when there is no music.
        demo.setState(paused ? DEMO_PAUSED : DEMO_PLAYING);
    }

    std::optional<int> musicPosition() const override
    {
        const MusicTrack* music = demo.music();
        if (!music)
            return std::nullopt;
        return sound::position(music->stream);
    }

    void setTitle(const std::string& title) override { demo.setWindowTitle(title); }

    bool isPaused() const override { return demo.state() == DEMO_PAUSED; }

    std::optional<float> musicLength() const override
    {
        const MusicTrack* music = demo.music();
        const int lastSound = music && music->stream ? sound::lastSound(music->stream) : 0;
        // The last sound is in milliseconds; zero or less means the length is unknown, so no
        // length is returned.
        if (lastSound <= 0)
            return std::nullopt;
        return static_cast<float>(static_cast<double>(lastSound) / 1000.0);
    }

    std::vector<Layer> layers() const override
    {
        std::vector<Layer> result;
        // Each layer gets the orders of every schedule slot that points at it, in schedule order;
        // a layer with no slot gets an empty list.
        for (const Demo_LayerEntry& entry : demo.layers()) {
            Layer layer{entry.name, {}};
            for (const Demo_ScheduleEntry& slot : demo.scheduleEntries())
                if (slot.layer == entry.layer.get())
                    layer.orders.push_back(slot.order);
            result.push_back(std::move(layer));
        }
        return result;
    }

    std::string musicFile() const override
    {
        const MusicTrack* music = demo.music();
        return music && !music->file.empty() ? platform::filePath(music->file.c_str()) : std::string();
    }

    std::function<std::vector<std::uint32_t>()> waveformTask() const override
    {
        const MusicTrack* music = demo.music();
        if (!music || !music->stream)
            return {};
        // The stream, not the track: a later reload replaces the track's stream, never this one.
        const sound::Stream* stream = music->stream;
        return [stream] { return showWaveform(stream); };
    }

private:
    Demo& demo;
};

std::uint32_t totalUnits()
{
    // The product is taken in 64 bits before dividing by 1000: an end of 240000 ms at 100 units
    // per second gives 24000 units.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(SHOW_END_MS) * SHOW_EDITOR_UNITS_PER_SECOND / 1000);
}

}  // namespace

std::vector<std::uint32_t> showWaveform(const sound::Stream* music)
{
    // The envelope has one value per editor unit over the show's whole length, matching the
    // editor's time axis.
    return sound::envelope(music, SHOW_EDITOR_UNITS_PER_SECOND, totalUnits());
}

std::unique_ptr<EditorHost> makeShowEditorHost(Demo& demo)
{
    return std::make_unique<DemoEditorHost>(demo);
}

std::unique_ptr<Sync_Editor> makeShowEditor(Demo& demo, std::vector<std::uint32_t> waveform, const char* windowTitle)
{
    // The editor owns the host, and the host keeps a reference to demo, so demo must outlive the
    // editor.
    return std::make_unique<Sync_Editor>(makeShowEditorHost(demo), std::move(waveform), totalUnits(),
                                         SHOW_EDITOR_UNITS_PER_SECOND, windowTitle);
}

}  // namespace tavoFramework
