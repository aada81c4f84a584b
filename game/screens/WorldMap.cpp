#include "game/screens/WorldMap.h"

#include "game/Level.h"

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
