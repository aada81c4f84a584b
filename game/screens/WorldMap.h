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

    int size = 9;             // grid side N; the rest of the game assumes 9
    int cellCount = 0;        // N * N
    AreaDef* areas = nullptr; // owned, cellCount records, row-major
    Level** levels = nullptr; // owned, cellCount owned levels, same order
};

extern WorldMap* worldMap;
