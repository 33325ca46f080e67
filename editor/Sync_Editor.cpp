// The controller editor: set-up, per-frame drawing, keyboard and mouse editing, and saving,
// snapshots and undo.
#include "editor/Sync_Editor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "editor/EditorLayout.h"
#include "editor/KeyEdits.h"
#include "editor/EditorView.h"
#include "platform/Clipboard.h"
#include "platform/OpenGL.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "platform/Trace.h"
#include "sync/Sync_Controller.h"
#include "sync/Sync_ControllerList.h"

namespace tavoFramework {

using namespace editorLayout;

// One counter serves every editor in the process and is raised before each snapshot name is made,
// so the first snapshot is number 1 and no two share a number.
std::uint32_t Sync_Editor::snapshotCounter = 0;

namespace {

// Controllers 0 to 39 go to the first panel and the rest to the second. Both panels use the list
// index as the item id, so pickController can use an id from either panel as an index.
constexpr int FIRST_PANEL_COUNT = 40;  // controllers listed in "CONTROLLERS"; the rest in "CONTROLLERS 2"

struct ButtonPicture {
    const char* file;
    float offsetX, offsetY;
};

// Ids are the table positions.
const ButtonPicture interpolationButtons[] = {
    {"editor//button-linear.png", 0, 0.23f},          {"editor//button-smoothstep.png", 0, 0.17f},
    {"editor//button-exponential.png", 0, 0.11f},     {"editor//button-minexponential.png", 0, 0.05f},
    {"editor//button-man-valval.png", 0.038f, 0.05f}, {"editor//button-man-valzero.png", 0.038f, 0.11f},
    {"editor//button-man-valone.png", 0.038f, 0.17f}, {"editor//button-man-zeroval.png", 0.038f, 0.23f},
    {"editor//button-man-oneval.png", 0.066f, 0.23f}, {"editor//button-man-oneone.png", 0.066f, 0.17f},
    {"editor//button-man-zerozero.png", 0.066f, 0.11f},
};
// What each interpolation button sets, named when the mouse is on it; ids are the positions.
const char* const interpolationNames[] = {
    "curve: linear",           "curve: smoothstep",          "curve: exponential",  "curve: inverse exponential",
    "ends: key value to key value", "ends: key value to 0", "ends: key value to 1", "ends: 0 to key value",
    "ends: 1 to key value",    "ends: 1 to 1",               "ends: 0 to 0",
};
// Indexed by transport button id, which is the button's position in transportButtons.
const char* const transportNames[] = {"play", "pause", "record (Space adds keys)"};

const ButtonPicture transportButtons[] = {
    {"editor//button-play.png", 0, 0},
    {"editor//button-pause.png", 0.033f, 0},
    {"editor//button-record.png", 0.066f, 0},
};

// What the help overlay says: every mouse and key action of the editor.
const char* const helpLines[] = {
    "EDITOR HELP  (WORKSPACE > help closes this)",
    "",
    "Pick a controller: hover CONTROLLERS (or CONTROLLERS 2) and click a name.",
    "  Shift + click: show it as a dim reference to snap to (click again to drop it).",
    "Add a key: middle-click on the curve or in the key strip under it.",
    "Move a key: left-drag its blue handle; hold Shift to snap to a reference key.",
    "Change one value: hover a key's handle, right-drag up or down.",
    "Change several values: Ctrl + left-click their handles, then right-drag",
    "  above the waveform: all move by the same amount, between 0 and 1.",
    "Delete a key: hold Delete and right-click its handle.",
    "Interval: left-click on the curve between two keys; the buttons above it",
    "  set its curve (left column) and which ends it blends (other columns).",
    "Zoom: left-drag across the waveform. Whole show: right-click the waveform.",
    "Seek: hold Tab and left-click; the music follows.",
    "Play, pause, record: the buttons at the top right. In record mode each",
    "  press of Space adds a key (value 0) at the music's position.",
    "Beat grid (data/tempo.txt): G snaps added, moved and recorded keys to it.",
    "Loop: Shift + drag on the ruler, or I and O at the playhead; L on/off,",
    "  Shift + L clears it. Copy keys: Ctrl + C; paste at the playhead: Ctrl + V.",
    "Undo: Ctrl + Z, or WORKSPACE > undo.",
    "Save: WORKSPACE > save writes data/demosynch.dat; reset reloads it.",
    "A title starting with * means unsaved edits. Ending the editor with",
    "  them keeps them in a recovery file: WORKSPACE > recover loads it.",
    "F5 hides the editor, F6 shows it again.",
};

// Width of `text` on screen, in unit space, for a font of `pixelSize` on a viewport `width` wide:
// an estimate from the face's mean advance.
float textWidth(const char* text, int pixelSize, int width)
{
    // Example: 10 characters at 20 pixels on a 1000-pixel-wide viewport give 10 × 0.6 × 20 / 1000
    // = 0.12 of the width; a zero width counts as 1.
    return static_cast<float>(std::strlen(text)) * 0.6f * static_cast<float>(pixelSize) /
           static_cast<float>(std::max(width, 1));
}

// Text in the font's face, or nothing without a font.
void print(const BitmapFont* font, float x, float y, float r, float g, float b, float a, const char* text)
{
    if (font)
        printText(font, x, y, r, g, b, a, "%s", text);
}

bool asyncDown(int virtualKey)
{
    // Polls the key's state through the platform at the moment of the call, apart from the keyDown
    // table that the window messages keep; any nonzero state counts as down.
    return platform::asyncKeyState(virtualKey) != 0;
}

int clampInt(long value, int low, int high)
{
    // Clamps in long before narrowing, so a result of lround beyond int range still lands between
    // low and high.
    return static_cast<int>(std::min<long>(std::max<long>(value, low), high));
}

void place(Sync_ListPanel& panel, const PanelPlace& place)
{
    // The panel keeps the place for its own hit tests and hover; drawPanelAt hands it the same
    // place again on each draw.
    panel.x = place.x;
    panel.y = place.y;
    panel.width = place.width;
}

void drawPanelAt(Sync_ListPanel& panel, const BitmapFont* font, const char* title, std::int32_t selectedId,
                 const PanelPlace& place)
{
    panel.drawPanel(font, title, selectedId, place.x, place.y, place.width);
}

}  // namespace

Sync_Editor::Sync_Editor(std::unique_ptr<EditorHost> host, std::vector<std::uint32_t> waveform,
                         std::uint32_t totalUnits, std::uint32_t unitsPerSecond, std::string windowTitle,
                         std::string fontFamily)
    : host(std::move(host)), windowTitle(std::move(windowTitle)), fontFamily(std::move(fontFamily))
{
    timeline.waveform = std::move(waveform);
    // Both unit counts are raised to at least 1, so the timeline never spans zero units; the view
    // opens on the whole show.
    timeline.totalUnits = std::max<std::uint32_t>(totalUnits, 1);
    timeline.unitsPerSecond = std::max<std::uint32_t>(unitsPerSecond, 1);
    timeline.windowStart = 0;
    timeline.windowEnd = timeline.totalUnits;
}

Sync_Editor::~Sync_Editor()
{
    // shutdown returns at once after its first run, so an explicit shutdown before destruction is
    // not repeated.
    shutdown();
}

// ---- Set-up and tear-down -------------------------------------------------------------------

void Sync_Editor::placeFiles(std::string syncFile, std::string snapshotFolder, std::string resetFrom)
{
    // Must come before init: prepare makes snapshotFolder and opens the files placed here.
    this->syncFile = std::move(syncFile);
    this->snapshotFolder = std::move(snapshotFolder);
    this->resetFrom = std::move(resetFrom);
    files.place(this->syncFile, this->snapshotFolder);
}

void Sync_Editor::init()
{
    // prepare creates the buttons without pictures; the pictures are loaded after it, each from
    // the table entry at the button's id.
    prepare();
    // The pictures in table order: the interpolation bar's, then the transport bar's.
    const auto loadPictures = [this](Sync_ButtonBar& bar, const ButtonPicture* pictures) {
        for (Sync_Button& button : bar.buttons)
            button.texture = textures.getTexture(pictures[button.id].file, GL_REPEAT, GL_REPEAT);
    };
    loadPictures(interpolationBar, interpolationButtons);
    loadPictures(transportBar, transportButtons);
    // The viewport is read before the font sizes, which derive from its height.
    recordViewport();
    // Sizes that stay readable from 640 x 480 up to 1920 x 1080: a panel row is 1/50 of the height.
    if (!fontFamily.empty()) {
        // Example: a 480-pixel viewport gives lround(9.12) = 9, raised to 10 pixels, and 1080
        // pixels give 21; the clock font gets 14 at 480 and 32 at 1080.
        textPixelSize = clampInt(std::lround(viewport.height * 0.019), 10, 22);
        textFont = std::make_unique<BitmapFont>(fontFamily.c_str(), textPixelSize);
        clockPixelSize = clampInt(std::lround(viewport.height * 0.03), 14, 34);
        clockFont = std::make_unique<BitmapFont>(fontFamily.c_str(), clockPixelSize);
    }
    // Without a font family both fonts stay empty, and the timeline gets no label font.
    timeline.labelFont = textFont.get();
    timeline.rebuild();
}

void Sync_Editor::prepare()
{
    // The buttons get their pictures in init.
    const auto addButtons = [](Sync_ButtonBar& bar, const auto& pictures) {
        // Each button's id is its position in the table, which init and the name tables rely on.
        for (std::size_t id = 0; id < std::size(pictures); ++id)
            bar.addButton(nullptr, static_cast<std::int32_t>(id), pictures[id].offsetX, pictures[id].offsetY);
    };
    addButtons(interpolationBar, interpolationButtons);
    addButtons(transportBar, transportButtons);
    hoveredKey = -1;

    Sync_ControllerList* list = host->controllers();
    const int count = list ? list->count() : 0;
    for (int i = 0; i < count; ++i)
        (i < FIRST_PANEL_COUNT ? controllers1 : controllers2).addItem(list->nameAt(i), i);

    const char* separator = "-------";
    // Separators carry id -1, which pickCommand ignores and which leaves the menu open when
    // clicked.
    menu.addItem("save", MENU_SAVE);
    menu.addItem(separator, -1);
    menu.addItem("undo", MENU_UNDO);
    menu.addItem(separator, -1);
    menu.addItem("reset", MENU_RESET);
    menu.addItem(separator, -1);
    menu.addItem("recover", MENU_RECOVER);
    menu.addItem(separator, -1);
    menu.addItem("help", MENU_HELP);

    // The layers with the slots they are drawn in; picking one does nothing.
    const std::vector<EditorHost::Layer> layers = host->layers();
    // Example label: a layer "fog" drawn in slots 2 and 5 reads "fog  @ 2, 5"; with no slots it
    // reads "fog  (not scheduled)".
    for (std::size_t i = 0; i < layers.size(); ++i) {
        std::string orders;
        for (int order : layers[i].orders)
            orders += (orders.empty() ? "" : ", ") + std::to_string(order);
        const std::string label = layers[i].name + (orders.empty() ? "  (not scheduled)" : "  @ " + orders);
        layerPanel.addItem(label, LAYER_ID_BASE + static_cast<std::int32_t>(i));
    }

    // The first controller starts selected; when there are none, no controller is edited.
    selectedController = count > 0 ? list->at(0) : nullptr;
    timeline.controller = selectedController;

    // The editor opens on the music; the whole show is a right-click on the waveform away.
    if (const std::optional<float> length = host->musicLength(); length && *length > 0) {
        // Example: 92.5 s of music at 1000 units per second opens the view on units 0 to 92500,
        // capped at totalUnits and never below 1.
        const double units = std::ceil(static_cast<double>(*length) * timeline.unitsPerSecond);
        timeline.windowEnd = static_cast<std::uint32_t>(std::min<double>(std::max(units, 1.0), timeline.totalUnits));
    }
    // The tempo map needs the show's length. The saved baseline is taken from the controllers as
    // loaded, so the editor starts with no unsaved edits.
    loadTempo();
    rememberSaved();

    // Snapshots need their folder; a fresh checkout may lack it.
    if (!platform::makeDirectory(snapshotFolder.c_str()))
        Trace::write(WARNING, "editor", "The snapshot folder \"%s\" cannot be made; undo will change nothing",
                     snapshotFolder.c_str());
    // openFiles may replace a notice that loadTempo set; layOut places the panels before the first
    // hit test.
    openFiles();
    layOut();
}

void Sync_Editor::loadTempo()
{
    std::string error;
    // Only a failure with an error text is traced and shown; a failure with an empty error leaves
    // the grid off silently.
    if (tempo.load(TempoMap::FILE_NAME, timeline.showSeconds(), error)) {
        timeline.tempo = &tempo;
    } else if (!error.empty()) {
        Trace::write(WARNING, "editor", "%s; the editor draws no beat grid", error.c_str());
        notice = Notice{"no beat grid: " + error, true};
    }
}

void Sync_Editor::shutdown()
{
    // The destructor calls this too; the flag keeps the recovery write and the deletions to a
    // single run.
    if (tornDown)
        return;
    tornDown = true;
    // Unsaved edits are written out before the snapshots are deleted and before the files close,
    // since the recovery file is written through them.
    keepUnsavedEdits();
    // A run leaves no snapshot behind: the saved sync file is what lasts.
    for (const auto* names : {&snapshots, &undoneSnapshots})
        for (const std::string& name : *names)
            platform::deleteFile(name.c_str());
    snapshots.clear();
    undoneSnapshots.clear();
    // The timeline's label font pointer is cleared before the font it points to is released.
    timeline.labelFont = nullptr;
    textFont.reset();
    clockFont.reset();
    selection.clear();
    timeline.selection.clear();
    timeline.waveform.clear();
    // shrink_to_fit gives back the waveform's memory, not just its length.
    timeline.waveform.shrink_to_fit();
    files.close();
}

void Sync_Editor::openFiles()
{
    std::string text;
    // When the files cannot be opened for writing, the editor still runs, and maySave refuses
    // every save.
    if (!files.open()) {
        Trace::write(WARNING, "editor", "%s: this editor is read-only, every save is refused",
                     files.readOnlyReason().c_str());
        text = "READ-ONLY: " + files.readOnlyReason();
    }
    const std::vector<std::string> recoveries = files.recoveryFiles();
    if (!recoveries.empty()) {
        // The last listed recovery file is the one named here and the one recover loads.
        const std::string newest = platform::filePath(recoveries.back().c_str());
        Trace::write(WARNING, "editor", "%s holds unsaved edits of an earlier run; WORKSPACE > recover loads them",
                     newest.c_str());
        // Both notices on the one line of the read-out: the second one short, so that it fits.
        text += text.empty() ? newest + " holds unsaved edits: WORKSPACE > recover loads them"
                             : "; unsaved edits wait: WORKSPACE > recover";
    }
    if (!text.empty())
        notice = Notice{text, files.readOnly()};
}

void Sync_Editor::keepUnsavedEdits()
{
    Sync_ControllerList* list = host->controllers();
    // Nothing is written without unsaved edits or without controllers.
    if (!unsaved || !list)
        return;
    const std::string name = files.writeRecovery(*list, platform::systemTimeUtc());
    if (name.empty()) {
        Trace::write(WARNING, "editor", "UNSAVED EDITS LOST: no recovery file could be written in \"%s\" nor in %s",
                     snapshotFolder.c_str(), platform::temporaryFolder().c_str());
        return;
    }
    std::string path = platform::filePath(name.c_str());
    // A relative name is made absolute, so the trace points at the file from any directory.
    if (path[0] != '/')
        path = platform::workingDirectory() + "/" + path;
    Trace::write(WARNING, "editor", "Unsaved edits were written to %s; WORKSPACE > recover in the editor loads them",
                 path.c_str());
    // The file recovered from holds nothing the new one lacks.
    if (!recoveredFile.empty())
        platform::deleteFile(recoveredFile.c_str());
}

// ---- Saving, snapshots and undo -------------------------------------------------------------

EditResult Sync_Editor::snapshot()
{
    // There is no report call: a snapshot changes neither lastResult nor the status line, except
    // for the notice on its first failure.
    ++snapshotCounter;
    const std::string name = files.snapshotName(snapshotCounter, platform::systemTimeUtc());
    // A failed write is reported by the sync file (a WARNING naming it); the name is stacked all
    // the same, so each undo still steps back over one edit.
    Sync_ControllerList* list = host->controllers();
    const bool written = list && list->saveFile(name.c_str());
    // snapshotFailed limits the warning to the first failed write in the editor's life.
    if (list && !written && !snapshotFailed) {
        snapshotFailed = true;
        notice = Notice{"NOT UNDOABLE: snapshots cannot be written in \"" + snapshotFolder +
                            "\"; undo will change nothing",
                        true};
    }
    // The name is stacked even when the write failed, so undo steps stay matched to edits.
    snapshots.push_back(name);
    return {EditResult::SNAPSHOT, written ? EditResult::DONE : EditResult::NOT_WRITTEN, name};
}

EditResult Sync_Editor::undo()
{
    // An empty stack reports NOTHING_TO_DO with no file.
    if (snapshots.empty())
        return report({EditResult::UNDO, EditResult::NOTHING_TO_DO, std::string()});
    const std::string name = snapshots.back();
    Sync_ControllerList* list = host->controllers();
    const bool read = list && list->loadFile(name.c_str());
    // The snapshot leaves the stack even when it cannot be read, so a failed undo still uses up
    // its step; undone names are kept only for shutdown to delete.
    undoneSnapshots.push_back(name);
    snapshots.pop_back();
    // Key indices of the old state may not exist in the loaded one, so a successful load clears
    // the selection.
    if (read)
        forgetSelection();
    // Unsaved is recomputed against the saved baseline, so undoing back to the saved keys drops
    // the title's star.
    refreshUnsaved();
    timeline.invalidate();
    return report({EditResult::UNDO, read ? EditResult::DONE : EditResult::NOT_READ, name});
}

EditResult Sync_Editor::save()
{
    std::string refusal;
    // A refused save touches no file, and its reason goes into the result.
    if (!files.maySave(refusal))
        return report({EditResult::SAVE, EditResult::REFUSED, syncFile, refusal});
    Sync_ControllerList* list = host->controllers();
    const bool written = list && list->saveFile(syncFile.c_str());
    if (written) {
        // After a write the baseline becomes what was written. The file is also noted, so
        // reloadFiles does not take the editor's own write for an outside change.
        syncFileChangedOnDisk = false;
        rememberSaved();
        refreshUnsaved();
        files.noteSyncFile();
        // The recovery file is forgotten only once it is really deleted; otherwise the next save
        // tries again.
        if (!recoveredFile.empty() && platform::deleteFile(recoveredFile.c_str()))
            recoveredFile.clear();
    }
    return report({EditResult::SAVE, written ? EditResult::DONE : EditResult::NOT_WRITTEN, syncFile});
}

// The snapshot is taken before the load. When nothing is read, the snapshot is deleted and popped
// again, so a failed reset leaves no undo step.
EditResult Sync_Editor::reset()
{
    // An undoable edit: the snapshot goes again when nothing was read.
    snapshot();
    Sync_ControllerList* list = host->controllers();
    // The saved sync file when it exists, and resetFrom otherwise.
    const std::string& source = platform::fileExists(syncFile.c_str()) ? syncFile : resetFrom;
    const bool read = list && list->loadFile(source.c_str());
    if (read) {
        syncFileChangedOnDisk = false;
        // A successful reset makes the loaded keys the saved baseline, so it shows no unsaved
        // edits.
        rememberSaved();
        files.noteSyncFile();
        forgetSelection();
    } else {
        platform::deleteFile(snapshots.back().c_str());
        snapshots.pop_back();
    }
    refreshUnsaved();
    timeline.invalidate();
    return report({EditResult::RESET, read ? EditResult::DONE : EditResult::NOT_READ, source});
}

EditResult Sync_Editor::recover()
{
    const std::vector<std::string> recoveries = files.recoveryFiles();
    if (recoveries.empty())
        return report({EditResult::RECOVER, EditResult::NOTHING_TO_DO, snapshotFolder});
    const std::string& name = recoveries.back();
    snapshot();
    Sync_ControllerList* list = host->controllers();
    const bool read = list && list->loadFile(name.c_str());
    // The baseline does not move, so the recovered keys count as unsaved until a save.
    // recoveredFile is remembered so that save, or keepUnsavedEdits once it writes a newer file,
    // deletes it.
    if (read) {
        recoveredFile = name;
        forgetSelection();
    }
    refreshUnsaved();
    timeline.invalidate();
    return report({EditResult::RECOVER, read ? EditResult::DONE : EditResult::NOT_READ, platform::filePath(name.c_str())});
}

EditResult Sync_Editor::report(EditResult result)
{
    // Each command clears the previous notice. The exception is the sync-file-changed warning,
    // which shows over every result until a save or a successful reset clears
    // syncFileChangedOnDisk.
    lastResult = result;
    notice.reset();
    if (syncFileChangedOnDisk)
        notice = Notice{SYNC_FILE_CHANGED, true};
    return result;
}

void Sync_Editor::reloadFiles(const std::vector<std::string>& changed)
{
    const auto named = [&changed](const std::string& file) {
        // An empty name never matches, so a show without a music file never triggers a waveform
        // remake.
        return !file.empty() && std::find(changed.begin(), changed.end(), file) != changed.end();
    };
    textures.reloadChanged(changed);
    // A changed music file restarts the waveform task in the background, and takeRemadeWaveform
    // picks up its result. Assigning over a job still running first waits for it to finish, as a
    // released std::async future does.
    if (named(host->musicFile()))
        if (const auto task = host->waveformTask())
            waveformJob = std::async(std::launch::async, task);

    // The tempo map: read again whole; a refused or vanished one leaves the grid as it was.
    const std::string tempoFile = platform::filePath(TempoMap::FILE_NAME);
    // The tempo map is read again from scratch; on failure timeline.tempo keeps pointing at the
    // map as it was.
    if (named(tempoFile)) {
        std::string error;
        if (tempo.load(TempoMap::FILE_NAME, timeline.showSeconds(), error)) {
            timeline.tempo = &tempo;
            timeline.invalidate();
            Trace::write(INFO, "editor", "%s reloaded", tempoFile.c_str());
        } else {
            Trace::write(WARNING, "editor", "%s; the beat grid stays as it was",
                         error.empty() ? (tempoFile + " is gone").c_str() : error.c_str());
        }
    }

    // The editor's own save and reset leave the file as noted: nothing changed for it.
    Sync_ControllerList* list = host->controllers();
    // `changed` holds names in platform::filePath form, so the sync file is compared in that form.
    const std::string syncFileName = platform::filePath(syncFile.c_str());
    // syncFileChanged leaves out changes the editor made itself through save or reset.
    if (!list || !named(syncFileName) || !files.syncFileChanged())
        return;
    // With unsaved edits, an outside change is not loaded over them. The warning stays until a
    // save or a reset, and noting the file keeps the same change from being reported again.
    if (unsaved) {
        Trace::write(WARNING, "editor", "%s changed on disk while this editor holds unsaved edits; nothing is reloaded: "
                                        "save overwrites the file, reset loads it", syncFileName.c_str());
        syncFileChangedOnDisk = true;
        notice = Notice{SYNC_FILE_CHANGED, true};
        // The author has been told: a save now overwrites the file on purpose.
        files.noteSyncFile();
        return;
    }
    const platform::LoadResult loaded = list->loadFile(syncFile.c_str());
    // A missing file keeps the controllers as they are; any failed load returns before the
    // baseline or selection changes.
    if (loaded.outcome == platform::LoadResult::Missing)
        Trace::write(WARNING, "editor", "%s is gone; the controllers loaded from it stay in use", syncFileName.c_str());
    if (!loaded)
        return;
    // A successful reload becomes the saved baseline, and the selection goes because the keys may
    // differ.
    files.noteSyncFile();
    rememberSaved();
    refreshUnsaved();
    forgetSelection();
    timeline.invalidate();
    Trace::write(INFO, "editor", "%s reloaded", syncFileName.c_str());
}

std::string Sync_Editor::status() const
{
    // A notice hides lastResult until the next report clears it.
    if (notice)
        return notice->text;
    return lastResult ? statusText(*lastResult) : std::string();
}

void Sync_Editor::setUnsaved(bool edited)
{
    // The title is set only when the state changes, and never when the editor has no window title.
    if (edited == unsaved)
        return;
    unsaved = edited;
    if (!windowTitle.empty())
        host->setTitle((unsaved ? "*" : "") + windowTitle);
}

void Sync_Editor::rememberSaved()
{
    // Keeps a full copy of every controller's name, keys and intervals, which differsFromSaved
    // compares against.
    savedControllers.clear();
    if (Sync_ControllerList* list = host->controllers())
        for (int i = 0; i < list->count(); ++i) {
            const Sync_Controller* controller = list->at(i);
            savedControllers.push_back({controller->name, controller->keys, controller->segments});
        }
}

bool Sync_Editor::differsFromSaved() const
{
    Sync_ControllerList* list = host->controllers();
    const int count = list ? list->count() : 0;
    // A different controller count counts as edited before any key is compared.
    if (static_cast<std::size_t>(count) != savedControllers.size())
        return true;
    // Keys match on exact time and value, and intervals on curve and ends, in order and with equal
    // lengths; dragging a key back to the very same float time makes it match again.
    const auto sameKeys = [](const std::vector<Sync_Key>& a, const std::vector<Sync_Key>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Sync_Key& x, const Sync_Key& y) {
            return x.time == y.time && x.value == y.value;
        });
    };
    const auto sameSegments = [](const std::vector<Sync_Segment>& a, const std::vector<Sync_Segment>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Sync_Segment& x, const Sync_Segment& y) {
            return x.curve == y.curve && x.ends == y.ends;
        });
    };
    for (int i = 0; i < count; ++i) {
        const Sync_Controller* controller = list->at(i);
        const SavedController& saved = savedControllers[static_cast<std::size_t>(i)];
        if (controller->name != saved.name || !sameKeys(controller->keys, saved.keys) ||
            !sameSegments(controller->segments, saved.segments))
            return true;
    }
    return false;
}

