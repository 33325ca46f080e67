// The controller editor drawn over the running show: a timeline with the music's waveform and the
// selected controller's keys and curve, drop-down panels to pick controllers and run commands,
// buttons for the interpolation of an interval and for the transport. It edits the controllers
// of the show it is attached to, saves them to the sync file, and undoes edits through
// whole-file snapshots in the "editor" folder. It reaches the show only through its EditorHost.
// Geometry is in the unit space of EditorView.h, laid out in EditorLayout.h.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditResult.h"
#include "editor/EditorHost.h"
#include "editor/Sync_ButtonBar.h"
#include "editor/Sync_EditorFiles.h"
#include "editor/Sync_ListPanel.h"
#include "editor/Sync_Timeline.h"
#include "gl/BitmapFont.h"
#include "gl/GL_TextureManager.h"
#include "platform/WindowMessages.h"
#include "sync/Sync_ControllerList.h"
#include "sync/Sync_EditorHooks.h"
#include "sync/TempoMap.h"

namespace tavoFramework {

class Sync_Controller;

class Sync_Editor : public Sync_EditorHooks {
public:
    // The file that "save" writes and "reset" reads, and the folder of the snapshots.
    static constexpr const char* SYNC_FILE = SHOW_SYNC_FILE;
    static constexpr const char* SNAPSHOT_FOLDER = "editor";

    // Drag modes.
    enum : int { DRAG_NONE = 0, DRAG_TIME = 1, DRAG_VALUE = 2 };

    // Interpolation button ids 0 to 3 set the curve to id + 1, ids 4 to 10 the ends to id - 3.
    enum : int { TRANSPORT_PLAY = 0, TRANSPORT_PAUSE = 1, TRANSPORT_RECORD = 2 };
    enum : int { MENU_SAVE = 0, MENU_UNDO = 1, MENU_RESET = 2, MENU_HELP = 3, MENU_RECOVER = 4 };

    // Items of the "LAYERS" panel have ids from here on, so that they never match a controller
    // index, which the panel highlights as the picked id.
    enum : std::int32_t { LAYER_ID_BASE = 1000000 };

    // A viewport in window pixels, as GL reports it: x and y of its bottom-left corner (y counted
    // from the bottom), width and height.
    struct Viewport {
        int x, y, width, height;
    };
    // The viewport input assumes before init or the first draw recorded GL's: the show's default
    // window, 1280 x 720.
    static constexpr Viewport DEFAULT_VIEWPORT = {0, 0, 1280, 720};

    // The editor owns `host`, its only way to the show. The timeline covers `totalUnits` units at
    // `unitsPerSecond` per second with the music outline `waveform` (one frame per unit, see
    // sound::envelope; shorter or empty is silent) and shows all of it at first. `windowTitle` is
    // the show window's title, shown with a leading "*" while edits are unsaved; empty leaves the
    // title alone. `fontFamily` names the face of the texts; empty draws no text at all.
    Sync_Editor(std::unique_ptr<EditorHost> host, std::vector<std::uint32_t> waveform, std::uint32_t totalUnits, std::uint32_t unitsPerSecond,
                std::string windowTitle = std::string(), std::string fontFamily = "DejaVu Sans");
    // Tears down (see shutdown) if that has not happened.
    ~Sync_Editor() override;
    Sync_Editor(const Sync_Editor&) = delete;
    Sync_Editor& operator=(const Sync_Editor&) = delete;

    // Where "save" writes (and "reset" reads) the sync file, and the folder of the snapshots and
    // recovery files; SYNC_FILE and SNAPSHOT_FOLDER unless moved. "reset" reads `resetFrom` while
    // `syncFile` does not exist (the show's own file, before the user's first save). Before init.
    void placeFiles(std::string syncFile, std::string snapshotFolder, std::string resetFrom);

    // Needs the GL context current: prepare, then the button pictures, the fonts for the viewport's
    // size (the viewport is recorded), and the timeline's drawing.
    void init() override;
    // The part of init that needs no GL: fills the panels, adds the buttons (without pictures),
    // selects the first controller, makes the snapshot folder if it is missing, takes the sync
    // file's lock (read-only when another editor holds it) and puts up the notice of a read-only
    // start and of waiting recovery files. Input works after it; drawing needs init. Called once,
    // by init or in its place.
    void prepare();
    // Before each frame: while the show plays a loop that is on, a show time at or past the loop's
    // end (or before its start) seeks back to its start, so the frame shows the start.
    void beforeFrame() override;
    // Records GL's viewport; then, unless hidden (F5 hides, F6 shows), runs record mode, lays out
    // and draws the editor over the frame.
    void draw() override;
    // Places the panels and button bars where draw draws them (draw calls it), so that input hits
    // what was drawn last. Needs no GL.
    void layOut();
    // Keyboard and mouse editing. The mouse is mapped through `viewport`; needs no GL.
    void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // With unsaved edits, first writes every controller to a new recovery file in the snapshot
    // folder and says where on standard error. Then deletes every snapshot file of this editor (on
    // the stack or undone), the fonts and the button pictures, and gives up the sync file's lock.
    void shutdown() override;

