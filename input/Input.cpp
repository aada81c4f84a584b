/*
 * Turns SDL events into one shared input record that the game polls. Held states last until a
 * matching release, while press and release edges pile up until they are cleared, so several
 * events can land in one frame. Positions are stored in window pixels first, and
 * MapPointersToDesign must run after the events and before the game reads design coordinates. The
 * edges have to be cleared after the game has read them, or one click would count again in the
 * next frame. Quit and fullscreen requests go out through flags outside the record.
 */
#include "input/Input.h"

#include <cstring>

#include "base/Window.h"

InputState input;

void ResetInputState()
{
    input = InputState();
}

// The table slot of a key code, or -1 for keys the game does not record.
static int KeySlot(SDL_Keycode key)
{
    // SDL gives the arrows key codes with a high bit set, far beyond a small table, so they get
    // slots of their own. Character keys use their code directly: SDLK_e is 101 and lands in slot
    // 101, which lets callers index keyPressed with the SDL constant.
    switch (key) {
    case SDLK_RIGHT:
        return kRightArrowSlot;
    case SDLK_LEFT:
        return kLeftArrowSlot;
    case SDLK_DOWN:
        return kDownArrowSlot;
    case SDLK_UP:
        return kUpArrowSlot;
    default:
        return key >= 0 && key < kKeySlots ? (int)key : -1;
    }
}

static void ReleasePointer(int slot)
{
    input.pointerDown[slot] = 0;
    input.pointerReleased[slot] = 1;
}

static void HandleKeyDown(const SDL_KeyboardEvent& key)
{
    SDL_Keycode code = key.keysym.sym;
    uint16_t mod = key.keysym.mod;
    // The Alt shortcuts do not end the handler, so the same key is also recorded in the tables
    // below.
    if (mod & KMOD_ALT) {
        if (code == SDLK_F4)
            quitRequested = true;
        if (code == SDLK_RETURN)
            fullscreenToggleRequested = true;
    }
    // Latched rather than tracked: letting go of Ctrl does not clear it, ClearFrameEdges does.
    // shiftHeld, by contrast, is taken afresh from the modifiers of each key event.
    if (mod & KMOD_CTRL)
        input.ctrlPressed = 1;
    input.shiftHeld = (mod & KMOD_SHIFT) ? 1 : 0;
    int slot = KeySlot(code);
    if (slot >= 0) {
        input.keyDown[slot] = 1;
        input.keyPressed[slot] = 1;
    }
}

static void HandleKeyUp(const SDL_KeyboardEvent& key)
{
    input.shiftHeld = (key.keysym.mod & KMOD_SHIFT) ? 1 : 0;
    int slot = KeySlot(key.keysym.sym);
    if (slot >= 0) {
        input.keyDown[slot] = 0;
        input.keyPressed[slot] = 0;
    }
}

// The pointer slot of a mouse button, or -1 for the buttons the game ignores.
static int ButtonSlot(uint8_t button)
{
    if (button == SDL_BUTTON_LEFT)
        return 0;
    if (button == SDL_BUTTON_RIGHT)
        return 1;
    return -1;
}

static void HandleWindowEvent(const SDL_WindowEvent& window)
{
    if (window.event == SDL_WINDOWEVENT_LEAVE) {
        for (int slot = 0; slot < kPointerSlots; slot++) {
            // A button let go outside the window may never be reported, so held pointers are
            // released here. Slots that are not down are passed over, or they would get a release
            // edge without a press.
            if (input.pointerDown[slot])
                ReleasePointer(slot);
        }
    } else if (window.event == SDL_WINDOWEVENT_RESIZED) {
        windowResized(window.data1, window.data2);
    }
}

static void PlaceFinger(int slot, float x, float y)
{
    // SDL reports touches as fractions of the window, so x = 0.5 in a window 1280 wide is stored
    // as 640, the same unit as the mouse.
    input.pointerWindowX[slot] = (float)screenWidth * x;
    input.pointerWindowY[slot] = (float)screenHeight * y;
}