void Sync_Editor::refreshUnsaved()
{
    setUnsaved(differsFromSaved());
}

void Sync_Editor::forgetSelection()
{
    selection.clear();
    hoveredKey = -1;
    selectedInterval = -1;
    dragMode = DRAG_NONE;
}

float Sync_Editor::clampTime(float seconds) const
{
    // Negative, zero and NaN all fail the test and give 0; a time past the show's end gives the
    // end, so 130 s in a 120 s show gives 120.
    if (!(seconds > 0))  // also NaN
        return 0;
    return std::min(seconds, timeline.showSeconds());
}

float Sync_Editor::mouseTime() const
{
    return clampTime(timeline.xToTime(mouseX));
}

float Sync_Editor::snapToGrid(float seconds) const
{
    // Without snap or a tempo map the time is only clamped; otherwise it goes to the nearest grid
    // line at the timeline's current division, then is clamped.
    if (!snapOn || tempo.empty())
        return clampTime(seconds);
    return clampTime(static_cast<float>(tempo.nearest(timeline.gridDivision(), seconds)));
}

void Sync_Editor::setLoop(float from, float to)
{
    from = clampTime(from);
    to = clampTime(to);
    // The ends are clamped and ordered, so from 10 and to 5 give a loop from 5 to 10; a loop
    // shorter than a millisecond counts as none and turns looping off.
    if (to < from)
        std::swap(from, to);
    loopStart = from;
    loopEnd = to;
    loopSet = to - from >= 0.001f;
    if (!loopSet)
        loopOn = false;
}

