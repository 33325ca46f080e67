// An editor on a real GL context (1000 x 500, the viewport read back by the editor) over a
// runtime of its own, run in an empty temporary folder so that its snapshot folder and sync file
// are the test's. Messages are synthetic: positions are given in the editor's unit space.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/Sync_Editor.h"
#include "platform/Files.h"
#include "platform/WindowMessages.h"
#include "runtime/Demo.h"
#include "runtime/MusicTrack.h"
#include "sync/Sync_ControllerList.h"
#include "tests/support/GLTestContext.h"

namespace tavoTest {

using namespace tavoFramework;

class EditorTest : public ::testing::Test {
protected:
    static constexpr int WIDTH = 1000;
    static constexpr int HEIGHT = 500;
    static constexpr std::uint32_t SECONDS = 100;  // the timeline: 100 s at 1000 units per second

    void SetUp() override
    {
        ASSERT_TRUE(context.valid());
        home = platform::workingDirectory();
        char pattern[] = "/tmp/tavo-editor-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_TRUE(platform::setWorkingDirectory(folder.c_str()));
        std::filesystem::create_directory("data");
        demo.setControllers(&list);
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

    // An editor over the list, initialised; no texts unless a font family is named.
    void makeEditor(const char* fontFamily = "")
    {
        editor = std::make_unique<Sync_Editor>(&demo, std::vector<std::uint32_t>(), SECONDS * 1000, 1000, "", fontFamily);
        editor->init();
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

    GLTestContext context{WIDTH, HEIGHT};
    std::string home;
    std::string folder;
    Sync_ControllerList list;
    Demo demo;
    std::unique_ptr<Sync_Editor> editor;
};

}  // namespace tavoTest
