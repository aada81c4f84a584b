#include "game/Level.h"

// Not built yet.
void Level::Draw() {}
void Level::DrawLots(bool bridgeable, float scale) {}
void Level::DrawRoadLayer(int layer, bool drawShadow, float scale) {}
void Level::DrawCars(int layer, float scale) {}
void Level::DrawHighwaySigns() {}