std::string Sync_Editor::loopOptions() const
{
    if (!loopSet)
        return std::string();
    char text[96];
    // Example: a loop from 5 to 10.25 gives "--from 5.000 --to 10.250".
    std::snprintf(text, sizeof text, "--from %.3f --to %.3f", static_cast<double>(loopStart), static_cast<double>(loopEnd));
    return text;
}

std::string Sync_Editor::copyKeys()
{
    const std::string text = selectedController ? copyKeysText(*selectedController, selection) : std::string();
    if (text.empty()) {
        notice = Notice{"nothing copied: Ctrl + click the keys to copy first", true};
        return text;
    }
    const bool put = platform::setClipboardText(text);
    // The count is of distinct selected indices.
    std::vector<std::int32_t> keys = selection;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    notice = put ? Notice{"copied " + std::to_string(keys.size()) + (keys.size() == 1 ? " key" : " keys"), false}
                 : Notice{"NOT COPIED: the clipboard cannot be reached", true};
    return text;
}

bool Sync_Editor::pasteKeys(const std::string& text)
{
    std::vector<CopiedKey> keys;
    std::string error;
    // All checks run before the snapshot, so a refused paste adds no undo step and changes no key.
    if (!selectedController) {
        notice = Notice{"NOT PASTED: no controller is selected", true};
        return false;
    }
    if (!parseCopiedKeys(text, keys, error)) {
        notice = Notice{"NOT PASTED: " + error, true};
        return false;
    }
    // The paste starts at the playhead, and its last key must fall within the show; the sum is
    // compared in double.
    const float at = clampTime(host->showTime());
    if (static_cast<double>(at) + keys.back().time > static_cast<double>(timeline.showSeconds())) {
        notice = Notice{"NOT PASTED: the keys would reach past the show's end", true};
        return false;
    }
    // One snapshot covers the whole paste. The free function is called by its full name because
    // this member of the same name hides it.
    snapshot();
    ::tavoFramework::pasteKeys(*selectedController, at, keys);
    // Pasting renumbers the keys, so the selection goes.
    forgetSelection();
    refreshUnsaved();
    timeline.invalidate();
    char line[160];
    std::snprintf(line, sizeof line, "pasted %zu %s at %.3fs", keys.size(), keys.size() == 1 ? "key" : "keys",
                  static_cast<double>(at));
    notice = Notice{line, false};
    return true;
}