void HandleEvent(const SDL_Event& event)
{
    // A finger in slot 0 owns the pointers: the mouse SDL makes of it must not move them.
    bool fingerHeld = input.fingerId[0] != kNoFinger;
    switch (event.type) {
    case SDL_QUIT:
        quitRequested = true;
        break;
    case SDL_KEYDOWN:
        HandleKeyDown(event.key);
        break;
    case SDL_KEYUP:
        HandleKeyUp(event.key);
        break;
    case SDL_MOUSEMOTION:
        if (!fingerHeld) {
            input.pointerWindowX[0] = (float)event.motion.x;
            input.pointerWindowY[0] = (float)event.motion.y;
            // The right button acts at the window centre, wherever the mouse is.
            input.pointerWindowX[1] = (float)(screenWidth / 2);
            input.pointerWindowY[1] = (float)(screenHeight / 2);
        }
        break;
    case SDL_MOUSEBUTTONDOWN: {
        int slot = ButtonSlot(event.button.button);
        if (!fingerHeld && slot >= 0) {
            input.pointerDown[slot] = 1;
            input.pointerPressed[slot] = 1;
        }
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        int slot = ButtonSlot(event.button.button);
        // Not held back by fingerHeld as the press is, because a touch in slot 0 gets its release
        // through here.
        if (slot >= 0)
            ReleasePointer(slot);
        break;
    }
    case SDL_MOUSEWHEEL:
        // A wheel step has no matching key-up, so it is stored as a press edge alone and keyDown
        // stays untouched.
        if (event.wheel.y == 1)
            input.keyPressed[kWheelUpSlot] = 1;
        else if (event.wheel.y == -1)
            input.keyPressed[kWheelDownSlot] = 1;
        break;
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        break;
    case SDL_FINGERDOWN: {
        // A third finger takes slot 1 over.
        int slot = fingerHeld ? 1 : 0;
        // The id is cut to 32 bits, and the up and motion cases cut theirs the same way before
        // comparing.
        input.fingerId[slot] = (int32_t)event.tfinger.fingerId;
        input.pointerDown[slot] = 1;
        input.pointerPressed[slot] = 1;
        PlaceFinger(slot, event.tfinger.x, event.tfinger.y);
        break;
    }
    case SDL_FINGERUP: {
        int32_t id = (int32_t)event.tfinger.fingerId;
        // Slot 0's release comes from the left-button release SDL reports for the touch.
        if (input.fingerId[0] == id)
            input.fingerId[0] = kNoFinger;
        if (input.fingerId[1] == id) {
            input.fingerId[1] = kNoFinger;
            ReleasePointer(1);
        }
        break;
    }
    case SDL_FINGERMOTION:
        // Slot 1 does not follow its finger; it stays where the touch began.
        if (fingerHeld && input.fingerId[0] == (int32_t)event.tfinger.fingerId)
            PlaceFinger(0, event.tfinger.x, event.tfinger.y);
        break;
    default:
        break;
    }
}

void MapPointersToDesign()
{
    // The window covers the design area plus a margin on both sides. With a virtualWidth of 800, a
    // marginX of 100 and a screenWidth of 500 the span is 1000, so window x 50 maps to 0 and x 25
    // to -50. Points in the margins thus fall below 0 or past the design size, which callers can
    // test for.
    float spanX = (float)(virtualWidth + 2 * marginX);
    float spanY = (float)(virtualHeight + 2 * marginY);
    for (int slot = 0; slot < kPointerSlots; slot++) {
        input.pointerX[slot] =
            (float)(int)input.pointerWindowX[slot] * spanX * (1.0f / (float)screenWidth) - (float)marginX;
        input.pointerY[slot] =
            (float)(int)input.pointerWindowY[slot] * spanY * (1.0f / (float)screenHeight) - (float)marginY;
    }
}

// Leaves keyDown, pointerDown and ctrlPressed alone, so it can be called in the middle of a frame
// without dropping what is still held.
void ClearPressEdges()
{
    for (int slot = 0; slot < kPointerSlots; slot++) {
        input.pointerPressed[slot] = 0;
        input.pointerReleased[slot] = 0;
    }
    memset(input.keyPressed, 0, sizeof(input.keyPressed));
}

void ClearFrameEdges()
{
    ClearPressEdges();
    input.ctrlPressed = 0;
    input.confirmPressed = 0;
}
