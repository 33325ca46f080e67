// The controller editor: set-up, per-frame drawing, keyboard and mouse editing, and saving,
// snapshots and undo.
#include "editor/Sync_Editor.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "editor/EditorView.h"
#include "platform/OpenGL.h"
#include "platform/Platform.h"
#include "platform/Sound.h"
#include "platform/Trace.h"
#include "runtime/Demo.h"
#include "runtime/MusicTrack.h"
#include "sync/Sync_Controller.h"
#include "sync/Sync_ControllerList.h"

namespace tavoFramework {

std::uint32_t Sync_Editor::snapshotCounter = 0;

namespace {

constexpr int FIRST_PANEL_COUNT = 40;  // controllers listed in "CONTROLLERS"; the rest in "CONTROLLERS 2"
constexpr float TIMELINE_TOP = 0.4f;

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
    "Undo: Ctrl + Z, or WORKSPACE > undo.",
    "Save: WORKSPACE > save writes data/demosynch.dat; reset reloads it.",
    "A title starting with * means unsaved edits. Ending the editor with",
    "  them keeps them in a recovery file: WORKSPACE > recover loads it.",
    "F5 hides the editor, F6 shows it again.",
};

// ---- The runtime, as the editor uses it -----------------------------------------------------

Sync_ControllerList* controllersOf(Demo* demo)
{
    return demo->controllers();
}
Demo_Clock& clockOf(Demo* demo)
{
    return demo->clock();
}
MusicTrack* musicOf(Demo* demo)
{
    return demo->music();
}
void setStateOf(Demo* demo, DemoState state)
{
    demo->setState(state);
}
WindowHandle windowOf(Demo* demo)
{
    return demo->window();
}
const std::vector<Demo_LayerEntry>& layersOf(Demo* demo)
{
    return demo->layers();
}
const std::vector<Demo_ScheduleEntry>& scheduleOf(Demo* demo)
{
    return demo->scheduleEntries();
}

// Text in the font's face, or nothing without a font.
void print(const BitmapFont* font, float x, float y, float r, float g, float b, float a, const char* text)
{
    if (font)
        printText(font, x, y, r, g, b, a, "%s", text);
}

bool asyncDown(int virtualKey)
{
    return platform::asyncKeyState(virtualKey) != 0;
}

int clampInt(long value, int low, int high)
{
    return static_cast<int>(std::min<long>(std::max<long>(value, low), high));
}

}  // namespace

Sync_Editor::Sync_Editor(Demo* demo, std::vector<std::uint32_t> waveform, std::uint32_t totalUnits,
                         std::uint32_t unitsPerSecond, std::string windowTitle, std::string fontFamily)
    : demo(demo), windowTitle(std::move(windowTitle)), fontFamily(std::move(fontFamily))
{
    timeline.waveform = std::move(waveform);
    timeline.totalUnits = std::max<std::uint32_t>(totalUnits, 1);
    timeline.unitsPerSecond = std::max<std::uint32_t>(unitsPerSecond, 1);
    timeline.windowStart = 0;
    timeline.windowEnd = timeline.totalUnits;
}

Sync_Editor::~Sync_Editor()
{
    shutdown();
}

// ---- Set-up and tear-down -------------------------------------------------------------------

