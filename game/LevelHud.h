#pragma once
// The open level's messages and the HUD state that drawing advances.
#include <string>

extern std::string statusMessage; // "network complete.", "out of concrete." or empty
extern int messageTimer; // frames the status message still shows
extern bool rampHintLatch; // the first level's ramp hint has been earned

// Every global above back to its value at start-up.
void ResetLevelHudState();
