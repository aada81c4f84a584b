#pragma once
// The traffic passes that bring cars into a level and pass a thumbnail's cars
// on to the neighbouring cell.
class Level;

const int kSpawnRateRows = 8;
// Scale of the spawn chance, in percent, by Level::spawnRateIndex.
extern const int SpawnRateTable[kSpawnRateRows];
// The rows the open level and the thumbnails use.
const int kOpenSpawnRate = 5;
const int kThumbnailSpawnRate = 2;

// First pass of every update: gives each road end its chance of a new car.
void SpawnPass(Level& level, int tick);
// Thumbnails only: offers the first car at its border to the neighbouring cell.
void HandOverPass(Level& level);