void Sync_Editor::init()
{
    for (std::size_t id = 0; id < std::size(interpolationButtons); ++id) {
        const ButtonPicture& button = interpolationButtons[id];
        interpolationBar.addButton(textures.getTexture(button.file, GL_REPEAT, GL_REPEAT), static_cast<std::int32_t>(id),
                                   button.offsetX, button.offsetY);
    }
    for (std::size_t id = 0; id < std::size(transportButtons); ++id) {
        const ButtonPicture& button = transportButtons[id];
        transportBar.addButton(textures.getTexture(button.file, GL_REPEAT, GL_REPEAT), static_cast<std::int32_t>(id),
                               button.offsetX, button.offsetY);
    }
    hoveredKey = -1;

    Sync_ControllerList* list = controllersOf(demo);
    const int count = list ? list->count() : 0;
    for (int i = 0; i < count; ++i)
        (i < FIRST_PANEL_COUNT ? controllers1 : controllers2).addItem(list->nameAt(i), i);

    const char* separator = "-------";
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
    const std::vector<Demo_LayerEntry>& layers = layersOf(demo);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        std::string label = layers[i].name;
        std::string orders;
        for (const Demo_ScheduleEntry& entry : scheduleOf(demo))
            if (entry.layer == layers[i].layer.get())
                orders += (orders.empty() ? "" : ", ") + std::to_string(entry.order);
        label += orders.empty() ? "  (not scheduled)" : "  @ " + orders;
        layerPanel.addItem(label, LAYER_ID_BASE + static_cast<std::int32_t>(i));
    }

    selectedController = count > 0 ? list->at(0) : nullptr;
    timeline.controller = selectedController;

    // Sizes that stay readable from 640 x 480 up to 1920 x 1080: a panel row is 1/50 of the height.
    if (!fontFamily.empty()) {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        textPixelSize = clampInt(std::lround(viewport[3] * 0.019), 10, 22);
        textFont = std::make_unique<BitmapFont>(fontFamily.c_str(), textPixelSize);
        clockFont = std::make_unique<BitmapFont>(fontFamily.c_str(), clampInt(std::lround(viewport[3] * 0.03), 14, 34));
    }
    timeline.labelFont = textFont.get();

    // Snapshots need their folder; a fresh checkout may lack it.
    if (!platform::makeDirectory(SNAPSHOT_FOLDER))
        Trace::write(WARNING, "editor", "The snapshot folder \"%s\" cannot be made; undo will change nothing",
                     SNAPSHOT_FOLDER);
    openFiles();

    timeline.rebuild();
}

void Sync_Editor::shutdown()
{
    if (tornDown)
        return;
    tornDown = true;
    keepUnsavedEdits();
    // A run leaves no snapshot behind: the saved sync file is what lasts.
    for (const auto* names : {&snapshots, &undoneSnapshots})
        for (const std::string& name : *names)
            platform::deleteFile(name.c_str());
    snapshots.clear();
    undoneSnapshots.clear();
    timeline.labelFont = nullptr;
    textFont.reset();
    clockFont.reset();
    selection.clear();
    timeline.selection.clear();
    timeline.waveform.clear();
    timeline.waveform.shrink_to_fit();
    files.close();
}

void Sync_Editor::openFiles()
{
    std::string notice;
    if (!files.open()) {
        Trace::write(WARNING, "editor", "%s: this editor is read-only, every save is refused",
                     files.readOnlyReason().c_str());
        notice = "READ-ONLY: " + files.readOnlyReason();
    }
    const std::vector<std::string> recoveries = files.recoveryFiles();
    if (!recoveries.empty()) {
        const std::string newest = platform::filePath(recoveries.back().c_str());
        Trace::write(WARNING, "editor", "%s holds unsaved edits of an earlier run; WORKSPACE > recover loads them",
                     newest.c_str());
        // Both notices on the one line of the read-out: the second one short, so that it fits.
        notice += notice.empty() ? newest + " holds unsaved edits: WORKSPACE > recover loads them"
                                 : "; unsaved edits wait: WORKSPACE > recover";
    }
    if (!notice.empty())
        setStatus("%s", notice.c_str());
}

void Sync_Editor::keepUnsavedEdits()
{
    Sync_ControllerList* list = controllersOf(demo);
    if (!unsaved || !list)
        return;
    const std::string name = files.writeRecovery(*list, platform::systemTimeUtc());
    if (name.empty()) {
        Trace::write(WARNING, "editor", "UNSAVED EDITS LOST: no recovery file could be written in \"%s\" nor in %s",
                     SNAPSHOT_FOLDER, platform::temporaryFolder().c_str());
        return;
    }
    std::string path = platform::filePath(name.c_str());
    if (path[0] != '/')
        path = platform::workingDirectory() + "/" + path;
    Trace::write(WARNING, "editor", "Unsaved edits were written to %s; WORKSPACE > recover in the editor loads them",
                 path.c_str());
    // The file recovered from holds nothing the new one lacks.
    if (!recoveredFile.empty())
        platform::deleteFile(recoveredFile.c_str());
}

// ---- Saving, snapshots and undo -------------------------------------------------------------

void Sync_Editor::snapshot()
{
    ++snapshotCounter;
    const std::string name = files.snapshotName(snapshotCounter, platform::systemTimeUtc());
    // A failed write is reported by the sync file (a WARNING naming it); the name is stacked all
    // the same, so each undo still steps back over one edit.
    Sync_ControllerList* list = controllersOf(demo);
    if (list && !list->saveFile(name.c_str()) && !snapshotFailed) {
        snapshotFailed = true;
        setStatus("NOT UNDOABLE: snapshots cannot be written in \"%s\"; undo will change nothing", SNAPSHOT_FOLDER);
    }
    snapshots.push_back(name);
}

