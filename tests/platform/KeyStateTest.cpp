// Asynchronous key state and the cursor display counter. Key events are synthetic SDL events for
// no window, read by asyncKeyState while nothing takes messages.
#include <gtest/gtest.h>

#include "platform/MessageQueue.h"
#include "platform/PlatformWindow.h"
#include "platform/Input.h"

namespace {

using namespace tavoFramework;

// 0x8000 does not fit a std::int16_t, so the cast is needed; the result is the sign bit, -32768,
// which these tests read as held down, while pressed is the low bit.
constexpr std::int16_t down = static_cast<std::int16_t>(0x8000);
constexpr std::int16_t pressed = 0x0001;

// The ASSERT macros here return only from pushKey, not from the calling test, so a failed push
// still lets the test go on to its query. SDL_PushEvent returns 1 when the event was added to the
// queue.
void pushKey(Uint32 type, SDL_Keycode sym)
{
    ASSERT_TRUE(platform::startVideo());
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

TEST(KeyState, DownNowAndPressedSinceLastQuery)
{
    // The steps run in order against one shared key state, so each expectation depends on the ones
    // before it: a press is reported by the first query after it and then cleared, as the third
    // step shows.
    const struct {
        const char* name;
        std::vector<std::pair<Uint32, SDL_Keycode>> events;  // pushed before the query
        int key;
        std::int16_t state;
    } steps[] = {
        {"nothing happened", {}, VK_CONTROL, 0},
        {"press and release between queries", {{SDL_KEYDOWN, SDLK_LCTRL}, {SDL_KEYUP, SDLK_LCTRL}}, VK_CONTROL, pressed},
        {"the press was reported once", {}, VK_CONTROL, 0},
        {"held: down and pressed", {{SDL_KEYDOWN, SDLK_RCTRL}}, VK_CONTROL, down | pressed},
        {"the sided key too", {}, VK_RCONTROL, down | pressed},
        {"still held", {}, VK_CONTROL, down},
        {"auto-repeat is no new press", {{SDL_KEYDOWN, SDLK_RCTRL}}, VK_CONTROL, down},
        {"other side pressed while held", {{SDL_KEYDOWN, SDLK_LCTRL}}, VK_CONTROL, down},
        {"one side released, the other held", {{SDL_KEYUP, SDLK_RCTRL}}, VK_CONTROL, down},
        {"both released", {{SDL_KEYUP, SDLK_LCTRL}}, VK_CONTROL, 0},
        {"Enter", {{SDL_KEYDOWN, SDLK_RETURN}, {SDL_KEYUP, SDLK_RETURN}}, VK_RETURN, pressed},
        {"F10 held", {{SDL_KEYDOWN, SDLK_F10}}, VK_F10, down | pressed},
        {"F10 released", {{SDL_KEYUP, SDLK_F10}}, VK_F10, 0},
        {"keys outside the table", {}, 0, 0},
        {"keys outside the table", {}, 256, 0},
    };
    for (const auto& step : steps) {
        for (const auto& [type, sym] : step.events)
            pushKey(type, sym);
        EXPECT_EQ(platform::asyncKeyState(step.key), step.state) << step.name;
    }
    // The left press in the step 'other side pressed while held' added no pressed bit to
    // VK_CONTROL, yet VK_LCONTROL still holds one, and the second query finds it cleared once
    // read.
    EXPECT_EQ(platform::asyncKeyState(VK_LCONTROL), pressed) << "left control's own press is kept";
    EXPECT_EQ(platform::asyncKeyState(VK_LCONTROL), 0);
}

// Key state stays right for the queries of the start gate while a message loop also runs.
TEST(KeyState, MessagesAndKeyStateSeeTheSameEvents)
{
    // Draining with peekMessage turns the pushed Escape into messages, and the key state read
    // afterwards is still expected to show it held and newly pressed, so taking messages does not
    // consume key state.
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    platform::Message message;
    while (platform::peekMessage(message)) {
    }
    EXPECT_EQ(platform::asyncKeyState(VK_ESCAPE), down | pressed);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    EXPECT_EQ(platform::asyncKeyState(VK_ESCAPE), 0);
}

TEST(Cursor, DisplayCounterDecidesVisibility)
{
    ASSERT_TRUE(platform::startVideo());
    // Bring the counter to 0 whatever ran before in this process.
    int counter = platform::showCursor(true);
    // Each call moves the counter one step toward 0, showing below 0 and hiding above it: from -2
    // the calls return -1 and then 0, and from the first call's 1 a single hide returns 0.
    while (counter != 0)
        counter = platform::showCursor(counter < 0);

    // Visibility follows the sign of the counter, hidden below 0 and shown at 0 or above, so the
    // first show back from -2 still leaves the cursor hidden.
    const struct {
        bool show;
        int counter;
        bool visible;
    } steps[] = {
        {false, -1, false}, {false, -2, false}, {true, -1, false}, {true, 0, true}, {true, 1, true}, {false, 0, true},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(platform::showCursor(step.show), step.counter);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, step.visible) << "counter " << step.counter;
    }
}

}  // namespace
