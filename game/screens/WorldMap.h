#pragma once
// The owner of the whole world: the layout table and one level per cell.
#include <cstdint>

#include "game/AreaDef.h"

class Level;

class WorldMap {
public:
    WorldMap() = default;
    ~WorldMap();
    WorldMap(const WorldMap&) = delete;
    WorldMap& operator=(const WorldMap&) = delete;

    // Reads "areas.bin"; false, with nothing filled, when there is no usable file.
    bool LoadAreas();
    // Writes the layout table back to "areas.bin"; skipped when it cannot be written.
    void SaveAreas();

    // Hooks of the car spawner, reaching the map through worldMap: the spawn
    // sound of a new car, and the car-cam's pick-up of a new car.
    static void PlayCarSpawnSound(int cell, int carType);
    static void OnCarSpawned(int cell, int car);

    int size = 9;             // grid side N; the rest of the game assumes 9
    int cellCount = 0;        // N * N
    AreaDef* areas = nullptr; // owned, cellCount records, row-major
    Level** levels = nullptr; // owned, cellCount owned levels, same order

    float zoom = 1.0f;        // cells across the screen
    float targetZoom = 1.0f;  // zoom the camera is heading for
    int spawnSoundCount[kRoadSlotCount] = {};  // "spawncar" sounds this frame, per car type
    int carCam = 0;           // 0 off, 1 armed (waiting for a car), 2 following
    int followCell = -1;      // cell of the followed car, -1 none
    int followCar = -1;       // pool index of the followed car, -1 none
    int followCooldown = 0;   // frames before the car-cam may take another car
};

extern WorldMap* worldMap;
