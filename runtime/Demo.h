// The runtime object: the registry and schedule of layers, the show clock, the loading sequence
// and the main loop that evaluates the controllers and draws the active layers in slot order.
// One instance per running show, held by the show's owner with its window; tests make their own.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"
#include "sync/Sync_ControllerList.h"
#include "runtime/DemoState.h"
#include "runtime/Demo_Clock.h"
#include "runtime/Demo_FrameTimeOverlay.h"
#include "runtime/Demo_LayerEntry.h"
#include "runtime/Demo_ScheduleEntry.h"
#include "runtime/LoadingScreen.h"
#include "runtime/MusicTrack.h"
#include "runtime/ShowConstants.h"

namespace tavoFramework {

class GL_TextureManager;
class Layer_Base;
namespace platform {
class FileWatcher;
}
class Sync_ControllerList;
class Sync_EditorHooks;

class Demo {
public:
    enum : std::uint32_t {
        SLOT_COUNT = 128,  // orders 0 to 127
    };

    Demo();
    // Deletes what run did not release (after a failed load, or when run never came): the layers
    // without their unload, the editor without its shutdown, the texture manager. Their
    // destructors make no GL call without a current context.
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // ---- What the runtime is given --------------------------------------------------------------

    // Registers `layer` (non-null; the registry takes ownership) under a copy of `name`. Duplicate
    // names are allowed; allowed in every state, but only layers registered before loading load.
    void addLayer(const char* name, std::unique_ptr<Layer_Base> layer);

    // The controller list, borrowed for as long as the runtime draws; null means no evaluation
    // (and no latency read-out).
    void setControllers(Sync_ControllerList* controllers);
    // The file the controllers were read from (a name in the system's style), read again when it
    // changes on disk while files are watched and no editor is attached. The show's own sync file
    // unless told otherwise.
    void setSyncFile(const std::string& name) { syncFileName = name; }

    // The music track, borrowed for as long as the runtime draws; null means silence.
    void setMusic(MusicTrack* music);

    // The texture manager handed to every layer's load; owned, deleted at the end of run (a
    // manager given before replaces the earlier one, which is deleted).
    void setTextures(std::unique_ptr<GL_TextureManager> textures);

    // Attaches a controller editor: run shows the cursor and calls its init before the first frame,
    // its draw after every drawn frame's layers, its onMessage before the layers', and at the end
    // its shutdown, then deletes it. Owned; null detaches (deleting the one attached).
    void attachEditor(std::unique_ptr<Sync_EditorHooks> editor);

    // Where run begins and ends, for rehearsals and unattended shows: show time starts at
    // `seconds` (the music seeks there with it) instead of the schedule's start, as if that much
    // had been played (the clock's offset stays the schedule's start); the loop ends once show time
    // passes `endMs` when that comes before the schedule's end. Given before run.
    void setStartTime(float seconds) { startSeconds = seconds; }
    void setEndTime(std::uint32_t endMs) { endLimitMs = endMs; }

    // With `hold`, the end of the show does not end run: the show holds there, paused (state
    // DEMO_PAUSED, the music paused, show time at the end), and run goes on until the quit message.
    // A play command or a seek past the end meets the end again. For an author at work: the editor
    // program holds, the shows end. Given before run.
    void setHoldAtEnd(bool hold) { holdsAtEnd = hold; }

    // Watches the files directly in `folders` (names in the system's style, relative to the
    // resources folder; "." is the folder itself) while run plays: files changed on disk are read
    // again (reloadFiles) between frames, through the window's messages (WM_FILESCHANGED). Given
    // before run; without it nothing is watched.
    void watchFolders(const std::vector<std::string>& folders);
    bool watching() const { return fileWatcher != nullptr; }

    // With `hold`, a paused show still shows the show at its clock, and holds that picture: the
    // controllers are evaluated at show time and the layers updated with a frame time of no
    // delta, so nothing moves on (the lights' phase stays) and every edit shows at once. For an
    // author judging a frame: the editor program holds, the shows keep to drawing without update.
    // Given before run.
    void setHoldPictureWhenPaused(bool hold) { holdsPictureWhenPaused = hold; }

