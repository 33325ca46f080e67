// An editor over a small fake show, run in an empty temporary folder so that its snapshot folder and
// sync file are the test's. It needs no window and no GL: the editor is prepared (not initialised)
// and maps the mouse through a 1000 x 500 viewport. Messages are synthetic: positions are given in
// the editor's unit space. The drawing tests derive a fixture that initialises the editor on GL.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorHost.h"
#include "editor/Sync_Editor.h"
#include "platform/Files.h"
#include "platform/WindowMessages.h"
#include "sync/Sync_ControllerList.h"

namespace tavoTest {

using namespace tavoFramework;

// The show as the editor sees it, held in plain fields the tests set and read.
class FakeEditorHost : public EditorHost {
public:
    explicit FakeEditorHost(Sync_ControllerList* list) : list(list) {}

    Sync_ControllerList* controllers() override { return list; }
    float showTime() const override { return time; }
    void seek(float seconds) override { time = seconds; }
    void setPaused(bool pause) override { paused = pause; }
    bool isPaused() const override { return paused.value_or(false); }
    std::optional<float> musicLength() const override { return length; }
    std::optional<int> musicPosition() const override { return music; }
    void setTitle(const std::string& text) override { title = text; }
    std::vector<Layer> layers() const override { return layerList; }

    Sync_ControllerList* list;
    float time = 0;                // show time, seconds; a seek sets it
    std::optional<bool> paused;    // the latest transport command; none before one
    std::optional<int> music;      // the music's position, ms; none: no music track
    std::optional<float> length;   // the music's length, seconds; none: no music
    std::string title;             // the latest title shown
    std::vector<Layer> layerList;
};

class EditorLogicTest : public ::testing::Test {
protected:
    static constexpr int WIDTH = 1000;
    static constexpr int HEIGHT = 500;
    static constexpr std::uint32_t SECONDS = 100;  // the timeline: 100 s at 1000 units per second

    void SetUp() override
    {
        home = platform::workingDirectory();
        char pattern[] = "/tmp/tavo-editor-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_TRUE(platform::setWorkingDirectory(folder.c_str()));
        std::filesystem::create_directory("data");
    }

    void TearDown() override
    {
        editor.reset();
        platform::setWorkingDirectory(home.c_str());
        std::filesystem::remove_all(folder);
    }

    // Controller "A": keys at 10, 20 and 30 s (0.2, 0.8, 0.5); "B": keys at 15 and 25 s.
    void addControllers()
    {
        Sync_Controller* a = list.findOrCreate("A");
        a->addKey(10, 0.2f);
        a->addKey(20, 0.8f);
        a->addKey(30, 0.5f);
        Sync_Controller* b = list.findOrCreate("B");
        b->addKey(15, 0.1f);
        b->addKey(25, 0.9f);
    }

    // An editor over the list on a fresh fake host (`host`), ready for input; no texts unless a
    // font family is named. `windowTitle` as the editor takes it.
    void makeEditor(const char* fontFamily = "", const char* windowTitle = "")
    {
        auto fake = std::make_unique<FakeEditorHost>(&list);
        fake->layerList = layers;
        host = fake.get();
        makeEditorOn(std::move(fake), fontFamily, windowTitle);
    }

    // An editor over the list on `show`, ready for input.
    void makeEditorOn(std::unique_ptr<EditorHost> show, const char* fontFamily = "", const char* windowTitle = "")
    {
        editor.reset();
        editor = std::make_unique<Sync_Editor>(std::move(show), std::vector<std::uint32_t>(), SECONDS * 1000, 1000,
                                               windowTitle, fontFamily);
        start();
    }

    // Readies the editor: here without GL, through a 1000 x 500 viewport.
    virtual void start()
    {
        editor->viewport = {0, 0, WIDTH, HEIGHT};
        editor->prepare();
    }

    Sync_Controller* a() { return list.at(0); }
    Sync_Controller* b() { return list.at(1); }

    // Screen x of show time `t` in the whole-show window.
    static float xOf(float t) { return t / static_cast<float>(SECONDS); }

    void move(float mx, float my)
    {
        const int x = static_cast<int>(std::lround(mx * WIDTH));
        const int y = static_cast<int>(std::lround((1 - my) * HEIGHT));
        editor->onMessage(WM_MOUSEMOVE, 0, makePointParam(x, y));
    }
    void send(UINT message) { editor->onMessage(message, 0, 0); }
    void keyDown(int key) { editor->onMessage(WM_KEYDOWN, static_cast<WPARAM>(key), 0); }
    void keyUp(int key) { editor->onMessage(WM_KEYUP, static_cast<WPARAM>(key), 0); }
    void click(float mx, float my)
    {
        move(mx, my);
        send(WM_LBUTTONDOWN);
        send(WM_LBUTTONUP);
    }

    // Names in the snapshot folder.
    static std::vector<std::string> snapshotFiles()
    {
        std::vector<std::string> names;
        if (std::filesystem::is_directory("editor"))
            for (const auto& entry : std::filesystem::directory_iterator("editor"))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Key times to the millisecond (times picked by the mouse carry float rounding).
    static std::vector<float> times(const Sync_Controller* controller)
    {
        std::vector<float> result;
        for (const Sync_Key& key : controller->keys)
            result.push_back(static_cast<float>(std::round(key.time * 1000.0) / 1000.0));
        return result;
    }
    static std::vector<float> values(const Sync_Controller* controller)
    {
        std::vector<float> result;
        for (const Sync_Key& key : controller->keys)
            result.push_back(key.value);
        return result;
    }

    std::string home;
    std::string folder;
    Sync_ControllerList list;
    std::vector<EditorHost::Layer> layers;  // the layers the next fake host shows
    FakeEditorHost* host = nullptr;        // the editor's, when made by makeEditor
    std::unique_ptr<Sync_Editor> editor;
};

}  // namespace tavoTest