void Sync_Editor::undo()
{
    if (snapshots.empty()) {
        setStatus("nothing to undo");
        return;
    }
    const std::string name = snapshots.back();
    Sync_ControllerList* list = controllersOf(demo);
    if (list && list->loadFile(name.c_str())) {
        setStatus("undone");
        setUnsaved(true);
    } else {
        setStatus("undo: %s is missing or damaged; nothing changed", name.c_str());
    }
    undoneSnapshots.push_back(name);
    snapshots.pop_back();
    timeline.rebuild();
}

void Sync_Editor::save()
{
    std::string refusal;
    if (!files.maySave(refusal)) {
        setStatus("NOT SAVED: %s", refusal.c_str());
        return;
    }
    Sync_ControllerList* list = controllersOf(demo);
    if (list && list->saveFile(SYNC_FILE)) {
        setStatus("saved %s", SYNC_FILE);
        setUnsaved(false);
        files.noteSyncFile();
        if (!recoveredFile.empty() && platform::deleteFile(recoveredFile.c_str()))
            recoveredFile.clear();
    } else {
        setStatus("NOT SAVED: %s cannot be written", SYNC_FILE);
    }
}

void Sync_Editor::reset()
{
    Sync_ControllerList* list = controllersOf(demo);
    if (list && list->loadFile(SYNC_FILE)) {
        setStatus("reset to %s", SYNC_FILE);
        setUnsaved(false);
        files.noteSyncFile();
    } else {
        setStatus("reset: %s is missing or damaged; nothing changed", SYNC_FILE);
    }
    timeline.rebuild();
}

void Sync_Editor::recover()
{
    const std::vector<std::string> recoveries = files.recoveryFiles();
    if (recoveries.empty()) {
        setStatus("no recovery file in \"%s\"", SNAPSHOT_FOLDER);
        return;
    }
    const std::string& name = recoveries.back();
    snapshot();
    Sync_ControllerList* list = controllersOf(demo);
    if (list && list->loadFile(name.c_str())) {
        recoveredFile = name;
        setStatus("recovered %s: save keeps it, undo goes back", platform::filePath(name.c_str()).c_str());
        setUnsaved(true);
    } else {
        setStatus("recover: %s is damaged; nothing changed", platform::filePath(name.c_str()).c_str());
    }
    timeline.rebuild();
}

void Sync_Editor::setStatus(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    status = text;
}

void Sync_Editor::setUnsaved(bool edited)
{
    if (edited == unsaved)
        return;
    unsaved = edited;
    const WindowHandle window = windowOf(demo);
    if (!windowTitle.empty() && window)
        platform::setWindowTitle(window, ((unsaved ? "*" : "") + windowTitle).c_str());
}

// ---- Drawing --------------------------------------------------------------------------------

void Sync_Editor::draw()
{
    const Demo_Clock& clock = clockOf(demo);
    timeline.controller = selectedController;
    timeline.rebuildIfChanged();
    timeline.selection = selection;
    timeline.selectedInterval = selectedInterval;
    timeline.currentTime = clock.offset + clock.accumulated;

    if (asyncDown(VK_F5))
        hidden = true;
    if (asyncDown(VK_F6))
        hidden = false;
    else if (hidden)
        return;

    recordKeys();

    glClear(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, 0);
    pushUnitView();
    drawTexts();
    popUnitView();
    timeline.draw();

    pushUnitView();
    if (helpVisible)
        drawHelp();
    menu.drawPanel(textFont.get(), "WORKSPACE", -1, 0.025f, 0.95f, 0.1f);
    layerPanel.drawPanel(textFont.get(), "LAYERS", pickedId, 0.15f, 0.95f, 0.15f);
    controllers1.drawPanel(textFont.get(), "CONTROLLERS", pickedId, 0.325f, 0.95f, 0.2f);
    controllers2.drawPanel(textFont.get(), "CONTROLLERS 2", pickedId, 0.55f, 0.95f, 0.2f);
    transportBar.drawBar(0.9f, 0.87f);
    popUnitView();
    glDepthMask(GL_TRUE);
}

