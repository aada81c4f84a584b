#pragma once
// The open level's toolbar and sign state, one set for whichever level is open.
const int kToolButtons = 4;

extern int hoverSign; // road end whose sign (or building) lies under the last press, -1 none
extern int selectedSign; // road end whose sign is held down, -1 none
extern int hoverToolButton; // toolbar button 0..3 under the last press, -1 none
extern int pressedToolButton; // pressed and not yet released (or named by a key this tick), -1 none
extern bool toolButtonEnabled[kToolButtons]; // whether a release carries the button out
extern bool altMenuOpen; // the second page shows
extern bool hudVisible; // the toolbar is shown

// Every global above back to its value at start-up.
void ResetToolbarState();