void Sync_Editor::recordViewport()
{
    GLint box[4] = {};
    glGetIntegerv(GL_VIEWPORT, box);
    // GL_VIEWPORT gives x, y, width and height in pixels, in that order.
    viewport = {box[0], box[1], box[2], box[3]};
}

void Sync_Editor::layOut()
{
    place(menu, WORKSPACE_PANEL);
    place(layerPanel, LAYERS_PANEL);
    place(controllers1, CONTROLLERS_PANEL);
    place(controllers2, CONTROLLERS_2_PANEL);
    transportBar.originX = CLOCK_X;
    transportBar.originY = TRANSPORT_Y;
    // The interpolation bar follows the selected interval's first key and sits on the timeline's
    // top.
    if (selectedInterval != -1 && selectedController) {
        interpolationBar.originX = timeline.timeToX(selectedController->keyTime(selectedInterval));
        interpolationBar.originY = TIMELINE_TOP;
    }
}

// ---- Drawing --------------------------------------------------------------------------------

bool Sync_Editor::takeRemadeWaveform()
{
    // The check does not block: the waveform is taken only once the task has finished, and get
    // leaves the future empty, so each result is taken once.
    if (!waveformJob.valid() || waveformJob.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    timeline.waveform = waveformJob.get();
    timeline.invalidate();
    return true;
}

void Sync_Editor::draw()
{
    takeRemadeWaveform();
    recordViewport();
    // The timeline is brought up to date every frame, before the hidden check, so it is current
    // when the editor shows again.
    timeline.controller = selectedController;
    timeline.pixelWidth = viewport.width;
    timeline.rebuildIfChanged();
    timeline.selection = selection;
    timeline.selectedInterval = selectedInterval;
    timeline.currentTime = host->showTime();
    timeline.loopFrom = loopStart;
    timeline.loopTo = loopEnd;
    timeline.loopVisible = loopSet;
    timeline.loopActive = loopSet && loopOn;

    // With both keys down F6 wins; while the editor is hidden nothing below runs, record-mode
    // Space presses included.
    if (asyncDown(VK_F5))
        hidden = true;
    if (asyncDown(VK_F6))
        hidden = false;
    else if (hidden)
        return;

    recordKeys();
    layOut();

    // The depth buffer is cleared and then left unwritten, so the overlay draws over the show's
    // picture without changing its depth; any texture the show left bound is unbound.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, 0);
    pushUnitView();
    drawTexts();
    popUnitView();
    // The timeline draws between the two unit views, with its own set-up.
    timeline.draw();

    pushUnitView();
    // Help is drawn before the panels, so an opened panel covers it.
    if (helpVisible)
        drawHelp();
    const BitmapFont* font = textFont.get();
    drawPanelAt(menu, font, "WORKSPACE", -1, WORKSPACE_PANEL);
    drawPanelAt(layerPanel, font, "LAYERS", pickedId, LAYERS_PANEL);
    drawPanelAt(controllers1, font, "CONTROLLERS", pickedId, CONTROLLERS_PANEL);
    drawPanelAt(controllers2, font, "CONTROLLERS 2", pickedId, CONTROLLERS_2_PANEL);
    transportBar.drawBar(CLOCK_X, TRANSPORT_Y);
    popUnitView();
    glDepthMask(GL_TRUE);
}

void Sync_Editor::beforeFrame()
{
    // Only a playing show with an active loop wraps: once show time reaches loopEnd, it jumps back
    // to loopStart.
    if (!loopSet || !loopOn || host->isPaused())
        return;
    if (host->showTime() >= loopEnd)
        host->seek(loopStart);
}

void Sync_Editor::drawTexts()
{
    const BitmapFont* font = textFont.get();
    char text[512];
    const float grey = 0.6f;
    if (hoveredKey != -1 && selectedController) {
        // The read-out starts left of the hovered key's handle.
        const float x = timeline.timeToX(selectedController->keyTime(hoveredKey)) - KEY_READOUT_LEFT;
        std::snprintf(text, sizeof text, "time: %.03fs", static_cast<double>(selectedController->keyTime(hoveredKey)));
        printOnBacking(font, textPixelSize, x, KEY_TIME_Y, grey, grey, grey, text, false);
        std::snprintf(text, sizeof text, "value: %.03f", static_cast<double>(selectedController->keyValue(hoveredKey)));
        printOnBacking(font, textPixelSize, x, KEY_VALUE_Y, grey, grey, grey, text, false);
    }
    if (selectedInterval != -1 && selectedController) {
        const float from = selectedController->keyTime(selectedInterval);
        const float to = selectedController->keyTime(selectedInterval + 1);
        const float x = timeline.timeToX(from);
        // Drawing the bar here stores its origin again, and drawIntervalMarks and the hit tests
        // read it from there.
        interpolationBar.drawBar(x, TIMELINE_TOP);
        drawIntervalMarks();
        std::snprintf(text, sizeof text, "length: %.03fs", static_cast<double>(to - from));
        printOnBacking(font, textPixelSize, x, INTERVAL_LENGTH_Y, grey, grey, grey, text, false);
        std::snprintf(text, sizeof text, "from: %.03fs - to: %0.3fs", static_cast<double>(from), static_cast<double>(to));
        printOnBacking(font, textPixelSize, x, INTERVAL_ENDS_Y, grey, grey, grey, text, false);
    }
    if (cursorVisible) {
        {
            const AlphaBlending blending;
            Primitives line(GL_LINES);
            // The cursor line fades from alpha 0.9 at the timeline's top to 0.5 at its foot.
            line.colour(0.2f, 0.1f, 0.7f, 0.9f);
            line.vertex(mouseX, TIMELINE_TOP);
            line.colour(0.2f, 0.1f, 0.7f, 0.5f);
            line.vertex(mouseX, WAVEFORM_BOTTOM);
        }
        std::snprintf(text, sizeof text, "%.4fs", static_cast<double>(cursorTime));
        printOnBacking(font, textPixelSize, mouseX - LABEL_LEFT, CURSOR_TIME_Y, 1, 1, 1, text, false);
    }
    if (rangeSelecting) {
        std::snprintf(text, sizeof text, "%.4fs", static_cast<double>(rangeStart));
        // The range start's label has no backing, unlike the cursor time's.
        print(font, timeline.timeToX(rangeStart) - LABEL_LEFT, CURSOR_TIME_Y, 0.5f, 0.5f, 1, 1, text);
    }

    drawLabelledTexts();
    printOnBacking(font, textPixelSize, CLOCK_X, CLOCK_TITLE_Y, 1, 1, 1, "runtime", false);
    std::snprintf(text, sizeof text, "%0.3fs", static_cast<double>(host->showTime()));
    printOnBacking(clockFont.get(), clockPixelSize, CLOCK_X, CLOCK_Y, 1, 1, 1, text, false);
    printOnBacking(font, textPixelSize, CLOCK_X, DEBUG_Y, 1, 1, 1, debugText, false);
    // The outcome of the latest command, kept until the next one, failures in red; moved left so
    // that it fits.
    const std::string line = status();
    // A non-empty status with no notice comes from lastResult, so lastResult holds a value
    // whenever it is read here.
    if (!line.empty() && font) {
        const bool failed = notice ? notice->warning : lastResult->failed();
        // Failures print in red (1, 0.3, 0.3), and everything else in white.
        const float fade = failed ? 0.3f : 1;
        printOnBacking(font, textPixelSize, CLOCK_X, STATUS_Y, 1, fade, fade, line, true);
    }
    if (recordMode)
        printOnBacking(font, textPixelSize, RECORD_MODE_X, RECORD_MODE_Y, 1, 0, 0, ">>>RECORD MODE<<<", false);
}

void Sync_Editor::drawIntervalMarks()
{
    // A frame round the buttons of the selected interval's curve and ends.
    if (selectedInterval < 0 || selectedInterval >= selectedController->segmentCount())
        return;
    const Sync_Segment& segment = selectedController->segment(selectedInterval);
    glLineWidth(2);
    glColor3f(1, 0.85f, 0.2f);
    {
    Primitives frames(GL_LINES);
    for (const Sync_Button& button : interpolationBar.buttons) {
        // Ids 0 to 3 are curves 1 to 4 and ids 4 to 10 are ends 1 to 7, so id 5 is active when
        // ends is 2.
        const bool active = button.id <= 3 ? segment.curve == button.id + 1 : segment.ends == button.id - 3;
        if (!active)
            continue;
        // The frame follows the picture's rectangle, which reaches past the hit box.
        const float x0 = interpolationBar.originX + button.offsetX - 0.005f;
        const float y0 = interpolationBar.originY + button.offsetY - 0.005f;
        const float x1 = interpolationBar.originX + button.offsetX + 0.03f;
        const float y1 = interpolationBar.originY + button.offsetY + 0.06f;
        frames.line(x0, y0, x1, y0);
        frames.line(x1, y0, x1, y1);
        frames.line(x1, y1, x0, y1);
        frames.line(x0, y1, x0, y0);
    }
    }
    // The wider lines end with the frames.
    glLineWidth(1);
}

void Sync_Editor::printOnBacking(const BitmapFont* font, int pixelSize, float x, float y, float r, float g, float b,
                                 const std::string& line, bool fitRight)
{
    if (!font || line.empty())
        return;
    // Example: 20-pixel text on a 1000-pixel-high viewport gives a row of 0.027. The backing runs
    // from 0.3 of a row below y to 0.75 of a row above it, and 0.003 past the text on each side.
    const float width = textWidth(line.c_str(), pixelSize, viewport.width);
    const float rowHeight = 1.35f * static_cast<float>(pixelSize) / static_cast<float>(std::max(viewport.height, 1));
    // With fitRight the text moves left, so its estimated width ends by STATUS_RIGHT.
    if (fitRight)
        x = std::min(x, STATUS_RIGHT - width);
    {
        const AlphaBlending blending;
        glColor4f(0, 0, 0, 0.6f);
        // The temporary batch ends with its statement, before the text is printed.
        Primitives(GL_QUADS).rectangle(x - 0.003f, y - 0.3f * rowHeight, x + width + 0.003f, y + 0.75f * rowHeight);
    }
    print(font, x, y, r, g, b, 1, line.c_str());
}

void Sync_Editor::drawLabelledTexts()
{
    // Every read-out on a dark backing, so that it reads over any picture of the show (a white
    // one from an inverting post-processor too).
    const BitmapFont* font = textFont.get();
    const auto backed = [&](float x, float y, float r, float g, float b, const std::string& line, bool fitRight) {
        printOnBacking(font, textPixelSize, x, y, r, g, b, line, fitRight);
    };
    backed(NAMES_X, EDITING_Y, 1, 1, 1,
           "editing: " + (selectedController ? selectedController->name : std::string("(no controller)")), false);
    if (timeline.referenceController)
        backed(NAMES_X, REFERENCE_Y, 0.8f, 0.8f, 0.5f, "reference: " + timeline.referenceController->name, false);

    // The button under the mouse, by name.
    const char* name = nullptr;
    if (selectedInterval != -1 && selectedController) {
        const std::int32_t id = interpolationBar.hitTest(mouseX, mouseY);
        // A transport name found below replaces an interpolation name, since the last assignment
        // wins.
        if (id >= 0 && id < static_cast<std::int32_t>(std::size(interpolationNames)))
            name = interpolationNames[id];
    }
    const std::int32_t transport = transportBar.hitTest(mouseX, mouseY);
    if (transport >= 0 && transport < static_cast<std::int32_t>(std::size(transportNames)))
        name = transportNames[transport];
    if (name)
        backed(mouseX + 0.012f, mouseY - 0.03f, 1, 1, 0.6f, name, true);

    // Snapping and the loop, under the status line.
    std::string snap = "snap (G): ";
    if (tempo.empty())
        snap += "no tempo map";
    else
        snap += snapOn ? std::string("on, ") + divisionName(timeline.gridDivision()) : std::string("off");
    // Green when snap is on, grey when it is off.
    backed(CLOCK_X, SNAP_Y, snapOn ? 0.6f : 0.8f, snapOn ? 1 : 0.8f, snapOn ? 0.6f : 0.8f, snap, true);
    if (loopSet)
        backed(CLOCK_X, LOOP_Y, 0.5f, 1, 0.6f, std::string("loop ") + (loopOn ? "on" : "off") + ": " + loopOptions(),
               true);
}

void Sync_Editor::drawHelp()
{
    // Left of the read-outs at the right; the panels, drawn later, open over it.
    const float top = HELP_TOP_LINE_Y;
    // With 24 lines: 0.88 − 0.025 × 24 − 0.015 = 0.265.
    const float bottom = top - HELP_ROW * static_cast<float>(std::size(helpLines)) - 0.015f;
    {
        const AlphaBlending blending;
        glColor4f(0, 0, 0, 0.8f);
        Primitives(GL_QUADS).rectangle(HELP_LEFT, bottom, HELP_RIGHT, top + 0.03f);
    }
    for (std::size_t i = 0; i < std::size(helpLines); ++i)
        print(textFont.get(), HELP_TEXT_X, top - HELP_ROW * static_cast<float>(i), 1, 1, i == 0 ? 0.5f : 1, 1,
              helpLines[i]);
}

// ---- Record mode ----------------------------------------------------------------------------

void Sync_Editor::recordKeys()
{
    if (!recordMode)
        return;
    // The latch makes each press add one key: Space held across frames adds nothing more until it
    // is released.
    if (!spaceLatch && asyncDown(VK_SPACE)) {
        spaceLatch = true;
        recordKey();
    }
    if (!asyncDown(VK_SPACE))
        spaceLatch = false;
}

void Sync_Editor::recordKey()
{
    const std::optional<int> ms = host->musicPosition();
    // Nothing happens without record mode, a music position or a selected controller.
    if (!recordMode || !ms || !selectedController)
        return;
    // One undo step for the whole recording, taken before its first key.
    if (!recordSnapshotTaken) {
        // recordSnapshotTaken is reset whenever the record button toggles, so each recording gets
        // its own undo step.
        snapshot();
        recordSnapshotTaken = true;
    }
    // The music position in milliseconds becomes seconds (12345 ms is 12.345 s) and is snapped to
    // the grid when snap is on; recorded keys get value 0.
    addKeySplitting(*selectedController, snapToGrid(static_cast<float>(static_cast<double>(*ms) / 1000.0)), 0);
    forgetSelection();
    refreshUnsaved();
    timeline.invalidate();
}

// ---- Messages -------------------------------------------------------------------------------

void Sync_Editor::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN: {
        // A key already down is an auto-repeat; keys from 256 up are not tracked and count as
        // fresh every time.
        const bool repeat = wParam < 256 && keyDown[wParam];
        if (wParam < 256)
            keyDown[wParam] = true;
        // Ctrl + Z is checked on every key-down, repeats included, so holding it keeps undoing.
        if (down(VK_CONTROL) && down('Z'))
            undo();
        // onKeyPress sees only the first press of a tracked key.
        if (!repeat && wParam < 256)
            onKeyPress(static_cast<int>(wParam));
        return;
    }
    case WM_KEYUP:
        if (wParam < 256)
            keyDown[wParam] = false;
        return;
    case WM_MOUSEMOVE: onMouseMove(lParam); return;
    case WM_LBUTTONDOWN: onLeftDown(); return;
    case WM_LBUTTONUP: onLeftUp(); return;
    case WM_RBUTTONDOWN: onRightDown(); return;
    case WM_RBUTTONUP: onRightUp(); return;
    case WM_MBUTTONDOWN: onMiddleDown(); return;
    default: return;
    }
}

