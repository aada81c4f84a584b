#include "game/LevelHud.h"

#include "game/Level.h"

std::string statusMessage;
int messageTimer = 0;
bool rampHintLatch = false;

// Not built yet.
void Level::DrawHud() {}