void Sync_Editor::drawTexts()
{
    const BitmapFont* font = textFont.get();
    char text[512];
    const float grey = 0.6f;
    if (hoveredKey != -1 && selectedController) {
        const float x = timeline.timeToX(selectedController->keyTime(hoveredKey)) - 0.025f;
        std::snprintf(text, sizeof text, "time: %.03fs", static_cast<double>(selectedController->keyTime(hoveredKey)));
        print(font, x, 0.43f, grey, grey, grey, 1, text);
        std::snprintf(text, sizeof text, "value: %.03fs", static_cast<double>(selectedController->keyValue(hoveredKey)));
        print(font, x, 0.41f, grey, grey, grey, 1, text);
    }
    if (selectedInterval != -1 && selectedController) {
        const float from = selectedController->keyTime(selectedInterval);
        const float to = selectedController->keyTime(selectedInterval + 1);
        const float x = timeline.timeToX(from);
        interpolationBar.drawBar(x, TIMELINE_TOP);
        std::snprintf(text, sizeof text, "length: %.03fs", static_cast<double>(to - from));
        print(font, x, 0.71f, grey, grey, grey, 1, text);
        std::snprintf(text, sizeof text, "from: %.03fs - to: %0.3fs", static_cast<double>(from), static_cast<double>(to));
        print(font, x, 0.69f, grey, grey, grey, 1, text);
    }
    if (cursorVisible) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBegin(GL_LINES);
        glColor4f(0.2f, 0.1f, 0.7f, 0.9f);
        glVertex2f(mouseX, TIMELINE_TOP);
        glColor4f(0.2f, 0.1f, 0.7f, 0.5f);
        glVertex2f(mouseX, 0);
        glEnd();
        glDisable(GL_BLEND);
        std::snprintf(text, sizeof text, "%.4fs", static_cast<double>(cursorTime));
        print(font, mouseX - 0.008f, 0.24f, 1, 1, 1, 1, text);
    }
    if (rangeSelecting) {
        std::snprintf(text, sizeof text, "%.4fs", static_cast<double>(rangeStart));
        print(font, timeline.timeToX(rangeStart) - 0.008f, 0.24f, 0.5f, 0.5f, 1, 1, text);
    }

    const Demo_Clock& clock = clockOf(demo);
    print(font, 0.9f, 0.98f, 1, 1, 1, 1, "runtime");
    std::snprintf(text, sizeof text, "%0.3fs", static_cast<double>(clock.offset + clock.accumulated));
    print(clockFont.get(), 0.9f, 0.95f, 1, 1, 1, 1, text);
    print(font, 0.9f, 0.8f, 1, 1, 1, 1, debugText);
    // The outcome of the latest command, kept until the next one; moved left so that it fits.
    if (!status.empty() && font) {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const float width = static_cast<float>(status.size()) * 0.6f * static_cast<float>(textPixelSize) /
                            static_cast<float>(std::max(viewport[2], 1));
        const bool failed = status.compare(0, 3, "NOT") == 0 || status.find("nothing changed") != std::string::npos;
        print(font, std::min(0.9f, 0.995f - width), 0.775f, 1, failed ? 0.3f : 1, failed ? 0.3f : 1, 1, status.c_str());
    }
    if (recordMode)
        print(font, 0.43f, 0.985f, 1, 0, 0, 1, ">>>RECORD MODE<<<");
}

void Sync_Editor::drawHelp()
{
    // Left of the read-outs at the right; the panels, drawn later, open over it.
    const float top = 0.88f;
    const float row = 0.025f;
    const float bottom = top - row * static_cast<float>(std::size(helpLines)) - 0.015f;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, 0.8f);
    glBegin(GL_QUADS);
    glVertex2f(0.02f, bottom);
    glVertex2f(0.78f, bottom);
    glVertex2f(0.78f, top + 0.03f);
    glVertex2f(0.02f, top + 0.03f);
    glEnd();
    glDisable(GL_BLEND);
    for (std::size_t i = 0; i < std::size(helpLines); ++i)
        print(textFont.get(), 0.035f, top - row * static_cast<float>(i), 1, 1, i == 0 ? 0.5f : 1, 1, helpLines[i]);
}

// ---- Record mode ----------------------------------------------------------------------------