void Sync_Editor::onKeyPress(int virtualKey)
{
    const bool ctrl = down(VK_CONTROL);
    switch (virtualKey) {
    case 'C':
        if (ctrl)
            copyKeys();
        return;
    case 'V':
        if (ctrl)
            pasteKeys(platform::clipboardText());
        return;
    case 'G':
        if (!ctrl)
            snapOn = !snapOn;
        return;
    case 'I':
        if (!ctrl) {
            setLoop(host->showTime(), loopSet ? loopEnd : timeline.showSeconds());
            loopOn = loopSet;
        }
        return;
    case 'O':
        if (!ctrl) {
            // O sets the end at the playhead, keeping a set start or else starting at 0.
            setLoop(loopSet ? loopStart : 0, host->showTime());
            loopOn = loopSet;
        }
        return;
    case 'L':
        if (ctrl)
            return;
        // Shift + L clears the loop; L alone toggles it, and it stays off when no loop is set.
        if (down(VK_SHIFT)) {
            loopSet = false;
            loopOn = false;
        } else {
            loopOn = loopSet && !loopOn;
        }
        return;
    default: return;
    }
}

void Sync_Editor::onMouseMove(LPARAM lParam)
{
    cursorVisible = false;
    // The viewport's x is not subtracted: the show's viewport always starts at x 0.
    // A drag held outside the window reports positions past its edges: they count as the edge.
    mouseX = static_cast<float>(pointParamX(lParam)) / static_cast<float>(std::max(viewport.width, 1));
    mouseY = 1.0f - static_cast<float>(pointParamY(lParam) - viewport.y) / static_cast<float>(std::max(viewport.height, 1));
    mouseX = std::min(std::max(mouseX, 0.0f), 1.0f);
    mouseY = std::min(std::max(mouseY, 0.0f), 1.0f);
    std::snprintf(debugText, sizeof debugText, "mouse x %.2f y %.2f", static_cast<double>(mouseX), static_cast<double>(mouseY));
    // Recomputed on every move; a drag below sets it back to -1.
    hoveredKey = timeline.keyUnderMouse(mouseX, mouseY);

    // A time drag moves only a lone selected key. A reference key that snapTime finds under Shift
    // (non-negative) overrides the grid.
    if (selection.size() == 1 && selectedController && dragMode == DRAG_TIME) {
        // Shift snaps to a reference key near the mouse; otherwise the grid snaps, when on.
        float target = snapToGrid(mouseTime());
        if (down(VK_SHIFT)) {
            const float snapped = timeline.snapTime(mouseX);
            if (snapped >= 0)
                target = clampTime(snapped);
        }
        selectedController->moveKey(selection[0], target);
        refreshUnsaved();
        hoveredKey = -1;
        timeline.invalidate();
    } else if (!selection.empty() && selectedController && dragMode == DRAG_VALUE) {
        // Every selected key is set to the last selected key's starting value plus ten times the
        // vertical travel, so 0.02 up adds 0.2.
        for (std::int32_t key : selection)
            selectedController->setKeyValue(key, (mouseY - dragStartY) * 10 + dragStartValue);
        refreshUnsaved();
        hoveredKey = -1;
        timeline.invalidate();
    }

    // The cursor line shows only over the timeline, and not during a drag.
    if (mouseY < TIMELINE_TOP && dragMode == DRAG_NONE) {
        cursorVisible = true;
        cursorTime = mouseTime();
    }
    if (loopSelecting) {
        // The loop's moving end snaps to the grid, and looping turns on once the loop is at least
        // a millisecond long.
        setLoop(loopDragStart, snapToGrid(mouseTime()));
        loopOn = loopSet;
    }
    if (rangeSelecting) {
        rangeEnd = mouseTime();
        timeline.rangeFrom = rangeStart;
        timeline.rangeTo = rangeEnd;
        timeline.rangeVisible = true;
    }
    // Every panel gets the position, to open or close by hover.
    controllers1.hover(mouseX, mouseY);
    controllers2.hover(mouseX, mouseY);
    menu.hover(mouseX, mouseY);
    layerPanel.hover(mouseX, mouseY);
}