    // The window's title, shown again once the F10 and Enter read-outs, which replace it while
    // their key is held, are let go. Sets it on the window when run has one.
    void setWindowTitle(const std::string& title);
    const std::string& windowTitle() const { return title; }

    // ---- What an attached editor (and tools) use of the runtime -----------------------------------

    // The show clock: show time is offset + accumulated; a seek sets accumulated.
    Demo_Clock& clock() { return showClock; }
    const Demo_Clock& clock() const { return showClock; }

    // DEMO_PLAYING and DEMO_PAUSED are the editor's play and pause; DEMO_QUIT ends the show.
    DemoState state() const { return currentState; }
    void setState(DemoState state) { currentState = state; }

    Sync_ControllerList* controllers() const { return controllerList; }  // none: no evaluation
    MusicTrack* music() const { return musicTrack; }                      // none: silence
    GL_TextureManager* textures() const { return textureManager.get(); }  // none after run
    WindowHandle window() const { return demoWindow; }  // the window run draws to; null before run

    const std::vector<Demo_LayerEntry>& layers() const { return registry; }                // registration order
    const std::vector<Demo_ScheduleEntry>& scheduleEntries() const { return scheduled; }  // scheduling order

    // Smallest start and largest end of the schedule's entries, milliseconds of show time;
    // 2^32 - 1 and 0 while nothing is scheduled.
    std::uint32_t showStart() const { return showStartMs; }
    std::uint32_t showEnd() const { return showEndMs; }

    // What the loading sequence shows (its picture is taken from the texture manager at loading).
    const LoadingScreen& loadingScreen() const { return loading; }

    // The F10 read-out with its frame-time history and frames-per-second counter.
    const Demo_FrameTimeOverlay& frameTimeOverlay() const { return overlay; }

    // ---- Registry and schedule ------------------------------------------------------------------

    // The layer of the first entry named exactly `name`; null when there is none.
    Layer_Base* findLayer(const char* name) const;

    // Schedules the first layer named `name` at slot `order` for the whole show (0 to SHOW_END_MS).
    // False, changing nothing, after loading, for an unknown name, or for an order of 128 or more.
    bool schedule(const char* name, std::uint32_t order);

    // As schedule, with a window of the caller's own, [startMs, endMs] of show time (both ends
    // inclusive); show start and show end widen to hold it. For tools and tests: the show
    // schedules every layer over the whole show.
    bool scheduleWindow(const char* name, std::uint32_t order, std::uint32_t startMs, std::uint32_t endMs);

    // ---- Loading and the main loop ----------------------------------------------------------------

    // Loads every registered layer in registration order, each after 10 or 11 frames of the loading
    // picture swapped to `window`. True (state DEMO_LOADED) when all loaded; false at the first
    // failure, the state unchanged and the later layers not loaded.
    bool loadLayers(WindowHandle window);

    // The main loop, drawing to `window` until the quit message or the end of the show; then the
    // layers are unloaded and deleted, the blur released, the editor and texture manager deleted.
    // Does nothing unless the state is DEMO_LOADED.
    void run(WindowHandle window);

    // Draws one frame of the show at `seconds` of show time into the current GL target, without
    // swapping: evaluates the controllers (unless paused), selects the active entries, clears, and
    // updates (unless paused) and renders the layers in slot order with `delta` (seconds since the
    // previous frame) and `spectrum` (SPECTRUM_BANDS magnitudes, or null) in their records.
    // True when an entry was active; otherwise the frame is only cleared. For tools that render
    // the show at chosen times; the main loop draws its frames with the same steps.
    bool drawFrame(float seconds, float delta, const float* spectrum);

    // The same frame as drawFrame without drawing: evaluates the controllers (unless paused),
    // selects the active entries and updates (unless paused) their layers in slot order with the
    // records drawFrame would hand them; nothing is rendered or cleared. A tool that steps the
    // show at a fixed rate runs these for the frames it does not draw, so the layers' state
    // follows the same history as in a run that draws every frame. True when an entry was active.
    bool advanceFrame(float seconds, float delta, const float* spectrum);

    // One slot of a frame: `update` with the record (skipped when it is null, as while paused),
    // then `render` from identity matrices with the modelview matrix pushed, popped afterwards.
    static void drawLayer(Layer_Base& layer, const Demo_FrameTime* frameTime);

