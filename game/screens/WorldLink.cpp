// The world map's side of what the levels need of it.
#include "game/WorldLink.h"

#include "game/Level.h"
#include "game/screens/WorldMap.h"

namespace {

// Frames the car-cam rests on the spot where its car arrived before it takes the next.
const int kFollowCooldown = 90;

} // namespace

WorldCells WorldGrid()
{
    WorldCells cells;
    if (worldMap == nullptr)
        return cells;
    cells.levels = worldMap->levels;
    cells.count = worldMap->levels ? worldMap->cellCount : 0;
    if (worldMap->size > 0)
        cells.side = worldMap->size;
    return cells;
}

int WorldFrame()
{
    return worldMap ? worldMap->frame : 0;
}

void WorldReturnToMap()
{
    if (worldMap)
        worldMap->ReturnToMap();
}

void WorldCarSpawned(int cell, int carType, int car, bool playSound, bool offerToCarCam)
{
    if (playSound)
        WorldMap::PlayCarSpawnSound(cell, carType);
    if (offerToCarCam)
        WorldMap::OnCarSpawned(cell, car);
}

void WorldCarHandedOver(int fromCell, int fromCar, int toCell, int toCar)
{
    // The car-cam stays on the same vehicle across the border.
    if (worldMap != nullptr && worldMap->followCar != -1 && worldMap->followCell == fromCell &&
        worldMap->followCar == fromCar) {
        worldMap->followCell = toCell;
        worldMap->followCar = toCar;
    }
}

void WorldCarArrived(const Level& level, int car)
{
    if (level.isActive || worldMap == nullptr)
        return;
    WorldMap& map = *worldMap;
    if (map.carCam <= 0 || map.followCell != level.index || map.followCar != car)
        return;
    map.followCar = -1;
    int side = map.size > 0 ? map.size : 1;
    int row = level.index / side;
    int column = level.index % side;
    bool outerRing = row == 0 || column == 0 || row == side - 1 || column == side - 1;
    if (!outerRing)
        map.followCooldown = kFollowCooldown;
}