    // Writes every controller to a new numbered, time-stamped file in the snapshot folder, named
    // with this process's id, and stacks its name (also when the file could not be written:
    // undoing it then changes nothing, which the status line's notice says at the first such failure).
    EditResult snapshot();
    // Reads the newest snapshot back into the controllers and unstacks it; nothing on an empty
    // stack. The outcome becomes the status line.
    EditResult undo();
    // The menu's "save" and "reset": write or read the sync file; the outcome becomes the status line.
    // A save is REFUSED while another editor holds the sync file, and when another program changed
    // the file since this editor loaded or saved it.
    EditResult save();
    EditResult reset();
    // The menu's "recover": takes a snapshot, then reads the newest recovery file into the
    // controllers (unsaved edits, as far as the file names controllers). A save that follows
    // deletes that recovery file, its edits being in the sync file then. The outcome becomes the
    // status line.
    EditResult recover();
    // The status line: the notice when one is up, else the text of the latest undo, save, reset or
    // recover; empty before any.
    std::string status() const;

    // Files of the show changed on disk (paths as platform::filePath writes them). The button
    // pictures are read again. The sync file is read again (all or nothing, as at start) while no
    // edits are unsaved; with unsaved edits nothing is read and the notice SYNC_FILE_CHANGED stays
    // up until a save, which then overwrites the file, or a reset, which loads it. A changed music
    // file has its outline made again on a worker thread, drawn once it is ready.
    void reloadFiles(const std::vector<std::string>& changed) override;
    static constexpr const char* SYNC_FILE_CHANGED = "the sync file changed on disk";
    // Puts the music's outline made again by reloadFiles into the timeline once its worker is done;
    // true when it did. Needs no GL; draw calls it every frame.
    bool takeRemadeWaveform();
    // Ctrl+C: the text of the selected keys of the selected controller (KeyEdits.h), put on the
    // system clipboard; the status line says how many. Empty when no key is selected.
    std::string copyKeys();
    // Ctrl+V with `text` (the clipboard's): pastes the keys at the playhead into the selected
    // controller as one undoable edit. Text not in the format changes nothing and the status line
    // says why. True when pasted.
    bool pasteKeys(const std::string& text);

    // In record mode, with a music track and a selected controller: adds a key of value 0 at the
    // music's position (snapped to the grid when on); Space calls it once per press. The first key
    // of a recording takes the snapshot that undoes the whole recording.
    void recordKey();
    // The grid's snap of `seconds` when snapping is on and a tempo map is loaded (to the nearest
    // line of the division that fits the window), else `seconds`; within the show either way.
    float snapToGrid(float seconds) const;
    // `seconds` within the show: 0 to its end.
    float clampTime(float seconds) const;
    // The loop as the capture's options: "--from 12.000 --to 14.000"; empty without a loop.
    std::string loopOptions() const;
    // Sets the loop region (ends in any order, within the show; a region under a millisecond clears it).
    void setLoop(float from, float to);
    // Whether the controllers differ from the sync file as last loaded, saved or reset.
    bool differsFromSaved() const;

    // Snapshots taken by every editor of this run; numbers the snapshot files.
    static std::uint32_t snapshotCounter;

    // ---- The editor's state, read by the drawing and by tests ---------------------------------------

    std::unique_ptr<EditorHost> host;  // owned; the editor's only way to the show
    Sync_Timeline timeline;
    Sync_Controller* selectedController = nullptr;  // borrowed from the controller list
    std::unique_ptr<BitmapFont> textFont;   // every text but the clock; none before init
    std::unique_ptr<BitmapFont> clockFont;  // the show-time read-out
    int textPixelSize = 0;                  // em size of the text font, pixels
    int clockPixelSize = 0;                 // em size of the clock font, pixels
    std::int32_t hoveredKey = -1;            // key of the selected controller under the mouse
    std::vector<std::int32_t> selection;     // selected keys, in the order picked
    std::int32_t pickedId = 0;               // controller last picked in a panel
    std::int32_t selectedInterval = -1;      // selected interval (segment), -1 for none
    bool cursorVisible = false;              // time cursor under the mouse
    float cursorTime = 0;                    // seconds under the cursor line
    float mouseX = 0;                        // last mouse position, unit space
    float mouseY = 0;
    bool keyDown[256] = {};                  // flags of virtual keys from key messages
    bool recordMode = false;                 // Space adds keys at the music's position
    float rangeStart = 0;                    // seconds of a range drag
    float rangeEnd = 0;
    bool rangeSelecting = false;
    GL_TextureManager textures;              // the 14 button pictures
    std::vector<std::string> snapshots;      // snapshot file names, oldest first
    std::vector<std::string> undoneSnapshots;  // files already read back by undo; deleted at tear-down too

