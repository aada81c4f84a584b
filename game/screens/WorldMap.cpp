#include "game/screens/WorldMap.h"

#include "game/Level.h"
#include "sound/SoundEffects.h"

WorldMap* worldMap = nullptr;

WorldMap::~WorldMap()
{
    if (levels) {
        for (int c = 0; c < cellCount; c++)
            delete levels[c];
        delete[] levels;
    }
    delete[] areas;
    if (worldMap == this)
        worldMap = nullptr;
}

void WorldMap::PlayCarSpawnSound(int cell, int carType)
{
    // Up close every car is heard; far out at most this many per type per frame.
    const int kSoundsPerTypePerFrame = 2;
    const float kCloseZoom = 2.0f;
    WorldMap* map = worldMap;
    if (map == nullptr)
        return;
    float pitch = 0.7f + 0.1f * (float)carType;
    if (map->targetZoom < kCloseZoom) {
        PlaySample(kSoundSpawncar, 30, pitch, 0);
        return;
    }
    if (carType < 0 || carType >= kRoadSlotCount || map->spawnSoundCount[carType] >= kSoundsPerTypePerFrame)
        return;
    map->spawnSoundCount[carType] += 1;
    int volume = 32 - (int)map->zoom;
    int side = map->size > 0 ? map->size : 1;
    // targetZoom is at least 2 here, so the divisor is never 0.
    int pan = ((cell % side) - side / 2) * 200 / ((int)map->targetZoom - 1);
    PlaySample(kSoundSpawncar, volume, pitch, pan);
}

void WorldMap::OnCarSpawned(int cell, int car)
{
    WorldMap* map = worldMap;
    if (map == nullptr || map->carCam <= 0 || map->followCar != -1 || map->followCooldown != 0)
        return;
    map->followCell = cell;
    map->followCar = car;
    map->carCam = 2;
}

// Not built yet.
void WorldMap::Update() {}
void WorldMap::Draw() {}
void WorldMap::ReturnToMap() {}
void WorldMap::StartOver() {}
void WorldMap::RebuildArea(int cell) {}
