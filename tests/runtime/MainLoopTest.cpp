// The main loop in-process: a real demo window on the offscreen driver, test layers that log what
// the loop does to them, messages posted as the window system would post them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "gl/GL_TextureManager.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/MessageQueue.h"
#include "platform/OpenGL.h"
#include "platform/PlatformWindow.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"
#include "platform/audio/Sound.h"
#include "runtime/MusicTrack.h"
#include "sync/Sync_ControllerList.h"
#include "tests/runtime/DemoTestSupport.h"
#include "tests/sound/Mp3Fixture.h"
#include "tests/support/GLTestContext.h"

namespace tavoTest {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

class MainLoop : public DemoWindowTest {
protected:
    void SetUp() override
    {
        DemoWindowTest::SetUp();
        demo.setTextures(std::make_unique<GL_TextureManager>());
        testing::internal::CaptureStderr();  // the runtime's debugger lines
    }

    void TearDown() override
    {
        testing::internal::GetCapturedStderr();
        releaseKey(SDLK_RETURN);
        releaseKey(SDLK_F10);
        DemoWindowTest::TearDown();
    }

    TestLayer* add(const char* name) { return addTestLayer(demo, name, std::make_unique<TestLayer>(name, log)); }

    // Loads the registered layers and runs the loop to its end.
    void loadAndRun()
    {
        ASSERT_TRUE(demo.loadLayers(window.window));
        log.clear();
        demo.run(window.window);
    }

    // Ends the show from inside it, as Escape in the window would.
    void pressEscape() { platform::postMessage(window.window, WM_KEYDOWN, VK_ESCAPE, 0); }

