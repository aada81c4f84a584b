/*
 * Feeds hand-built SDL events to HandleEvent and checks what they leave in the global input state
 * and in the quit and fullscreen requests. The state holds two kinds of value: what is held down,
 * which lasts until a release, and pressed or released marks, which EndFrame clears. Pointer slot
 * 0 serves the left button or the first finger, slot 1 the right button or a further finger. The
 * fixture starts each test from a fresh state in a 1440 by 960 window without margins, so expected
 * pixel positions are plain fractions of that size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "input/Input.h"
#include "shell/App.h"

namespace {

// The modifiers travel with the event itself, so a test states them on each key instead of
// pressing a modifier key first. A repeat of 1 marks the event as auto-repeat.
SDL_Event Key(uint32_t type, SDL_Keycode sym, uint16_t mod = KMOD_NONE, uint8_t repeat = 0)
{
    SDL_Event event = {};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
}

// The position stays at 0, 0, so a test that cares where the pointer is sends a Motion first.
SDL_Event Button(uint32_t type, uint8_t button)
{
    SDL_Event event = {};
    event.type = type;
    event.button.button = button;
    return event;
}

SDL_Event Motion(int x, int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
SDL_Event Finger(uint32_t type, SDL_FingerID id, float x, float y)
{
    SDL_Event event = {};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event Wheel(int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    return event;
}

SDL_Event Window(uint8_t what)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// Ends the frame the way AppFrame does, without running any screens.
void EndFrame()
{
    ClearFrameEdges();
}

// Saves and restores the margins directly, since the tests set them without going through
// ComputeMargins. The globals outlive each test, so both requests and the input state are cleared
// on the way in and on the way out.
class InputTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedSize[0] = screenWidth;
        savedSize[1] = screenHeight;
        savedSize[2] = marginX;
        savedSize[3] = marginY;
        input = InputState();
        quitRequested = false;
        fullscreenToggleRequested = false;
        screenWidth = 1440;
        screenHeight = 960;
        marginX = marginY = 0;
    }
    void TearDown() override
    {
        quitRequested = false;
        fullscreenToggleRequested = false;
        input = InputState();
        screenWidth = savedSize[0];
        screenHeight = savedSize[1];
        marginX = savedSize[2];
        marginY = savedSize[3];
    }

    int savedSize[4] = {};
};

} // namespace

TEST_F(InputTest, PressAndReleaseInOneFrameLeaveNothing)
{
    HandleEvent(Key(SDL_KEYDOWN, 'c'));
    HandleEvent(Key(SDL_KEYUP, 'c'));
    EXPECT_EQ(input.keyDown['c'], 0);
    // The release takes back the pressed mark as well, so a screen updated after both events sees
    // no key at all. Anything that simulates a key has to let a frame run between the two.
    EXPECT_EQ(input.keyPressed['c'], 0);
}

TEST_F(InputTest, AutoRepeatPressesAgainEveryFrame)
{
    HandleEvent(Key(SDL_KEYDOWN, 'a'));
    EndFrame();
    EXPECT_EQ(input.keyDown['a'], 1);
    // Ending the frame drops the mark but keeps the key held, and the repeat event below sets the
    // mark again without a release in between.
    EXPECT_EQ(input.keyPressed['a'], 0);
    HandleEvent(Key(SDL_KEYDOWN, 'a', KMOD_NONE, 1));
    EXPECT_EQ(input.keyPressed['a'], 1);
}

TEST_F(InputTest, ProgramWideKeys)
{
    HandleEvent(Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(fullscreenToggleRequested);
    // Alt+Enter asks for the fullscreen switch and is still recorded as an ordinary Enter, in slot
    // 13.
    EXPECT_EQ(input.keyPressed[13], 1);
    EXPECT_FALSE(quitRequested);
    HandleEvent(Key(SDL_KEYDOWN, SDLK_F4, KMOD_RALT));
    EXPECT_TRUE(quitRequested);
    HandleEvent(Key(SDL_KEYDOWN, 'p', KMOD_LCTRL));
    EXPECT_EQ(input.ctrlPressed, 1);
    EXPECT_EQ(input.keyPressed['p'], 1);
    EndFrame();
    // Unlike shiftHeld, the Ctrl flag belongs to the frame of the key press and goes with the
    // other marks.
    EXPECT_EQ(input.ctrlPressed, 0);
}

TEST_F(InputTest, KeySlots)
{
    // Keys with a character code use it as their slot. SDL's arrow codes lie far beyond the table,
    // so they need slots of their own, and -1 stands for a key that must not be recorded anywhere.
    struct Case {
        SDL_Keycode key;
        int slot;
    } cases[] = {
        {SDLK_RIGHT, kRightArrowSlot},
        {SDLK_LEFT, kLeftArrowSlot},
        {SDLK_DOWN, kDownArrowSlot},
        {SDLK_UP, kUpArrowSlot},
        {SDLK_ESCAPE, 27},
        {SDLK_SPACE, 32},
        {SDLK_DELETE, 127},
        {'z', 'z'},
        {SDLK_F1, -1},
        {SDLK_F12, -1},
        {SDLK_LSHIFT, -1},
        {SDLK_RCTRL, -1},
        {SDLK_PAGEUP, -1},
        {SDLK_PAGEDOWN, -1},
    };
    for (const Case& c : cases) {
        // Without a fresh state the keys of earlier rows would still be down and be counted again.
        input = InputState();
        HandleEvent(Key(SDL_KEYDOWN, c.key));
        int recorded = -1, count = 0;
        for (int slot = 0; slot < kKeySlots; slot++) {
            if (input.keyDown[slot]) {
                recorded = slot;
                count++;
            }
        }
        EXPECT_EQ(recorded, c.slot) << SDL_GetKeyName(c.key);
        // The scan remembers the last slot it finds, so the count is what catches a key recorded
        // in two places.
        EXPECT_LE(count, 1) << SDL_GetKeyName(c.key);
    }
}

TEST_F(InputTest, ShiftHeldFollowsTheLatestKeyEvent)
{
    HandleEvent(Key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT));
    HandleEvent(Key(SDL_KEYDOWN, 'a', KMOD_LSHIFT));
    // Releasing the letter while its event still carries Shift must not end the hold; the later
    // event without modifiers does.
    HandleEvent(Key(SDL_KEYUP, 'a', KMOD_LSHIFT));
    EXPECT_EQ(input.shiftHeld, 1);
    HandleEvent(Key(SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE));
    EXPECT_EQ(input.shiftHeld, 0);
}

TEST_F(InputTest, MouseButtonsAndTheCentredRightButton)
{
    HandleEvent(Motion(100, 200));
    HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    EXPECT_EQ(input.pointerDown[1], 1);
    EXPECT_EQ(input.pointerPressed[1], 1);
    // The right press must leave slot 0 where the motion put it. Slot 1 goes to the window centre
    // instead: 1440 / 2 = 720 and 960 / 2 = 480.
    EXPECT_EQ(input.pointerWindowX[0], 100.0f);
    EXPECT_EQ(input.pointerWindowX[1], 720.0f);
    EXPECT_EQ(input.pointerWindowY[1], 480.0f);
    HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE));
    EXPECT_EQ(input.pointerDown[0], 0);
    HandleEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
    EXPECT_EQ(input.pointerDown[1], 0);
    EXPECT_EQ(input.pointerReleased[1], 1);
}

TEST_F(InputTest, WheelSlots)
{
    // No frame ends between the three events, so both directions are marked together. The distance
    // is not added up: 1 and then 3 upwards still leave a plain 1.
    HandleEvent(Wheel(1));
    HandleEvent(Wheel(-1));
    HandleEvent(Wheel(3));
    EXPECT_EQ(input.keyPressed[kWheelUpSlot], 1);
    EXPECT_EQ(input.keyPressed[kWheelDownSlot], 1);
    int others = 0;
    for (int slot = 0; slot < kKeySlots; slot++)
        others += slot != kWheelUpSlot && slot != kWheelDownSlot && input.keyPressed[slot];
    EXPECT_EQ(others, 0);
}

TEST_F(InputTest, FingersOwnTheSlotsAndBlockTheMouse)
{
    HandleEvent(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    EXPECT_EQ(input.fingerId[0], 7);
    EXPECT_EQ(input.pointerDown[0], 1);
    EXPECT_EQ(input.pointerWindowX[0], 720.0f);
    EXPECT_EQ(input.pointerWindowY[0], 240.0f);

    // The mouse SDL makes of the touch neither moves nor presses anything.
    HandleEvent(Motion(5, 5));
    HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    EXPECT_EQ(input.pointerWindowX[0], 720.0f);
    EXPECT_EQ(input.pointerDown[1], 0);

    HandleEvent(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));
    HandleEvent(Finger(SDL_FINGERDOWN, 9, 0.2f, 0.2f)); // a third finger takes slot 1 over
    EXPECT_EQ(input.fingerId[1], 9);
    HandleEvent(Finger(SDL_FINGERMOTION, 9, 0.9f, 0.9f)); // only slot 0's finger moves
    // Still 0.2 * 1440 = 288; following the motion would have given 1296.
    EXPECT_FLOAT_EQ(input.pointerWindowX[1], 288.0f);
    HandleEvent(Finger(SDL_FINGERMOTION, 7, 1.0f, 1.0f));
    // A fraction of 1 lands on 1440, one past the last pixel column, and is kept as it is.
    EXPECT_EQ(input.pointerWindowX[0], 1440.0f);

    HandleEvent(Finger(SDL_FINGERUP, 9, 0, 0));
    EXPECT_EQ(input.fingerId[1], kNoFinger);
    EXPECT_EQ(input.pointerDown[1], 0);
    EXPECT_EQ(input.pointerReleased[1], 1);

    // Lifting slot 0's finger only frees the slot; the button release does the rest.
    HandleEvent(Finger(SDL_FINGERUP, 7, 0, 0));
    EXPECT_EQ(input.fingerId[0], kNoFinger);
    EXPECT_EQ(input.pointerDown[0], 1);
    // With no finger in slot 0 any more, the mouse is listened to again, which is how this release
    // gets through.
    HandleEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    EXPECT_EQ(input.pointerDown[0], 0);
    EXPECT_EQ(input.pointerReleased[0], 1);
}

TEST_F(InputTest, LeavingTheWindowReleasesHeldSlots)
{
    HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    // Clears the press mark but not the hold, so the window is left with a button that went down
    // in an earlier frame.
    EndFrame();
    HandleEvent(Window(SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(input.pointerDown[0], 0);
    EXPECT_EQ(input.pointerReleased[0], 1);
    EXPECT_EQ(input.pointerReleased[1], 0); // slot 1 was not held
}

TEST_F(InputTest, QuitEvent)
{
    SDL_Event event = {};
    event.type = SDL_QUIT;
    HandleEvent(event);
    EXPECT_TRUE(quitRequested);
}

TEST_F(InputTest, PointerMappingWithMargins)
{
    screenWidth = 1920;
    screenHeight = 1080;
    ComputeMargins();
    // 1080 / 640 is 1.6875 pixels a unit, so 1920 pixels hold 1137.8 units. Half of the 177.8
    // beyond 960 is 88.9, cut to 88.
    ASSERT_EQ(marginX, 88);
    // The window spans 960 + 2 * 88 = 1136 units, so the middle is 960 * 1136 / 1920 - 88 = 480.
    // The last row shows that fractions of a pixel are dropped before mapping: 1919 gives 1047.41,
    // where 1919.7 would give 1047.82.
    struct Case {
        float wx, wy, x, y;
    } cases[] = {
        {0, 0, -88.0f, 0.0f},
        {960, 540, 480.0f, 320.0f},
        {1919.7f, 1079.9f, 1047.41f, 639.41f},
    };
    for (const Case& c : cases) {
        input.pointerWindowX[0] = c.wx;
        input.pointerWindowY[0] = c.wy;
        MapPointersToDesign();
        EXPECT_NEAR(input.pointerX[0], c.x, 0.01f) << c.wx;
        EXPECT_NEAR(input.pointerY[0], c.y, 0.01f) << c.wy;
    }
}
