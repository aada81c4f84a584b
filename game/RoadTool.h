#pragma once
// The road drawing tool's state, one set shared by whichever level is open.
// Level::Enter resets most of it when a level opens.
#include <cstdint>

#include "base/Types.h"

// Units of concrete a level may use; the charge that reaches it ends the stroke.
const int kConcreteCapacity = 675;

extern int currentLayer; // layer the stroke draws on, 0..2
extern int drawNode; // node the stroke continues from, -1 none
extern int junctionNode; // node whose road the stroke may follow, -1 none
extern bool strokeActive; // a stroke is open: the dozer shows at cursorPos
extern bool dragging; // the pointer that owns the stroke is held
extern bool tapPending; // this press resumed the stroke and no drag step ran since
extern Vec2 cursorPos; // the dozer
extern Vec2 dragOffset; // pointer minus cursorPos at the press
extern Vec2 pressPos; // where the stroke began or was last resumed
extern Vec2 smoothedPointer; // smoothed position of pointer slot 0
extern int nodesThisPress; // drag steps since the stroke began
extern int arrowCountdown; // drag steps until the next direction arrow
extern int lastPaveTick; // tick of the last "pave2"
extern int rippleFrame; // frames since the ripple started, -1 none
extern int rippleKind; // 0 a join, 1 an error
extern Vec2 ripplePos;
extern int concreteFlash; // frames since concrete was charged
extern uint8_t smallScreenMode; // switched by the options menu

// Every global above back to its value at start-up.
void ResetRoadToolState();

// Starts the ripple effect at a position; kind 0 a join, 1 a refusal or a replaced link.
void TriggerRipple(Vec2 position, int kind);
