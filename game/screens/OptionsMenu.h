#pragma once
// The options menu over the darkened map: world reset, small-screen mode, sound,
// the example picture icons and closing.
#include <cstdint>

#include "ui/Screen.h"

// Button ids of the panel; ids 1 and 6..9 stay empty.
const int kOptionsReset = 0;
const int kOptionsSmallScreen = 2;
const int kOptionsSound = 3;
const int kOptionsOkay = 4;
const int kOptionsPanel = 5;
const int kOptionsFirstIcon = 10; // icon of exampleSets row i is button 10 + i

class OptionsMenu : public Screen {
public:
    OptionsMenu();
    // Disarms the reset and lights the icons of the sets already won.
    void OnEnter() override;
    void Update() override;
    void Draw() override;

    uint8_t closing = 0; // the menu wants to be closed
    uint8_t resetArmed = 0; // the first of the two "reset world" clicks happened this visit
    int exampleCount = 24; // example icons, one per row of exampleSets
    uint8_t muted = 0; // the sound button's state

private:
    void DrawIcons();
    void DrawMenuButtons();

    int blurbTexture = -1; // looked up at the first draw and kept
    int iconTexture = -1;
    int frameTexture = -1;
};
