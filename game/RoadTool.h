#pragma once
// The road drawing tool's state shared by whichever level is open.
#include "shell/Types.h"

extern int drawNode;      // node the stroke continues from, -1 none
extern int junctionNode;  // node whose road the stroke may follow, -1 none

// Starts the ripple effect at a position; kind 0 a join, 1 a refusal or a replaced link.
void TriggerRipple(Vec2 position, int kind);