    static void pushKey(Uint32 type, SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    static void releaseKey(SDL_Keycode key)
    {
        pushKey(SDL_KEYUP, key);
        platform::asyncKeyState(key == SDLK_RETURN ? VK_RETURN : VK_F10);  // takes the event and the press
    }

    // A stream of `seconds` of a 440 Hz tone, from a file in a fixture folder made here (`folder`;
    // the test removes it). None when the file cannot be made or opened.
    static sound::Stream* toneStream(double seconds, std::string& folder)
    {
        folder = makeFixtureFolder();
        const std::string file = folder + "/music.mp3";
        if (folder.empty() || !writeMp3(file, tone(440.0, seconds, 0.5)))
            return nullptr;
        return sound::openStream(file.c_str(), sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
    }

    std::string title() const { return SDL_GetWindowTitle(window.window->sdl); }

    // The debugger output so far; capturing goes on.
    static std::string debuggerOutput()
    {
        const std::string output = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        return output;
    }
};

TEST_F(MainLoop, SlotOrderMessagesEditorAndReleaseOnEscape)
{
    TestLayer* a = add("A");
    add("B");
    add("C");  // registered, loaded and released, never drawn or messaged
    ASSERT_TRUE(demo.schedule("A", 0));
    ASSERT_TRUE(demo.schedule("B", 64));
    ASSERT_TRUE(demo.schedule("A", 65));
    attachTestEditor(demo, log);
    int updates = 0;
    a->onUpdate = [&](const Demo_FrameTime&) {
        if (++updates == 4)  // the second frame, at order 65
            platform::postMessage(window.window, WM_TEST, 0, 0);
        if (updates == 8)
            pressEscape();
    };

    loadAndRun();

    const EventLog expected = {
        "editor init",
        "update A", "render A", "update B", "render B", "update A", "render A", "editor draw",
        "update A", "render A", "update B", "render B", "update A", "render A", "editor draw",
        // a pass that takes a message draws nothing: the editor first, then each occupied slot
        "editor message 1025", "message A 1025", "message B 1025", "message A 1025",
        "update A", "render A", "update B", "render B", "update A", "render A", "editor draw",
        "update A", "render A", "update B", "render B", "update A", "render A", "editor draw",
        // Escape posts WM_CLOSE, which posts the quit message
        "editor message 256", "message A 256", "message B 256", "message A 256",
        "editor message 16", "message A 16", "message B 16", "message A 16",
        "editor message 2", "message A 2", "message B 2", "message A 2",  // WM_DESTROY from closing
        "unload A", "delete A", "unload B", "delete B", "unload C", "delete C",
        "editor shutdown", "editor delete",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(demo.state(), DEMO_QUIT);
    EXPECT_TRUE(demo.layers().empty());
    EXPECT_TRUE(demo.scheduleEntries().empty());
    EXPECT_EQ(demo.textures(), nullptr) << "the texture manager is deleted";
    EXPECT_EQ(demo.window(), window.window) << "the window run drew to";
    const std::size_t events = log.size();
    demo.routeMessage(WM_TEST, 0, 0);
    EXPECT_EQ(log.size(), events) << "no message may reach a released layer, nor the released editor";
    EXPECT_FALSE(platform::isWindowAlive(window.window)) << "WM_CLOSE closed the window";
    const std::string debugger = debuggerOutput();
    EXPECT_NE(debugger.find("after gclrt start: 3\n3\n3\n3\n"), std::string::npos) << debugger;
}

TEST_F(MainLoop, PassWithAMessageNeitherDrawsNorTicks)
{
    TestLayer* layer = add("A");
    const auto frames = layer->frames;  // outlives the layer, which run deletes
    ASSERT_TRUE(demo.schedule("A", 0));
    std::vector<float> elapsedAtUpdates;
    std::vector<float> elapsedAtMessages;
    // The clock on a counter of milliseconds that moves by 1 in every update and by 20 in every
    // message the layer takes.
    std::int64_t now = 0;
    demo.clock() = Demo_Clock(Demo_Counter{[&now] { return now; }, [] { return std::int64_t{1000}; }});
    layer->onMessageHook = [&](UINT message) {
        if (message != WM_TEST)
            return;
        elapsedAtMessages.push_back(demo.clock().elapsed);
        now += 20;
    };
    layer->onUpdate = [&](const Demo_FrameTime&) {
        elapsedAtUpdates.push_back(demo.clock().elapsed);
        now += 1;
        if (frames->size() == 3)
            for (int i = 0; i < 5; ++i)
                platform::postMessage(window.window, WM_TEST, 0, 0);
        if (frames->size() == 5)
            platform::postQuitMessage(0);
    };

    loadAndRun();

    const EventLog expected = {
        "update A", "render A", "update A", "render A", "update A", "render A",
        "message A 1025", "message A 1025", "message A 1025", "message A 1025", "message A 1025",
        "update A", "render A", "update A", "render A",
        "unload A", "delete A",
    };
    EXPECT_EQ(log, expected);
    ASSERT_EQ(elapsedAtMessages.size(), 5u);
    ASSERT_EQ(elapsedAtUpdates.size(), 5u);
    for (float elapsed : elapsedAtMessages)
        EXPECT_EQ(elapsed, elapsedAtUpdates[2]) << "the clock stood while messages were taken";
    EXPECT_EQ(elapsedAtUpdates[2], 0.002f);
    EXPECT_EQ((*frames)[3].delta, 0.103f - 0.002f) << "the passes' time is part of the next tick";
    EXPECT_EQ(demo.state(), DEMO_QUIT);
}

TEST_F(MainLoop, MusicStartsAtTheFirstFreePass)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that takes sound in real time, as a sound card does
    ASSERT_TRUE(sound::init(sound::SAMPLE_RATE, 32, 0));
    sound::setBufferSize(2000);
    std::string folder;
    MusicTrack music;
    music.stream = toneStream(3.0, folder);
    ASSERT_NE(music.stream, nullptr);
    music.loaded = true;
    demo.setMusic(&music);

    TestLayer* layer = add("A");
    const auto frames = layer->frames;  // outlives the layer, which run deletes
    ASSERT_TRUE(demo.schedule("A", 0));
    std::vector<int> positions;
    bool stalled = false;
    layer->onUpdate = [&](const Demo_FrameTime& frame) {
        positions.push_back(sound::position(music.stream));
        if (frame.time > 0.2f && !stalled) {
            sound::stallOutput(60);  // the music falls behind, and must catch up with the clock
            stalled = true;
        }
        if (frame.time > 0.6f)
            pressEscape();
    };
    // Two slow messages wait when the loop starts; only the editor sees them, as no slot is taken yet.
    TestEditor* editor = attachTestEditor(demo, log);
    editor->onMessageHook = [](UINT message) {
        if (message == WM_TEST)
            platform::sleepMs(100);
    };
    for (int i = 0; i < 2; ++i)
        platform::postMessage(window.window, WM_TEST, 0, 0);

    loadAndRun();

    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(EventLog(log.begin(), log.begin() + 4),
              (EventLog{"editor init", "editor message 1025", "editor message 1025", "update A"}));
    ASSERT_GE(frames->size(), 2u);
    EXPECT_LT((*frames)[0].time, 0.05f) << "show time counts from the music's start, after the messages";
    EXPECT_LT(positions[0], 50);
    EXPECT_NE((*frames)[0].spectrum, nullptr) << "a loaded track gives every frame a spectrum";
    EXPECT_EQ(frames->back().spectrum, music.spectrum);
    EXPECT_GT(positions.back(), 300) << "the music plays";
    EXPECT_LT(std::abs(positions.back() - static_cast<int>(frames->back().time * 1000.0f)), 30)
        << "in step with the show clock, after a stall of the output";

    // The quit message stopped the stream: its position stands.
    const int stopped = sound::position(music.stream);
    platform::sleepMs(100);
    EXPECT_EQ(sound::position(music.stream), stopped);
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(MainLoop, LoopEndsAfterTheShowsLastMillisecond)
{
    TestLayer* layer = add("A");
    const auto frames = layer->frames;  // outlives the layer, which run deletes
    ASSERT_TRUE(demo.schedule("A", 0));
    // An editor's seek to just before the end, in the first frame.
    TestEditor* editor = attachTestEditor(demo, log);
    bool sought = false;
    editor->onDraw = [&] {
        if (!sought)
            demo.clock().accumulated = 2104.9f;
        sought = true;
    };

    loadAndRun();

    ASSERT_GE(frames->size(), 2u);
    EXPECT_LE(Demo_Clock::toMilliseconds(frames->back().time), 2105000u);
    EXPECT_GT(frames->back().time, 2104.9f);
    EXPECT_EQ(demo.state(), DEMO_PLAYING) << "the end of the show leaves the state to the caller";
    EXPECT_EQ(eventsStartingWith(log, "unload").size(), 1u);
}

// A rehearsal start: show time begins at the start time with the music sought there; an end time
// before the schedule's end ends the loop once show time passes it.
TEST_F(MainLoop, StartAndEndTimesMoveTheClockAndTheMusic)
{
    std::string folder;
    MusicTrack music;
    music.stream = toneStream(4.0, folder);
    ASSERT_NE(music.stream, nullptr);
    music.loaded = true;
    demo.setMusic(&music);

    TestLayer* layer = add("A");
    const auto frames = layer->frames;  // outlives the layer, which run deletes
    ASSERT_TRUE(demo.schedule("A", 0));
    std::vector<int> positions;
    layer->onUpdate = [&](const Demo_FrameTime&) { positions.push_back(sound::position(music.stream)); };
    demo.setStartTime(2.0f);
    demo.setEndTime(2300);

    loadAndRun();

    ASSERT_GE(frames->size(), 2u);
    EXPECT_GE(frames->front().time, 2.0f);
    EXPECT_LT(frames->front().time, 2.05f) << "show time begins at the start time";
    EXPECT_NEAR(positions.front(), 2000, 50) << "the music starts there too";
    EXPECT_LE(Demo_Clock::toMilliseconds((*frames)[frames->size() - 2].time), 2300u);
    EXPECT_GT(Demo_Clock::toMilliseconds(frames->back().time), 2300u)
        << "the loop ends with the first frame past the end time";
    EXPECT_EQ(eventsStartingWith(log, "unload").size(), 1u);
    std::system(("rm -rf '" + folder + "'").c_str());
}

// The editor program's end: the show holds at its end, paused with the music, and run goes on
// until the quit message. Play, or a seek past the end, meets the end again.
TEST_F(MainLoop, HoldAtEndPausesThereUntilTheQuitMessage)
{
    std::string folder;
    MusicTrack music;
    music.stream = toneStream(2.0, folder);
    ASSERT_NE(music.stream, nullptr);
    music.loaded = true;
    demo.setMusic(&music);

    TestLayer* layer = add("A");
    const auto frames = layer->frames;  // outlives the layer, which run deletes
    ASSERT_TRUE(demo.scheduleWindow("A", 0, 0, 300));
    demo.setHoldAtEnd(true);
    TestEditor* editor = attachTestEditor(demo, log);
    std::vector<std::uint32_t> heldTimes;
    int musicPlaying = 0;
    editor->onDraw = [&] {
        if (demo.state() != DEMO_PAUSED)
            return;
        heldTimes.push_back(demo.clock().showTimeMs());
        musicPlaying += sound::allPaused() ? 0 : 1;
        if (heldTimes.size() == 5)
            demo.setState(DEMO_PLAYING);  // the play button
        if (heldTimes.size() == 10)
            demo.clock().accumulated = 5.0f;  // a seek past the end
        if (heldTimes.size() == 15)
            platform::postQuitMessage(0);
    };

    loadAndRun();

    EXPECT_EQ(heldTimes.size(), 15u) << "run goes on past the end until the quit message";
    for (const std::uint32_t held : heldTimes) {
        EXPECT_LE(held, 300u);
        EXPECT_GE(held, 299u) << "show time holds at the end";
    }
    EXPECT_EQ(musicPlaying, 0) << "the music is paused while the show holds";
    ASSERT_FALSE(frames->empty());
    EXPECT_LE(Demo_Clock::toMilliseconds(frames->back().time), 300u) << "no layer is updated past the end";
    EXPECT_EQ(demo.state(), DEMO_QUIT);
    EXPECT_EQ(eventsStartingWith(log, "unload").size(), 1u);
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(MainLoop, BlackIdleFramesWhileNoEntryIsActive)
{
    // B over the first 100 ms, painting its frames white; then no entry until A's opens at 500 ms.
    TestLayer* before = add("B");
    const auto framesBefore = before->frames;
    ASSERT_TRUE(demo.scheduleWindow("B", 1, 0, 100));
    before->onRender = [] {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    TestLayer* layer = add("A");
    const auto frames = layer->frames;  // outlives the layer, which run deletes
    ASSERT_TRUE(demo.scheduleWindow("A", 0, 500, 2105000));
    Pixel shown{};
    layer->onRender = [&] {
        if (frames->size() == 1) {
            glReadBuffer(GL_FRONT);
            shown = readPixel(width / 2, height / 2);
            glReadBuffer(GL_BACK);
        }
        platform::postQuitMessage(0);
    };
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    platform::swapBuffers(window.window);

    loadAndRun();

    ASSERT_EQ(frames->size(), 1u);
    EXPECT_GE((*frames)[0].time, 0.5f) << "nothing is updated before the window opens";
    ASSERT_FALSE(framesBefore->empty());
    EXPECT_LE(Demo_Clock::toMilliseconds(framesBefore->back().time), 100u);
    EXPECT_EQ(shown, (Pixel{0, 0, 0, 0})) << "the frames between the windows were cleared to black and swapped";
}

TEST_F(MainLoop, EnterShowsTheLatencyInTheTitle)
{
    Sync_ControllerList controllers;
    for (const bool withControllers : {false, true}) {
        SCOPED_TRACE(withControllers ? "with a controller list" : "without a controller list");
        EventLog events;  // outlives the Demo, whose layer writes to it when deleted
        Demo fresh;
        platform::setWindowUserData(window.window, &fresh);
        fresh.setControllers(withControllers ? &controllers : nullptr);
        TestLayer* layer = addTestLayer(fresh, "A", std::make_unique<TestLayer>("A", events));
        const auto frames = layer->frames;
        ASSERT_TRUE(fresh.schedule("A", 0));
        layer->onUpdate = [&](const Demo_FrameTime& frame) {
            if (frame.time > 0.2f)
                platform::postQuitMessage(0);
        };
        SDL_SetWindowTitle(window.window->sdl, "test");
        pushKey(SDL_KEYDOWN, SDLK_RETURN);  // held through the show

        ASSERT_TRUE(fresh.loadLayers(window.window));
        fresh.run(window.window);
        releaseKey(SDLK_RETURN);

        if (!withControllers) {
            EXPECT_EQ(title(), "test");
            continue;
        }
        // Without music the position is 0: the latency is the show time of the last frame.
        const std::string shown = title();
        ASSERT_EQ(shown.rfind("latency: ", 0), 0u) << shown;
        EXPECT_EQ(shown.back(), '\n');
        EXPECT_NEAR(std::strtod(shown.c_str() + 9, nullptr), frames->back().time, 0.0011);
    }
    platform::setWindowUserData(window.window, &demo);
}

TEST_F(MainLoop, F10ShowsFramesPerSecondInTheTitle)
{
    TestLayer* layer = add("A");
    const auto frames = layer->frames;  // outlives the layer, which run deletes
    ASSERT_TRUE(demo.schedule("A", 0));
    layer->onUpdate = [&](const Demo_FrameTime& frame) {
        if (frame.time > 1.2f)
            platform::postQuitMessage(0);
    };
    pushKey(SDL_KEYDOWN, SDLK_F10);  // held through the show

    loadAndRun();

    // The counter as the overlay keeps it, over the deltas the frames had.
    std::uint32_t counted = 0, lastValue = 0;
    float countedTime = 0;
    for (const Demo_FrameTime& frame : *frames) {
        ++counted;
        countedTime += frame.delta;
        if (countedTime >= 0.5f) {
            lastValue = 2 * counted;
            countedTime = 0;
            counted = 0;
        }
    }
    ASSERT_GT(lastValue, 0u);
    EXPECT_EQ(title(), "FPS:  " + std::to_string(lastValue));
    const Demo_FrameTimeOverlay& overlay = demo.frameTimeOverlay();
    constexpr std::uint32_t historySize = Demo_FrameTimeOverlay::HISTORY_SIZE;
    EXPECT_EQ(overlay.historyIndex(), frames->size() % historySize);
    EXPECT_EQ(overlay.sample((overlay.historyIndex() + historySize - 1) % historySize), frames->back().delta);
}

// Files changed on disk while the show plays, with the resource folder watched: the change comes
// through the window's messages between frames; the sync file is read again (no editor attached)
// and the controllers take its values in the next frame, and the music reopens from the new file
// at the clock's position.
TEST_F(MainLoop, WatchedFilesChangedOnDiskReachTheShowThroughItsMessages)
{
    const std::string home = platform::workingDirectory();
    const std::string folder = makeFixtureFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(platform::setWorkingDirectory(folder.c_str()));
    ASSERT_TRUE(platform::makeDirectory("data"));
    const auto writeSync = [](const char* file, float value) {
        Sync_ControllerList keys;
        keys.findOrCreate("X")->addKey(0, value);
        return keys.saveFile(file);
    };
    ASSERT_TRUE(writeSync(SHOW_SYNC_FILE, 0.25f));
    ASSERT_TRUE(writeSync("data/next.dat", 0.75f));
    ASSERT_TRUE(writeMp3("data/music.mp3", tone(440.0, 4.0, 0.5)));
    ASSERT_TRUE(writeMp3("data/next.mp3", tone(880.0, 4.0, 0.5)));

    Sync_ControllerList controllers;
    ASSERT_TRUE(controllers.loadFile(SHOW_SYNC_FILE));
    demo.setControllers(&controllers);
    MusicTrack music;
    music.file = "data\\music.mp3";
    music.stream = sound::openStream(music.file.c_str(), sound::STREAM_STEREO | sound::STREAM_ACCURATE_SEEK);
    ASSERT_NE(music.stream, nullptr);
    music.loaded = true;
    sound::Stream* const first = music.stream;
    demo.setMusic(&music);
    demo.watchFolders({"data"});

    TestLayer* layer = add("A");
    ASSERT_TRUE(demo.schedule("A", 0));
    const Sync_Controller* x = controllers.findOrCreate("X");
    float replacedAt = -1, followedAt = -1, reopenedAt = -1;
    int positionAfter = -1;
    layer->onUpdate = [&](const Demo_FrameTime& frame) {
        if (replacedAt < 0 && frame.time >= 0.3f) {
            std::rename("data/next.dat", "data/demosynch.dat");
            std::rename("data/next.mp3", "data/music.mp3");
            replacedAt = frame.time;
        }
        if (followedAt < 0 && x->value == 0.75f)
            followedAt = frame.time;
        if (reopenedAt < 0 && music.stream != first) {
            reopenedAt = frame.time;
            positionAfter = sound::position(music.stream);
        }
    };
    demo.setEndTime(1200);
    loadAndRun();
    platform::setWorkingDirectory(home.c_str());
    std::system(("rm -rf '" + folder + "'").c_str());

    ASSERT_GE(replacedAt, 0.0f);
    ASSERT_GE(followedAt, 0.0f) << "the controllers never took the new sync file's value";
    EXPECT_LT(followedAt - replacedAt, 0.4f) << "quiet time 0.1 s, then the next frame";
    EXPECT_GE(followedAt - replacedAt, 0.09f) << "the change waits for its batch to be quiet";
    ASSERT_GE(reopenedAt, 0.0f) << "the music was not reopened";
    EXPECT_NEAR(positionAfter, reopenedAt * 1000, 60) << "the new stream plays from the clock's position";
    EXPECT_EQ(std::count(log.begin(), log.end(), "message A " + std::to_string(WM_FILESCHANGED)), 1)
        << "one message for the batch of both files";
}

}  // namespace
}  // namespace tavoTest