void Sync_Editor::recordKeys()
{
    if (!recordMode)
        return;
    if (!spaceLatch && asyncDown(VK_SPACE)) {
        spaceLatch = true;
        MusicTrack* music = musicOf(demo);
        if (music && selectedController) {
            const int ms = sound::position(music->stream);
            selectedController->addKey(static_cast<float>(static_cast<double>(ms) / 1000.0), 0);
            setUnsaved(true);
        }
    }
    if (!asyncDown(VK_SPACE))
        spaceLatch = false;
}

// ---- Messages -------------------------------------------------------------------------------

void Sync_Editor::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wParam < 256)
            keyDown[wParam] = true;
        if (down(VK_CONTROL) && down('Z'))
            undo();
        return;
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

void Sync_Editor::onMouseMove(LPARAM lParam)
{
    cursorVisible = false;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    mouseX = static_cast<float>(pointParamX(lParam)) / static_cast<float>(std::max(viewport[2], 1));
    mouseY = 1.0f - static_cast<float>(pointParamY(lParam) - viewport[1]) / static_cast<float>(std::max(viewport[3], 1));
    std::snprintf(debugText, sizeof debugText, "%.2f %.2f - %d", static_cast<double>(mouseX), static_cast<double>(mouseY),
                  static_cast<int>(pickedId));
    hoveredKey = timeline.keyUnderMouse(mouseX, mouseY);

    if (selection.size() == 1 && selectedController && dragMode == DRAG_TIME) {
        float target = timeline.xToTime(mouseX);
        if (down(VK_SHIFT)) {
            const float snapped = timeline.snapTime(mouseX);
            if (snapped >= 0)
                target = snapped;
        }
        const float before = selectedController->keyTime(selection[0]);
        selectedController->moveKey(selection[0], target);
        if (selectedController->keyTime(selection[0]) != before)
            setUnsaved(true);
        hoveredKey = -1;
        timeline.rebuild();
    } else if (!selection.empty() && selectedController && dragMode == DRAG_VALUE) {
        for (std::int32_t key : selection) {
            const float before = selectedController->keyValue(key);
            selectedController->setKeyValue(key, (mouseY - dragStartY) * 10 + dragStartValue);
            if (selectedController->keyValue(key) != before)
                setUnsaved(true);
        }
        hoveredKey = -1;
        timeline.rebuild();
    }

    if (mouseY < TIMELINE_TOP && dragMode == DRAG_NONE) {
        cursorVisible = true;
        cursorTime = timeline.xToTime(mouseX);
    }
    if (rangeSelecting) {
        rangeEnd = timeline.xToTime(mouseX);
        timeline.rangeFrom = rangeStart;
        timeline.rangeTo = rangeEnd;
        timeline.rangeVisible = true;
    }
    controllers1.hover(mouseX, mouseY);
    controllers2.hover(mouseX, mouseY);
    menu.hover(mouseX, mouseY);
    layerPanel.hover(mouseX, mouseY);
}

void Sync_Editor::seek(float seconds)
{
    clockOf(demo).accumulated = seconds;
    MusicTrack* music = musicOf(demo);
    if (music && music->stream)
        sound::setPosition(music->stream, static_cast<int>(seconds * 1000));
}

void Sync_Editor::onLeftDown()
{
    if (!down(VK_CONTROL))
        selection.clear();
    if (down(VK_TAB)) {
        seek(timeline.xToTime(mouseX));
        return;
    }

    MusicTrack* music = musicOf(demo);
    switch (transportBar.hitTest(mouseX, mouseY)) {
    case TRANSPORT_PLAY:
        if (music && music->stream)
            sound::setAllPaused(false);
        setStateOf(demo, DEMO_PLAYING);
        break;
    case TRANSPORT_PAUSE:
        if (music && music->stream)
            sound::setAllPaused(true);
        setStateOf(demo, DEMO_PAUSED);
        break;
    case TRANSPORT_RECORD:
        if (recordMode)
            snapshot();
        recordMode = !recordMode;
        break;
    default: break;
    }

    const std::int32_t command = menu.hitTest(mouseX, mouseY);
    pickCommand(command);
    if (command != -1)
        menu.open = false;

    pickController(controllers1, controllers2);
    pickController(controllers2, controllers1);

    if (selectedInterval != -1 && selectedController && mouseY > 0.25f) {
        const std::int32_t button = interpolationBar.hitTest(mouseX, mouseY);
        if (button != -1) {
            snapshot();
            setInterpolation(button);
            timeline.rebuild();
        }
    } else if (mouseY < 0.18f) {
        selectedInterval = -1;
        timeline.rebuild();
        rangeStart = rangeEnd = timeline.xToTime(mouseX);
        rangeSelecting = true;
        timeline.rangeFrom = rangeStart;
        timeline.rangeTo = rangeEnd;
        timeline.rangeVisible = true;
    } else if (mouseY < 0.25f) {
        const int key = timeline.keyUnderMouse(mouseX, mouseY);
        if (key != -1)
            selection.push_back(key);
        if (!selection.empty() && !down(VK_CONTROL)) {
            snapshot();
            cursorVisible = false;
            dragMode = DRAG_TIME;
        }
    } else {
        selectedInterval = -1;
        timeline.rebuild();
    }

    if (mouseY > 0.25f && mouseY < TIMELINE_TOP && selectedController) {
        selectedInterval = selectedController->intervalAt(timeline.xToTime(mouseX));
        timeline.rebuild();
    }
}