void Sync_Editor::onLeftDown()
{
    // Without Ctrl a click starts a new selection; with Ctrl the keys add up.
    if (!down(VK_CONTROL))
        selection.clear();
    // Tab + click seeks, and the click ends there.
    if (down(VK_TAB)) {
        host->seek(mouseTime());
        return;
    }

    switch (transportBar.hitTest(mouseX, mouseY)) {
    case TRANSPORT_PLAY: host->setPaused(false); break;
    case TRANSPORT_PAUSE: host->setPaused(true); break;
    case TRANSPORT_RECORD:
        // Toggling record mode either way clears recordSnapshotTaken, so the next recording takes
        // a fresh snapshot.
        recordMode = !recordMode;
        recordSnapshotTaken = false;
        break;
    default: break;
    }

    const std::int32_t command = menu.hitTest(mouseX, mouseY);
    pickCommand(command);
    // Only a real menu item closes the menu; a separator or a miss leaves it open.
    if (command != -1)
        menu.open = false;

    // Both panels are tested, each with the other passed along, so a Shift mark in one clears the
    // other's mark.
    pickController(controllers1, controllers2);
    pickController(controllers2, controllers1);

    // The branches are tried in order. Shift on the ruler starts a loop; then come the
    // interpolation buttons of a selected interval, then a zoom range on the waveform, then the
    // keys in the key strip; anything higher deselects the interval.
    if (down(VK_SHIFT) && mouseY >= RULER_BOTTOM && mouseY < KEY_STRIP_BOTTOM) {
        // A loop region from a Shift + drag on the ruler.
        loopSelecting = true;
        loopDragStart = snapToGrid(mouseTime());
        setLoop(loopDragStart, loopDragStart);
    } else if (selectedInterval != -1 && selectedController && mouseY > CURVE_BOTTOM) {
        const std::int32_t button = interpolationBar.hitTest(mouseX, mouseY);
        if (button != -1) {
            // The snapshot comes before the change, so undo restores the old curve or ends.
            snapshot();
            setInterpolation(button);
            timeline.invalidate();
        }
    } else if (mouseY < WAVEFORM_TOP) {
        selectedInterval = -1;
        timeline.invalidate();
        rangeStart = rangeEnd = mouseTime();
        rangeSelecting = true;
        timeline.rangeFrom = rangeStart;
        timeline.rangeTo = rangeEnd;
        timeline.rangeVisible = true;
    } else if (mouseY < CURVE_BOTTOM) {
        const int key = timeline.keyUnderMouse(mouseX, mouseY);
        if (key != -1)
            selection.push_back(key);
        // A plain click on a handle starts a time drag, with one snapshot covering the whole drag;
        // with Ctrl the click only adds to the selection.
        if (!selection.empty() && !down(VK_CONTROL)) {
            snapshot();
            cursorVisible = false;
            dragMode = DRAG_TIME;
        }
    } else {
        selectedInterval = -1;
        timeline.invalidate();
    }

    // A click in the curve band selects the interval under the mouse, after whichever branch above
    // ran.
    if (mouseY > CURVE_BOTTOM && mouseY < TIMELINE_TOP && selectedController) {
        selectedInterval = selectedController->intervalAt(mouseTime());
        timeline.invalidate();
    }
}

