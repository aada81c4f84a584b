// Feeds each input to the world map as "areas.bin". An accepted layout must
// build all 81 levels, whose roads, once joined, carry traffic for a few
// spawn rounds with every car accounted for.
#include <cstdint>
#include <string>

#include "FuzzCommon.h"
#include "base/Paths.h"
#include "base/Utils.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/screens/WorldMap.h"

static const int kTicks = 61; // three spawn rounds, 30 ticks apart
static const int kLaneWalkLimit = 64; // nodes; a lane stub is far shorter

// The last node of a lane, following its main continuation.
static int LaneEnd(const Level& level, int node)
{
    for (int step = 0; step < kLaneWalkLimit && !level.nodes[node].links.empty(); step++)
        node = level.nodes[node].links[0].target;
    return node;
}

// Every road's inbound lane straight into every other road's outbound lane, and
// each pair the graph now links marked connected, as the road tool would.
static void JoinEveryRoad(Level& level)
{
    for (int from = 0; from < kRoadSlotCount; from++) {
        if (level.roadEnds[from].inNode < 0)
            continue;
        const int end = LaneEnd(level, level.roadEnds[from].inNode);
        for (int to = 0; to < kRoadSlotCount; to++)
            if (to != from && level.roadEnds[to].outNode >= 0 && level.roadEnds[to].outNode != end)
                level.AddLink(end, level.roadEnds[to].outNode);
    }
    for (int from = 0; from < kRoadSlotCount; from++)
        for (int to = 0; to < kRoadSlotCount; to++) {
            const RoadEnd& source = level.roadEnds[from];
            const int outNode = level.roadEnds[to].outNode;
            if (source.inNode >= 0 && outNode >= 0 && !level.FindPath(source.inNode, outNode).empty())
                level.roadEnds[from].connected[to] = 1;
        }
}

// The level's car list runs both ways through cars in use; returns its length.
static int CheckCarList(const Level& level)
{
    int count = 0;
    int previous = -1;
    for (int c = level.firstCar; c != -1; c = carPool.cars[c].next) {
        Check(c >= 0 && c < kCarPoolSize);
        Check(++count <= kCarPoolSize);
        const Car& car = carPool.cars[c];
        Check(car.id == c && car.prev == previous);
        Check(car.destRoad >= 0 && car.destRoad < kRoadSlotCount);
        for (int node : car.path)
            Check(node >= 0 && node < (int)level.nodes.size());
        previous = c;
    }
    return count;
}

static int FreeCarCount()
{
    int count = 0;
    for (int c = carPool.freeCarHead; c != -1 && count <= kCarPoolSize; c = carPool.cars[c].nextFree)
        count++;
    return count;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dataDir = FuzzScratchFolder("world");
    InitGameTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile(GetAreasFilePath(), data, size))
        return 0;
    WorldMap map{LayoutOnly{}};
    worldMap = &map;
    if (!map.LoadAreas()) {
        Check(map.areas == nullptr);
        worldMap = nullptr;
        return 0;
    }
    Check(map.size == 9 && map.cellCount == 81 && map.areas != nullptr);
    map.levels = new Level*[map.cellCount];
    for (int c = 0; c < map.cellCount; c++) {
        map.levels[c] = new Level(c, &map.areas[c]);
        map.levels[c]->ResetNetwork();
        JoinEveryRoad(*map.levels[c]);
    }
    randomState = 1;
    for (int tick = 0; tick < kTicks; tick++)
        for (int c = 0; c < map.cellCount; c++)
            map.levels[c]->Update(tick, 1.0f);
    int cars = 0;
    for (int c = 0; c < map.cellCount; c++) {
        const Level& level = *map.levels[c];
        for (const RoadEnd& road : level.roadEnds) {
            Check(road.inNode >= -1 && road.inNode < (int)level.nodes.size());
            Check(road.outNode >= -1 && road.outNode < (int)level.nodes.size());
        }
        cars += CheckCarList(level);
    }
    Check(cars + FreeCarCount() == kCarPoolSize);
    for (int c = 0; c < map.cellCount; c++)
        map.levels[c]->ClearCars();
    Check(FreeCarCount() == kCarPoolSize);
    // The map's destructor deletes the levels and the layout and lets go of worldMap.
    return 0;
}
