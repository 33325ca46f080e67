// Window messages: the queue, dispatch to the window's procedure, the default handling of
// WM_CLOSE, and SDL events turned into messages and key state (synthetic SDL events on the
// offscreen driver).
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/PlatformWindow.h"
#include "platform/MessageQueue.h"
#include "platform/QuitSignals.h"
#include "platform/Window.h"

namespace {

using namespace tavoFramework;

// One call of the window procedure as it was seen, kept in order in received so tests can check
// which window got which message.
struct Received {
    WindowHandle window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because the procedure is a plain function with no place for state; the fixture clears it
// in SetUp.
std::vector<Received> received;

// WM_COMMAND answers 7 so tests can tell the procedure's own result from the default one; every
// other message goes on to defaultWindowProcedure, which for WM_CLOSE leads to a WM_DESTROY
// arriving here too.
LRESULT recordingProcedure(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam)
{
    received.push_back({window, message, wParam, lParam});
    if (message == WM_COMMAND)
        return 7;
    return platform::defaultWindowProcedure(window, message, wParam, lParam);
}

// Everything queued so far, taken one peek at a time.
std::vector<platform::Message> takeAll()
{
    std::vector<platform::Message> taken;
    platform::Message message;
    while (platform::peekMessage(message))
        taken.push_back(message);
    return taken;
}

class MessageQueueTest : public testing::Test {
protected:
    // Creating the window may queue messages of its own; they are drained and the record cleared
    // so each test starts from an empty queue and no calls seen.
    void SetUp() override
    {
        window = platform::createWindow("test", "queue", 0, 0, 64, 64, SDL_WINDOW_HIDDEN, recordingProcedure);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        takeAll();
        received.clear();
    }
    // Draining after the release keeps anything left by the test or by the release from reaching
    // the next test's first peek.
    void TearDown() override
    {
        platform::releaseWindow(window);
        takeAll();
    }
    // The SDL ID is what synthetic events carry so that they become messages for this window.
    Uint32 windowId() const { return SDL_GetWindowID(window->sdl); }
    WindowHandle window = nullptr;
};

// The owner's pointer stays with its window, and the procedure finds it there for every message.
TEST_F(MessageQueueTest, UserDataIsKeptPerWindowForItsProcedure)
{
    WindowHandle other = platform::createWindow("test", "other", 0, 0, 64, 64, SDL_WINDOW_HIDDEN, recordingProcedure);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    EXPECT_EQ(platform::windowUserData(window), nullptr) << "none until set";
    EXPECT_EQ(platform::windowUserData(nullptr), nullptr);

    int mine = 0;
    int theirs = 0;
    platform::setWindowUserData(window, &mine);
    platform::setWindowUserData(other, &theirs);
    platform::setWindowUserData(nullptr, &mine);  // nothing to keep it with
    EXPECT_EQ(platform::windowUserData(window), &mine);
    EXPECT_EQ(platform::windowUserData(other), &theirs);

    // Posted to other first, so the first recorded call is other's, and the order of received
    // pairs each window with its own pointer.
    platform::postMessage(other, WM_COMMAND, 1, 0);
    platform::postMessage(window, WM_COMMAND, 2, 0);
    for (const platform::Message& message : takeAll())
        platform::dispatchMessage(message);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(platform::windowUserData(received[0].window), &theirs);
    EXPECT_EQ(platform::windowUserData(received[1].window), &mine);
    platform::releaseWindow(other);
}

TEST_F(MessageQueueTest, OneMessagePerPeekInArrivalOrder)
{
    // A quit message posted between two window messages keeps its place; it is not moved to the
    // end of the queue.
    platform::postMessage(window, WM_KEYDOWN, VK_F10, 1);
    platform::postQuitMessage(3);
    platform::postMessage(window, WM_COMMAND, 5, 6);

    platform::Message message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.message, WM_KEYDOWN);
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(VK_F10));
    EXPECT_EQ(message.lParam, 1);
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.window, nullptr);
    EXPECT_EQ(message.wParam, 3u) << "exit code";
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.message, WM_COMMAND);
    EXPECT_FALSE(platform::peekMessage(message)) << "empty queue, no waiting";
    EXPECT_TRUE(received.empty()) << "peeking dispatches nothing";
}

TEST_F(MessageQueueTest, DispatchAndSendReachTheProcedure)
{
    platform::postMessage(window, WM_COMMAND, 1002, 9);
    platform::Message message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(platform::dispatchMessage(message), 7) << "the procedure's result";
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].window, window);
    EXPECT_EQ(received[0].message, WM_COMMAND);
    EXPECT_EQ(received[0].wParam, 1002u);
    EXPECT_EQ(received[0].lParam, 9);

    EXPECT_EQ(platform::sendMessage(window, WM_COMMAND, 1, 2), 7);
    EXPECT_EQ(received.size(), 2u) << "sent at once, not queued";
    EXPECT_FALSE(platform::peekMessage(message));

    // A quit message belongs to no window: dispatching it reaches no procedure.
    platform::postQuitMessage(0);
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(platform::dispatchMessage(message), 0);
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(MessageQueueTest, CloseThroughDefaultProcedureDestroysTheWindow)
{
    // The key message is posted behind WM_CLOSE to see what becomes of a message queued for a
    // window that has since been destroyed.
    platform::postMessage(window, WM_CLOSE, 0, 0);
    platform::postMessage(window, WM_KEYDOWN, VK_ESCAPE, 1);
    platform::Message message;
    ASSERT_TRUE(platform::peekMessage(message));
    // One dispatch of WM_CLOSE is enough: the default procedure sends WM_DESTROY to the same
    // procedure before dispatchMessage returns, so two calls are recorded.
    platform::dispatchMessage(message);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_CLOSE);
    EXPECT_EQ(received[1].message, WM_DESTROY);
    EXPECT_FALSE(platform::isWindowAlive(window));
    // window->sdl is still readable because the window is only hidden; TearDown still releases it.
    EXPECT_FALSE(SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) << "hidden, not yet released";

    // The message still queued for it is taken but reaches nobody.
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.message, WM_KEYDOWN);
    EXPECT_EQ(platform::dispatchMessage(message), 0);
    EXPECT_EQ(platform::sendMessage(window, WM_COMMAND, 0, 0), 0);
    EXPECT_EQ(received.size(), 2u);
}

