/*
 * Defines the one set of drawing state that levels share, a reset for it, and the start of the
 * ripple with its sound.
 */
#include "game/RoadTool.h"

#include "sound/SoundEffects.h"

// Frames during which a ripple of the same kind is not restarted, so that one
// gesture crossing several roads does not stutter.
const int kRippleHoldFrames = 4;

int currentLayer = 0;
int drawNode = -1;
int junctionNode = -1;
bool strokeActive = false;
bool dragging = false;
bool tapPending = false;
Vec2 cursorPos;
Vec2 dragOffset;
Vec2 pressPos;
Vec2 smoothedPointer;
int nodesThisPress = 0;
int arrowCountdown = 0;
int lastPaveTick = 0;
int rippleFrame = -1;
int rippleKind = 0;
Vec2 ripplePos;
int concreteFlash = 10;
uint8_t smallScreenMode = 0;

// The values repeat the initialisers above, so a changed default, such as 10 for concreteFlash,
// must be changed in both places.
void ResetRoadToolState()
{
    currentLayer = 0;
    drawNode = -1;
    junctionNode = -1;
    strokeActive = false;
    dragging = false;
    tapPending = false;
    cursorPos = Vec2{};
    dragOffset = Vec2{};
    pressPos = Vec2{};
    smoothedPointer = Vec2{};
    nodesThisPress = 0;
    arrowCountdown = 0;
    lastPaveTick = 0;
    rippleFrame = -1;
    rippleKind = 0;
    ripplePos = Vec2{};
    concreteFlash = 10;
    smallScreenMode = 0;
}

void TriggerRipple(Vec2 position, int kind)
{
    // With the same kind, frames 0 to 3 drop the call entirely, sound and new position included;
    // frame 4, or a different kind, restarts at once.
    if (rippleFrame >= 0 && rippleFrame < kRippleHoldFrames && kind == rippleKind)
        return;
    rippleFrame = 0;
    rippleKind = kind;
    ripplePos = position;
    PlaySample(kSoundKerchunk, 100, 1.0f, 0);
}
