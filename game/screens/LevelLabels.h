#pragma once
// The level numbers the map writes on its cells.
#include "game/AreaDef.h"

const int kLevelLabelCount = kWorldSide * kWorldSide;

// Two characters per cell, row-major: the level's number right-aligned, the
// numbers spiralling out from the centre; the intro cell has none.
extern const char* const LevelLabelTable[kLevelLabelCount];
