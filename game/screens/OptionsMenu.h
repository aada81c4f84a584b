#pragma once
// The options menu over the darkened map.
#include <cstdint>

#include "shell/Screen.h"

class OptionsMenu : public Screen {
public:
    OptionsMenu();
    void OnEnter() override;
    void Update() override;
    void Draw() override;

    uint8_t closing = 0;      // the menu wants to be closed
    uint8_t resetArmed = 0;   // the first of the two "reset world" clicks happened this visit
    int exampleCount = 24;    // example icons, one per row of exampleSets
    uint8_t muted = 0;        // the sound button's state
};
