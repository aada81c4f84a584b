#pragma once
// The input state between SDL's events and the screens, which read it directly.
#include <SDL.h>
#include <cstdint>

const int kKeySlots = 511; // SDL key codes 0..510; other keys are not recorded
const int kPointerSlots = 2; // left button or first finger, right button or second finger
const int kRightArrowSlot = 79; // the arrow keys live in the slots of their scan codes
const int kLeftArrowSlot = 80;
const int kDownArrowSlot = 81;
const int kUpArrowSlot = 82;
const int kWheelUpSlot = 78; // keyPressed only; no key produces these codes
const int kWheelDownSlot = 75;
const int kNoFinger = -1;

struct InputState {
    uint8_t keyDown[kKeySlots] = {};
    uint8_t keyPressed[kKeySlots] = {}; // this frame, auto-repeat included
    uint8_t ctrlPressed = 0; // a key press of this frame carried Ctrl
    uint8_t shiftHeld = 0;
    uint8_t confirmPressed = 0; // set by the options menu for its own closing test
    int pointerDown[kPointerSlots] = {};
    int pointerPressed[kPointerSlots] = {};
    int pointerReleased[kPointerSlots] = {};
    float pointerWindowX[kPointerSlots] = {};
    float pointerWindowY[kPointerSlots] = {};
    float pointerX[kPointerSlots] = {}; // design units, from AppFrame
    float pointerY[kPointerSlots] = {};
    int fingerId[kPointerSlots] = {kNoFinger, kNoFinger};
};

extern InputState input;

// The input state back to its value at start-up: nothing held, pressed or moved.
void ResetInputState();

// Called for a change of the window's size, inside HandleEvent; the
// application above fills it in with its rebuild.
extern void (*windowResized)(int width, int height);

// One event into the state; a size change runs the whole rebuild inside this call.
void HandleEvent(const SDL_Event& event);

// Window pixels into design units, with the margins in force.
void MapPointersToDesign();

// The frame's presses forgotten: both pointers' press and release edges and every
// keyPressed slot (the updates of a fast frame after the first see none).
void ClearPressEdges();
// Everything that lasts one frame: the presses, ctrlPressed and confirmPressed.
void ClearFrameEdges();
