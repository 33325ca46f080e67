// The launcher: what each action makes of the result (no drawing), and the real launcher window
// on the offscreen driver ended by Escape and by the close box.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>  // mkfifo

#include "platform/MessageQueue.h"
#include "platform/fonts/FontFace.h"
#include "platform/launcher/Launcher.h"
#include "platform/LauncherState.h"
#include "platform/PlatformWindow.h"

namespace {

using namespace tavoFramework;
using Action = LauncherState::Action;

// The order of this list matters because LauncherState::selection indexes it: the default
// selection 4 is 1680x1050 and index 3 is 1280x720, as the later cases expect.
TEST(LauncherState, ResolutionList)
{
    const struct {
        const char* text;
        int width, height;
    } expected[] = {
        {"640x480 (4:3)", 640, 480},       {"800x600 (4:3)", 800, 600},       {"1280x1024 (5:4)", 1280, 1024},
        {"1280x720 (16:9)", 1280, 720},    {"1680x1050 (16:10)", 1680, 1050}, {"1920x1080 (16:9)", 1920, 1080},
        {"1920x1200 (16:10)", 1920, 1200},
    };
    // The assertion stops the test before the loop, which uses the literal 7, could read past a
    // shorter list.
    ASSERT_EQ(LauncherState::resolutionCount, 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(LauncherState::resolutions[i].text, expected[i].text);
        EXPECT_EQ(LauncherState::resolutions[i].width, expected[i].width);
        EXPECT_EQ(LauncherState::resolutions[i].height, expected[i].height);
    }
}

// Only Launch with a valid selection clears cancelled, and a later Close keeps the launched
// result; Exit, Escape or Close alone leave it cancelled with size 0x0, and so does Launch with
// selection -1 or 7, one past the last index.
TEST(LauncherState, ResultOfEachAction)
{
    const struct {
        const char* name;
        bool fullscreen;  // the check box at the time of the actions
        int selection;
        std::vector<Action> actions;
        LauncherResult result;
    } cases[] = {
        {"launch untouched", true, 4, {Action::Launch, Action::Close}, {false, 1680, 1050, true}},
        {"unticked, 1280x720, launch", false, 3, {Action::Launch, Action::Close}, {false, 1280, 720, false}},
        {"640x480 windowed", false, 0, {Action::Launch}, {false, 640, 480, false}},
        {"last entry", true, 6, {Action::Launch}, {false, 1920, 1200, true}},
        {"exit", true, 4, {Action::Exit, Action::Close}, {true, 0, 0, false}},
        {"escape", true, 4, {Action::Escape}, {true, 0, 0, false}},
        {"close box", false, 2, {Action::Close}, {true, 0, 0, false}},
        {"launch with nothing selected", true, -1, {Action::Launch}, {true, 0, 0, true}},
        {"launch with an index past the list", false, 7, {Action::Launch}, {true, 0, 0, false}},
    };
    // A fresh LauncherState per case keeps one case's result from carrying over; its defaults are
    // checked before the case overrides them.
    for (const auto& c : cases) {
        LauncherState state;
        EXPECT_TRUE(state.fullscreen) << "ticked at first";
        EXPECT_EQ(state.selection, 4) << "1680x1050 (16:10) at first";
        EXPECT_TRUE(state.result().cancelled) << "cancelled until launched";
        state.fullscreen = c.fullscreen;
        state.selection = c.selection;
        for (Action action : c.actions)
            state.apply(action);
        EXPECT_EQ(state.result().cancelled, c.result.cancelled) << c.name;
        EXPECT_EQ(state.result().width, c.result.width) << c.name;
        EXPECT_EQ(state.result().height, c.result.height) << c.name;
        EXPECT_EQ(state.result().fullscreen, c.result.fullscreen) << c.name;
    }
}

// recall is all or nothing: it returns true only when both lines are valid, and otherwise leaves
// selection and fullscreen at their defaults even when the resolution line alone was good, as in
// the no full-screen line case.
TEST(LauncherState, RecallsTheLastChoiceAndIgnoresADamagedMemory)
{
    const struct {
        const char* name;
        const char* text;
        bool recalled;
        int selection;  // after the recall, from the defaults (4, ticked)
        bool fullscreen;
    } cases[] = {
        {"as written", "# comment\nresolution 1280x720\nfullscreen 0\n", true, 3, false},
        {"in the other order, no last line end", "fullscreen 1\nresolution 640x480", true, 0, true},
        {"empty", "", false, 4, true},
        {"a size not in the list", "resolution 1024x768\nfullscreen 0\n", false, 4, true},
        {"no full-screen line", "resolution 640x480\n", false, 4, true},
        {"a full-screen flag of 2", "resolution 640x480\nfullscreen 2\n", false, 4, true},
        {"an unknown line", "resolution 640x480\nfullscreen 0\nvolume 3\n", false, 4, true},
        {"trailing words", "resolution 640x480 wide\nfullscreen 0\n", false, 4, true},
        {"binary garbage", "\x89PNG\r\n\x1a\n", false, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherState state;
        EXPECT_EQ(state.recall(c.text), c.recalled);
        EXPECT_EQ(state.selection, c.selection);
        EXPECT_EQ(state.fullscreen, c.fullscreen);
    }
    // What a launch writes is recalled as the same choice.
    for (int i = 0; i < LauncherState::resolutionCount; ++i)
        for (bool fullscreen : {false, true}) {
            // A round trip for all 14 combinations of the 7 sizes and the check box: the text
            // memory writes for a launched result, recalled and launched again, gives back the
            // same width, height and fullscreen.
            const LauncherResult launched{false, LauncherState::resolutions[i].width, LauncherState::resolutions[i].height, fullscreen};
            LauncherState state;
            ASSERT_TRUE(state.recall(LauncherState::memory(launched)));
            state.apply(Action::Launch);
            EXPECT_EQ(state.result().width, launched.width);
            EXPECT_EQ(state.result().height, launched.height);
            EXPECT_EQ(state.result().fullscreen, fullscreen);
        }
}

// XDG_CONFIG_HOME is used only when it is an absolute path; unset, empty or relative falls back to
// HOME/.config, and with no usable HOME the expected file name is empty.
TEST(LauncherState, MemoryFileFollowsTheConfigurationFolder)
{
    const struct {
        const char* xdgConfigHome;
        const char* home;
        const char* file;
    } cases[] = {
        {"/tmp/config", "/home/user", "/tmp/config/tavoFramework/launcher.conf"},
        {nullptr, "/home/user", "/home/user/.config/tavoFramework/launcher.conf"},
        {"", "/home/user", "/home/user/.config/tavoFramework/launcher.conf"},
        {"relative/config", "/home/user", "/home/user/.config/tavoFramework/launcher.conf"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    // Null pointers are printed as (unset) because streaming a null char pointer into an ostream
    // is undefined.
    for (const auto& c : cases)
        EXPECT_EQ(LauncherState::memoryFile(c.xdgConfigHome, c.home), c.file)
            << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
}

// Once the launcher window is shown, the watch pushes the events of the case for it.
std::vector<SDL_Event> eventsWhenShown;
// Zero means the launcher window has not been seen yet in this case; each case resets it before
// showing the launcher.
Uint32 launcherWindowId = 0;

int pushWhenShown(void*, SDL_Event* event)
{
    // Only the first SHOWN event of a case triggers the pushes, so the events go out once per case
    // even if another window is shown later.
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SHOWN && !launcherWindowId) {
        launcherWindowId = event->window.windowID;
        // Each event is taken by value, so setting its window ID leaves the case's list in
        // eventsWhenShown unchanged.
        for (SDL_Event pushed : eventsWhenShown) {
            pushed.window.windowID = launcherWindowId;  // windowID sits at the same place in every event
            SDL_PushEvent(&pushed);
        }
    }
    return 1;
}

TEST(Launcher, EscapeAndCloseBoxEndItCancelled)
{
    // Escape is sent as a press followed by a release, while the close box is a single window
    // event; the watch fills in the window ID on each.
    SDL_Event escapeDown{};
    escapeDown.type = SDL_KEYDOWN;
    escapeDown.key.keysym.sym = SDLK_ESCAPE;
    SDL_Event escapeUp = escapeDown;
    escapeUp.type = SDL_KEYUP;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;

    const struct {
        const char* name;
        std::vector<SDL_Event> events;
    } cases[] = {{"Escape", {escapeDown, escapeUp}}, {"close box", {close}}};
    ASSERT_TRUE(platform::startVideo());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eventsWhenShown = c.events;
        launcherWindowId = 0;
        // The watch is added just for this call and removed right after it, so events of other
        // tests never trigger pushes.
        SDL_AddEventWatch(pushWhenShown, nullptr);
        const LauncherResult result = Launcher::show();
        SDL_DelEventWatch(pushWhenShown, nullptr);

        // Without a recorded ID the watch never fired, and the checks that follow would say
        // nothing about the launcher window.
        ASSERT_NE(launcherWindowId, 0u) << "the launcher window was shown";
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(result.width, 0);
        EXPECT_EQ(result.height, 0);
        EXPECT_FALSE(result.fullscreen);
        EXPECT_EQ(SDL_GetWindowFromID(launcherWindowId), nullptr) << "its SDL window is released";
        EXPECT_EQ(ImGui::GetCurrentContext(), nullptr) << "its GUI is shut down";
        EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr) << "its GL context is released";
        // Draining the queue also leaves it empty for the next case.
        platform::Message message;
        while (platform::peekMessage(message))
            EXPECT_NE(message.message, WM_QUIT) << "the launcher consumed its quit message";
    }
}

// $XDG_CONFIG_HOME set to an empty folder of the test's own for the fixture's life; the variable
// as it was and no folder afterwards.
struct ConfigHome {
    // mkdtemp replaces the X characters in place and returns null on failure; folder then stays
    // empty and the variable is set to an empty value, which is why the tests check folder before
    // using it.
    ConfigHome()
    {
        char folderTemplate[] = "/tmp/tavo-launcher-XXXXXX";
        if (mkdtemp(folderTemplate))
            folder = folderTemplate;
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // getenv returned; the optional tells unset apart from set to empty, so the destructor can
        // restore either.
        if (const char* value = std::getenv("XDG_CONFIG_HOME"))
            previous = value;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~ConfigHome()
    {
        if (previous)
            setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        // remove_all also takes the tavoFramework folder and memory file the launcher wrote inside
        // it.
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::optional<std::string> previous;
};

// Enter launches with the controls as they are, and the choice is remembered in
// $XDG_CONFIG_HOME: the next launcher starts from it.
TEST(Launcher, EnterLaunchesAndTheChoiceIsRemembered)
{
    const ConfigHome home;
    ASSERT_FALSE(home.folder.empty());
    const std::filesystem::path& folder = home.folder;
    const std::filesystem::path memory = folder / "tavoFramework" / "launcher.conf";

    SDL_Event enterDown{};
    enterDown.type = SDL_KEYDOWN;
    enterDown.key.keysym.sym = SDLK_RETURN;
    SDL_Event enterUp = enterDown;
    enterUp.type = SDL_KEYUP;
    ASSERT_TRUE(platform::startVideo());

    const struct {
        const char* name;
        const char* memoryBefore;  // null: no file
        LauncherResult result;
    } cases[] = {
        {"no memory: the defaults", nullptr, {false, 1680, 1050, true}},
        {"remembered 640x480 windowed", "resolution 640x480\nfullscreen 0\n", {false, 640, 480, false}},
        {"a damaged memory: the defaults", "resolution 640x480\nfullscreen maybe\n", {false, 1680, 1050, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no memory folder, since every launch writes one, as the check
        // below shows, and the next case would otherwise recall it.
        std::filesystem::remove_all(folder / "tavoFramework");
        if (c.memoryBefore) {
            std::filesystem::create_directories(memory.parent_path());
            // The temporary ofstream is closed at the end of the statement, so the file is
            // complete before the launcher reads it.
            std::ofstream(memory) << c.memoryBefore;
        }
        // Enter, pressed and released in the launcher window, launches with the controls as the
        // memory or the defaults set them.
        eventsWhenShown = {enterDown, enterUp};
        launcherWindowId = 0;
        SDL_AddEventWatch(pushWhenShown, nullptr);
        const LauncherResult result = Launcher::show();
        SDL_DelEventWatch(pushWhenShown, nullptr);

        ASSERT_NE(launcherWindowId, 0u) << "the launcher window was shown";
        EXPECT_FALSE(result.cancelled);
        EXPECT_EQ(result.width, c.result.width);
        EXPECT_EQ(result.height, c.result.height);
        EXPECT_EQ(result.fullscreen, c.result.fullscreen);
        std::ifstream in(memory);
        std::ostringstream written;
        written << in.rdbuf();
        // The memory written is expected to be exactly LauncherState::memory of the result, so the
        // damaged file is replaced by the text for the defaults.
        EXPECT_EQ(written.str(), LauncherState::memory(c.result));
        platform::Message message;
        while (platform::peekMessage(message))
            EXPECT_NE(message.message, WM_QUIT) << "the launcher consumed its quit message";
    }
}

// A memory that is not a file (a FIFO nobody writes to would hold the start for good) is not
// waited on: the defaults, and one line that names it.
TEST(Launcher, AMemoryThatIsNotAFileGivesTheDefaultsAtOnce)
{
    const ConfigHome home;
    ASSERT_FALSE(home.folder.empty());
    const std::filesystem::path& folder = home.folder;
    const std::filesystem::path memory = folder / "tavoFramework" / "launcher.conf";
    std::filesystem::create_directories(memory.parent_path());
    // The FIFO stands exactly where the memory file is looked for, so the launcher meets it in
    // place of a file.
    ASSERT_EQ(mkfifo(memory.c_str(), 0600), 0);

    // CaptureStderr is a gtest internal; everything written to stderr up to GetCapturedStderr is
    // compared as one exact line naming the FIFO by its full path.
    testing::internal::CaptureStderr();
    // The expected result is not cancelled and has the default size 1680x1050 with fullscreen
    // false, unlike a fresh LauncherState, which starts ticked.
    const LauncherResult result = Launcher::remembered(false, "launcher.conf");
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.width, 1680);
    EXPECT_EQ(result.height, 1050);
    EXPECT_FALSE(result.fullscreen);
    EXPECT_EQ(output, "launcher: the last choice is not recalled: " + memory.string() + " is not a regular file (a FIFO)\n");

}

// Only the file path is checked, for the text DejaVuSans; the failure message shows the path found
// instead.
TEST(Launcher, FindsDejaVuSans)
{
    const std::string file = platform::findFontFace("DejaVu Sans").file;
    EXPECT_NE(file.find("DejaVuSans"), std::string::npos) << file;
}

}  // namespace