    Sync_ListPanel menu;          // "WORKSPACE"
    Sync_ListPanel layerPanel;    // "LAYERS"
    Sync_ListPanel controllers1;  // "CONTROLLERS": list indices 0 to 39
    Sync_ListPanel controllers2;  // "CONTROLLERS 2": list indices 40 on
    Sync_ButtonBar interpolationBar;
    Sync_ButtonBar transportBar;
    char debugText[512] = {};     // the read-out under the clock, rewritten on every mouse move
    std::optional<EditResult> lastResult;  // the latest undo, save, reset or recover, shown under the read-out
    // A notice of the editor's own state (a read-only start, recovery files waiting, snapshots that
    // cannot be written), shown in the status line in place of the latest result until the next
    // command reports one; a warning is drawn in red, as a failed command is.
    struct Notice {
        std::string text;
        bool warning;
    };
    std::optional<Notice> notice;
    Viewport viewport = DEFAULT_VIEWPORT;  // recorded at init and at every draw
    bool hidden = false;          // F5 hides the editor, F6 shows it
    bool spaceLatch = false;      // Space was seen down by record mode and not yet up
    int dragMode = DRAG_NONE;
    float dragStartValue = 0;
    float dragStartY = 0;
    bool helpVisible = false;     // the help overlay, toggled by "help"
    bool unsaved = false;         // edits since the latest save or reset
    std::string syncFile = SYNC_FILE;              // where "save" writes
    std::string snapshotFolder = SNAPSHOT_FOLDER;  // snapshots and recovery files
    std::string resetFrom = SYNC_FILE;             // what "reset" reads while syncFile is missing
    Sync_EditorFiles files{SYNC_FILE, SNAPSHOT_FOLDER, platform::processId()};  // lock, stamp, file names
    bool snapshotFailed = false;  // a snapshot of this editor could not be written
    std::string recoveredFile;    // the recovery file "recover" read last, until a save keeps its edits
    bool syncFileChangedOnDisk = false;  // changed under unsaved edits; until a save or a reset
    std::future<std::vector<std::uint32_t>> waveformJob;  // the music's outline being made again
    TempoMap tempo;               // the show's beats and bars (TempoMap::FILE_NAME); empty: no grid
    bool snapOn = false;          // G: added, moved and recorded keys snap to the grid
    float loopStart = 0;          // the loop region, seconds
    float loopEnd = 0;
    bool loopSet = false;         // a loop region is set
    bool loopOn = false;          // L: the show plays the region over and over
    bool loopSelecting = false;   // a Shift + drag on the ruler is setting the region
    float loopDragStart = 0;      // seconds where that drag started
    bool recordSnapshotTaken = false;  // the recording of this record mode has its undo step

private:
    void onMouseMove(LPARAM lParam);
    void onLeftDown();
    void onLeftUp();
    void onRightDown();
    void onRightUp();
    void onMiddleDown();
    // The click of either controller panel at the mouse; `other` loses its mark on a Shift pick.
    void pickController(Sync_ListPanel& panel, Sync_ListPanel& other);
    void pickCommand(std::int32_t id);
    void setInterpolation(std::int32_t buttonId);
    void recordKeys();
    void drawTexts();
    void drawHelp();
    // Records that the controllers changed (true) or match the sync file (false); keeps the
    // window title's unsaved marker in step.
    void setUnsaved(bool edited);
    // Records GL's current viewport in `viewport`.
    void recordViewport();
    // Takes the lock and puts up the notice of a read-only start and of waiting recovery files (prepare).
    void openFiles();
    // Writes a recovery file when edits are unsaved (shutdown).
    void keepUnsavedEdits();
    // Shows `result` in the status line, in place of any notice, and returns it.
    EditResult report(EditResult result);
    bool down(int virtualKey) const { return keyDown[virtualKey]; }
    // A key's first key-down (not an auto-repeat) with the editor's own keys: snap, loop, copy, paste.
    void onKeyPress(int virtualKey);
    // The selection, hovered key and selected interval name keys that may be gone: forget them.
    void forgetSelection();
    // The controllers as they are now become the saved state the unsaved marker compares with.
    void rememberSaved();
    // Sets the unsaved marker from differsFromSaved.
    void refreshUnsaved();
    // The time of the mouse's x within the show.
    float mouseTime() const;
    // Reads the tempo map at prepare.
    void loadTempo();
    void drawLabelledTexts();
    // `line` in `font` (of `pixelSize`) at (x, y) on a dark backing; with `fitRight`, moved left
    // as far as needed to end by STATUS_RIGHT.
    void printOnBacking(const BitmapFont* font, int pixelSize, float x, float y, float r, float g, float b,
                        const std::string& line, bool fitRight);
    void drawIntervalMarks();

    // The controllers as last loaded, saved or reset: name, keys and intervals of each.
    struct SavedController {
        std::string name;
        std::vector<Sync_Key> keys;
        std::vector<Sync_Segment> segments;
    };
    std::vector<SavedController> savedControllers;

    std::string windowTitle;
    std::string fontFamily;
    bool tornDown = false;
};

}  // namespace tavoFramework