void Sync_Editor::pickCommand(std::int32_t id)
{
    // Any other id, including -1 for a miss or a separator, does nothing.
    switch (id) {
    case MENU_SAVE: save(); break;
    case MENU_UNDO: undo(); break;
    case MENU_RESET: reset(); break;
    case MENU_HELP: helpVisible = !helpVisible; break;
    case MENU_RECOVER: recover(); break;
    default: break;
    }
}

void Sync_Editor::pickController(Sync_ListPanel& panel, Sync_ListPanel& other)
{
    const std::int32_t id = panel.hitTest(mouseX, mouseY);
    Sync_ControllerList* list = host->controllers();
    // Ids outside the current list are ignored.
    if (id == -1 || !list || id >= list->count())
        return;
    Sync_Controller* controller = list->at(id);
    // A plain pick makes this the edited controller. Shift toggles it as the reference, along with
    // its mark, and clears the other panel's mark. Either way the selection goes, because its
    // indices belong to the old controller.
    if (!down(VK_SHIFT)) {
        pickedId = id;
        selectedController = controller;
    } else {
        timeline.referenceController = timeline.referenceController == controller ? nullptr : controller;
        timeline.invalidate();
        panel.markedId = panel.markedId == id ? -1 : id;
        other.markedId = -1;
    }
    selection.clear();
}

