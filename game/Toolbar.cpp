#include "game/Toolbar.h"

#include "game/Level.h"

int hoverSign = -1;
int selectedSign = -1;
int hoverToolButton = -1;
int pressedToolButton = -1;
bool toolButtonEnabled[kToolButtons] = {};
bool altMenuOpen = false;
bool hudVisible = true;

// Not built yet.
void Level::UpdateOpenLevel(int tick) {}
void Level::HandlePress(Vec2 q) {}
void Level::HandleKeysAndRelease() {}
void Level::UpdateToolButtons() {}
void Level::ApplyIntroRules() {}