void Sync_Editor::pickCommand(std::int32_t id)
{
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
    Sync_ControllerList* list = controllersOf(demo);
    if (id == -1 || !list || id >= list->count())
        return;
    Sync_Controller* controller = list->at(id);
    if (!down(VK_SHIFT)) {
        pickedId = id;
        selectedController = controller;
    } else {
        timeline.referenceController = timeline.referenceController == controller ? nullptr : controller;
        timeline.rebuild();
        panel.markedId = panel.markedId == id ? -1 : id;
        other.markedId = -1;
    }
    selection.clear();
}

void Sync_Editor::setInterpolation(std::int32_t buttonId)
{
    if (selectedInterval < 0 || selectedInterval >= selectedController->segmentCount())
        return;
    Sync_Segment& segment = selectedController->segment(selectedInterval);
    if (buttonId <= 3)
        segment.curve = buttonId + 1;
    else
        segment.ends = buttonId - 3;
    setUnsaved(true);
}

void Sync_Editor::onLeftUp()
{
    if (!down(VK_CONTROL))
        selection.clear();
    if (selectedController && (mouseX < timeline.timeToX(selectedController->keyTime(selectedInterval)) - 0.01f ||
                               mouseX > timeline.timeToX(selectedController->nextKeyTime(selectedInterval)) + 0.01f)) {
        selectedInterval = -1;
        timeline.rebuild();
    }
    if (rangeSelecting) {
        timeline.zoomToRange();
        cursorTime = timeline.xToTime(mouseX);
        rangeSelecting = false;
    }
    dragMode = DRAG_NONE;
}

void Sync_Editor::onRightDown()
{
    if (down(VK_DELETE)) {
        const int key = timeline.keyUnderMouse(mouseX, mouseY);
        snapshot();
        if (key != -1 && selectedController) {
            selectedController->deleteKey(key);
            setUnsaved(true);
        }
        hoveredKey = -1;
        selectedInterval = -1;
        timeline.rebuild();
        return;
    }
    if (mouseY > 0.18f) {
        if (selection.empty() && hoveredKey != -1)
            selection.push_back(hoveredKey);
        if (!selection.empty() && selectedController) {
            snapshot();
            cursorVisible = false;
            dragStartY = mouseY;
            dragMode = DRAG_VALUE;
            dragStartValue = selectedController->keyValue(selection.back());
        }
    } else {
        timeline.windowStart = 0;
        timeline.windowEnd = timeline.totalUnits;
        timeline.rebuild();
        timeline.rangeVisible = false;
    }
}

void Sync_Editor::onRightUp()
{
    if (dragMode == DRAG_VALUE && selection.size() == 1)
        selection.clear();
    dragMode = DRAG_NONE;
}

void Sync_Editor::onMiddleDown()
{
    selectedInterval = -1;
    timeline.rebuild();
    selection.clear();
    // Keys are added from the key strip up through the curve band; no key goes where a handle
    // already stands.
    const bool onKey = timeline.keyUnderMouse(mouseX, 0.23f) != -1;
    if (!onKey && selectedController && mouseY > 0.2f && mouseY < TIMELINE_TOP) {
        snapshot();
        const float t = timeline.xToTime(mouseX);
        selectedController->evaluate(t);
        selectedController->addKey(t, selectedController->value);
        setUnsaved(true);
        hoveredKey = timeline.keyUnderMouse(mouseX, mouseY);
    }
    timeline.rebuild();
}

}  // namespace tavoFramework
