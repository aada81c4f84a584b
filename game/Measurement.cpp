#include "game/Level.h"
#include "game/SimState.h"

// Not built yet.
void Level::StartMeasurement() {}
void Level::MeasurementStep() {}