void Sync_Editor::setInterpolation(std::int32_t buttonId)
{
    // This uses the same mapping that drawIntervalMarks reads: button 2 sets curve 3, and button 6
    // sets ends 3.
    if (selectedInterval < 0 || selectedInterval >= selectedController->segmentCount())
        return;
    Sync_Segment& segment = selectedController->segment(selectedInterval);
    if (buttonId <= 3)
        segment.curve = buttonId + 1;
    else
        segment.ends = buttonId - 3;
    refreshUnsaved();
}

void Sync_Editor::onLeftUp()
{
    // Releasing without Ctrl ends the selection of a one-key drag.
    if (!down(VK_CONTROL))
        selection.clear();
    if (selectedController && (mouseX < timeline.timeToX(selectedController->keyTime(selectedInterval)) - 0.01f ||
                               mouseX > timeline.timeToX(selectedController->nextKeyTime(selectedInterval)) + 0.01f)) {
        selectedInterval = -1;
        timeline.invalidate();
    }
    if (rangeSelecting) {
        // Releasing a waveform drag zooms the timeline to the dragged range.
        timeline.zoomToRange();
        cursorTime = mouseTime();
        rangeSelecting = false;
    }
    // Any loop drag or key drag ends with the button.
    loopSelecting = false;
    dragMode = DRAG_NONE;
}

void Sync_Editor::onRightDown()
{
    // Delete + right-click takes a snapshot, then deletes the key under the mouse.
    if (down(VK_DELETE)) {
        const int key = timeline.keyUnderMouse(mouseX, mouseY);
        snapshot();
        if (key != -1 && selectedController) {
            selectedController->deleteKey(key);
            // The selection follows its keys: the deleted one goes, later ones move down by one.
            std::vector<std::int32_t> kept;
            // Example: a selection of 1, 3 and 5 with key 3 deleted becomes 1 and 4.
            for (std::int32_t index : selection)
                if (index != key)
                    kept.push_back(index > key ? index - 1 : index);
            selection = kept;
            refreshUnsaved();
        }
        hoveredKey = -1;
        selectedInterval = -1;
        timeline.invalidate();
        return;
    }
    // Above the waveform, a right press starts a value drag and takes the hovered key when nothing
    // is selected; below it, the view zooms back out to the whole show.
    if (mouseY > WAVEFORM_TOP) {
        if (selection.empty() && hoveredKey != -1)
            selection.push_back(hoveredKey);
        if (!selection.empty() && selectedController) {
            snapshot();
            cursorVisible = false;
            dragStartY = mouseY;
            dragMode = DRAG_VALUE;
            // The drag is measured from the last selected key's value and from this mouse height.
            dragStartValue = selectedController->keyValue(selection.back());
        }
    } else {
        timeline.windowStart = 0;
        timeline.windowEnd = timeline.totalUnits;
        timeline.invalidate();
        timeline.rangeVisible = false;
    }
}

void Sync_Editor::onRightUp()
{
    // A one-key value drag drops its selection on release, so the next right-drag takes whichever
    // key is hovered; a selection built with Ctrl stays for more drags.
    if (dragMode == DRAG_VALUE && selection.size() == 1)
        selection.clear();
    dragMode = DRAG_NONE;
}

void Sync_Editor::onMiddleDown()
{
    selectedInterval = -1;
    timeline.invalidate();
    selection.clear();
    // Keys are added from the key strip up through the curve band; no key goes where a handle
    // already stands.
    const bool onKey = timeline.keyUnderMouse(mouseX, KEY_STRIP_MIDDLE) != -1;
    // The handle test is made at the key strip's middle whatever the mouse height, so no key is
    // added at a time that already shows a handle.
    if (!onKey && selectedController && mouseY > ADD_KEY_BOTTOM && mouseY < TIMELINE_TOP) {
        // On the curve as drawn; the interval it splits keeps its settings in both halves.
        const float t = snapToGrid(mouseTime());
        snapshot();
        // The curve is evaluated at the new time first, so the new key takes the value drawn there
        // and the curve does not jump.
        selectedController->evaluate(t);
        addKeySplitting(*selectedController, t, selectedController->value);
        refreshUnsaved();
        // The new key is hovered at once, so its read-out shows.
        hoveredKey = timeline.keyUnderMouse(mouseX, mouseY);
    }
    timeline.invalidate();
}

}  // namespace tavoFramework