// SDL events pushed for the window come out of the queue as the messages a desktop window gets.
TEST_F(MessageQueueTest, SdlEventsBecomeMessages)
{
    // Every event names the window by its SDL ID, which is how each is routed to this window's
    // messages.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = windowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;

    auto key = [&](Uint32 type, SDL_Keycode sym) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = windowId();
        event.key.keysym.sym = sym;
        return event;
    };
    auto button = [&](Uint32 type, Uint8 which, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = windowId();
        event.button.button = which;
        event.button.x = x;
        event.button.y = y;
        return event;
    };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = windowId();
    motion.motion.x = 300;
    motion.motion.y = 2;

    // The cases run in order and share the key state, so the second Escape press counts as a
    // repeat and the release follows it. Keys map to unsided codes and upper-case letters: right
    // control gives VK_CONTROL, and a gives 'A'.
    const struct {
        SDL_Event event;
        UINT message;
        WPARAM wParam;  // checked for key messages only
        // For keys, lParam is 1 on a first press, gains bit 30 when the key was already down, as
        // on the repeated Escape, and has bits 30 and 31 on the release; mouse messages carry the
        // point from makePointParam.
        LPARAM lParam;
    } cases[] = {
        {close, WM_CLOSE, 0, 0},
        {key(SDL_KEYDOWN, SDLK_ESCAPE), WM_KEYDOWN, VK_ESCAPE, 1},
        {key(SDL_KEYDOWN, SDLK_ESCAPE), WM_KEYDOWN, VK_ESCAPE, 1 | (1L << 30)},  // repeat
        {key(SDL_KEYUP, SDLK_ESCAPE), WM_KEYUP, VK_ESCAPE, 1 | (1L << 30) | (1L << 31)},
        {key(SDL_KEYDOWN, SDLK_RETURN), WM_KEYDOWN, VK_RETURN, 1},
        {key(SDL_KEYDOWN, SDLK_F10), WM_KEYDOWN, VK_F10, 1},
        {key(SDL_KEYDOWN, SDLK_a), WM_KEYDOWN, 'A', 1},
        {key(SDL_KEYDOWN, SDLK_RCTRL), WM_KEYDOWN, VK_CONTROL, 1},
        {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 12, 34), WM_LBUTTONDOWN, 0, makePointParam(12, 34)},
        {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 199, 0), WM_RBUTTONUP, 0, makePointParam(199, 0)},
        {motion, WM_MOUSEMOVE, 0, makePointParam(300, 2)},
    };
    // Each event is pushed and taken on its own, so a case that produced no message or two fails
    // at its own peek.
    for (const auto& c : cases) {
        SDL_Event event = c.event;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        platform::Message message;
        ASSERT_TRUE(platform::peekMessage(message)) << "event type " << event.type;
        EXPECT_EQ(message.window, window);
        EXPECT_EQ(message.message, c.message);
        EXPECT_EQ(message.lParam, c.lParam) << "message " << c.message;
        if (c.message == WM_KEYDOWN || c.message == WM_KEYUP) {
            EXPECT_EQ(message.wParam, c.wParam);
        }
        EXPECT_FALSE(platform::peekMessage(message)) << "one message per event";
    }
    // Releases the keys the cases left down, so later tests in this process do not see them held;
    // Escape was already released within the cases.
    for (SDL_Keycode sym : {SDLK_RETURN, SDLK_F10, SDLK_a, SDLK_RCTRL}) {
        SDL_Event up = key(SDL_KEYUP, sym);
        SDL_PushEvent(&up);
    }
    takeAll();
}

// No fixture and no window: posting and taking a quit message needs neither.
TEST(MessageQueue, QuitMessageWithoutAnyWindow)
{
    platform::postQuitMessage(0);
    platform::Message message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
}

// Caught signals do not end the process: they request a quit, which the next peek delivers as
// one WM_QUIT behind the messages already queued, however many signals came. A broken pipe
// requests nothing and ends nothing.
TEST(MessageQueue, QuitSignalsBecomeOneQuitMessage)
{
    // std::raise runs the installed handler before it returns, so each check right after a raise
    // sees its effect; SIGPIPE comes first to show that it sets no request.
    platform::catchQuitSignals();
    EXPECT_FALSE(platform::quitRequested());
    std::raise(SIGPIPE);
    EXPECT_FALSE(platform::quitRequested());
    platform::postQuitMessage(5);  // queued before the signal
    std::raise(SIGHUP);
    EXPECT_TRUE(platform::quitRequested());
    std::raise(SIGTERM);
    std::raise(SIGINT);

    // The three quit signals became one WM_QUIT with code 0, placed after the quit with code 5
    // that was posted before them.
    std::vector<platform::Message> taken = takeAll();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].wParam, 5u);
    EXPECT_EQ(taken[1].message, WM_QUIT);
    EXPECT_EQ(taken[1].wParam, 0u);

    std::raise(SIGTERM);
    EXPECT_TRUE(takeAll().empty()) << "the request is delivered once";
    EXPECT_TRUE(platform::quitRequested()) << "and still tells code that takes no messages";
}

}  // namespace