    // ---- Files changed on disk ----------------------------------------------------------------------

    // Reads again what the show loaded from the files in `changed` (paths from the resources
    // folder as platform::filePath writes them), each checked as at start-up: a file refused or
    // gone leaves what was loaded in use, named in one WARNING. Pictures go into the same textures,
    // every layer reads its own files; then an attached editor decides on the sync file, and without
    // one the sync file is read again. The music is opened again on a worker thread (the first
    // decode of a song takes a while) and, once open, plays on from the clock's position; run takes
    // it between frames. Controllers are
    // evaluated at show time once more, so a paused show follows too. Needs the GL context current.
    void reloadFiles(const std::vector<std::string>& changed);

    // ---- Window messages --------------------------------------------------------------------------

    // What the demo window procedure does: WM_CLOSE posts the quit message, Escape posts WM_CLOSE,
    // WM_FILESCHANGED reloads the watcher's changed files; every message is routed, then handled by the default procedure, whose result is returned.
    LRESULT handleWindowMessage(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam);

    // Hands a message to the attached editor, then to the layer of every occupied slot in slot
    // order (the selection of the latest pass that took no message; none once run released them).
    void routeMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Evaluates the controllers at `timeMs` (unless paused) and fills the slot table; true when an
    // entry is active.
    bool prepareFrame(std::uint32_t timeMs);
    // Updates (unless paused) and renders the layer of every occupied slot, in slot order.
    void renderSlots(float seconds, float delta, std::uint32_t timeMs, const float* spectrum);
    void startMusic();
    void showLatency(std::uint32_t timeMs);
    void release();
    // Opens the music file again on a worker thread (after the opening under way, if one is).
    void startReopeningMusic();
    // Once the music file is open again: the new stream takes the old one's place at the clock's
    // position, in the old one's state, and an attached editor hears of it. Nothing until then.
    void takeReopenedMusic();
    sound::Stream* musicStream() const { return musicTrack ? musicTrack->stream : nullptr; }
    // Pauses the show with show time at `endMs` (setHoldAtEnd).
    void holdAtEnd(std::uint32_t endMs);

    DemoState currentState = DEMO_REGISTERING;
    std::vector<Demo_LayerEntry> registry;             // in registration order
    std::vector<Demo_ScheduleEntry> scheduled;         // in scheduling order
    Demo_Clock showClock;
    const Demo_ScheduleEntry* slots[SLOT_COUNT] = {};  // the latest selection, by order
    Sync_ControllerList* controllerList = nullptr;     // borrowed
    std::string syncFileName = SHOW_SYNC_FILE;         // what controllerList was read from
    std::unique_ptr<GL_TextureManager> textureManager;
    MusicTrack* musicTrack = nullptr;                  // borrowed
    std::uint32_t showStartMs = 0xFFFFFFFFu;           // smallest entry start
    std::uint32_t showEndMs = 0;                       // largest entry end
    Demo_FrameTimeOverlay overlay;
    std::unique_ptr<Sync_EditorHooks> editor;          // none in this show
    WindowHandle demoWindow = nullptr;                 // stored by run
    LoadingScreen loading;
    float startSeconds = -1;               // below 0: the schedule's start
    std::uint32_t endLimitMs = 0xFFFFFFFFu;  // none: the schedule's end
    bool holdsPictureWhenPaused = false;     // paused frames evaluate and update with no delta
    std::string title;                       // the window's title when no read-out replaces it
    bool readoutInTitle = false;             // the F10 or Enter read-out replaced the title
    bool holdsAtEnd = false;                 // the end pauses instead of ending run
    std::unique_ptr<platform::FileWatcher> fileWatcher;  // none: nothing is watched
    std::future<sound::Stream*> reopening;  // the music file being opened again; none: no opening under way
    bool reopenAgain = false;               // the music file changed again while it was being opened
    std::int64_t reopenBegan = 0;           // performance counter at the start of the opening
};

// The demo window procedure handed to GL_Window::create with the Demo as the window's user data:
// that Demo's handleWindowMessage. A window without one gets the default handling.
LRESULT demoWindowProcedure(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tavoFramework
