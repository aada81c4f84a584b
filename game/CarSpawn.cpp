// Where cars come from and where the thumbnails' cars go: new cars at the road
// ends, cars arriving from a neighbouring cell, and the hand-over of a
// thumbnail's cars to that neighbour.
#include "game/CarSpawn.h"

#include <cassert>
#include <cmath>
#include <vector>

#include "base/Utils.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/SimState.h"
#include "game/Traffic.h"
#include "game/WorldLink.h"

namespace {

// Spawn chance per road and visit, per 10,000, scaled by the level's row.
const int kChanceScale = 10000;
// Ticks between two spawn visits of the level; even and odd roads alternate.
const int kSpawnStep = 30;
// Ticks of one rush-hour cycle, and the tick within it where the quiet half begins.
const int kRushCycle = 1800;
const int kRushBusyTicks = 900;
// Route index a car from a neighbouring cell starts driving toward: its first
// nodes lie outside this level, where the neighbour drew it.
const int kNeighbourStartIndex = 5;
const int kLocalStartIndex = 1;
// Destination styles that change the type of the cars bound there.
const int kStyleRandomTypes = 32;
const int kStyleTypesByShares = 13;

const AreaEntry& Entry(const Level& level, int k)
{
    return level.area->entries[k];
}

// Walks the present road ends, taking each share of entry from d; the first
// road at which d goes negative, -1 when none.
int PickByShares(const Level& level, const AreaEntry& entry, int d)
{
    for (int j = 0; j < kRoadSlotCount; ++j) {
        if (!level.HasRoad(j))
            continue;
        d -= (int8_t)entry.share[j];
        if (d < 0)
            return j;
    }
    return -1;
}

// Half of the way to certainty, in steps of 1%.
int Busier(int p)
{
    return p + ((100 - p / 100) / 2) * 100;
}

// Whether the level of a world cell has roads built on it.
bool NeighbourBuilt(int cell)
{
    const WorldCells world = WorldGrid();
    if (world.levels == nullptr || cell < 0 || cell >= world.count)
        return false;
    const Level* level = world.levels[cell];
    return level != nullptr && level->concreteUsed > 0;
}

} // namespace

const int SpawnRateTable[kSpawnRateRows] = {0, 10, 45, 50, 66, 100, 100, 100};

// A new car at road end from, bound for road end to; null when there is no
// room on the route or in the pool.
Car* Level::SpawnCar(int from, int to, bool fromNeighbour)
{
    assert(from >= 0 && from < kRoadSlotCount && to >= 0 && to < kRoadSlotCount && "road ends are 0..6");
    if (from < 0 || from >= kRoadSlotCount || to < 0 || to >= kRoadSlotCount)
        return nullptr;
    int inNode = roadEnds[from].inNode;
    int outNode = roadEnds[to].outNode;
    if (inNode < 0 || outNode < 0)
        return nullptr;
    std::vector<int> route = FindPath(inNode, outNode);
    int s = fromNeighbour ? kNeighbourStartIndex : kLocalStartIndex;
    if ((int)route.size() <= s + 1)
        return nullptr;
    if (nodes[route[s]].reservedBy != -1 || nodes[route[s + 1]].reservedBy != -1)
        return nullptr;
    int c = carPool.Take();
    if (c == -1)
        return nullptr;
    Car& car = carPool.cars[c];
    car.id = c;
    car.age = 0;
    car.lastReroute = 0;
    car.ticksOnLink = 0;
    car.layer = 0;
    car.speed = 1.0f;
    car.lastNode = -1;
    car.path.assign(route.begin(), route.end());
    car.pathIndex = s;
    car.destRoad = to;
    car.type = to;

    if (!isActive) {
        car.type = (int)Random(kCarTypeCount);
    } else {
        const AreaEntry& dest = Entry(*this, to);
        if (dest.style == kStyleRandomTypes) {
            car.type = (int)Random(kCarTypeCount);
        } else if (dest.style == kStyleTypesByShares && roadEnds[to].demandSum > 0) {
            int d = (int)Random((uint32_t)roadEnds[to].demandSum);
            int j = PickByShares(*this, dest, d);
            if (j != -1)
                car.type = j;
        }
    }

    car.pos = NodePos(nodes[route[s - 1]]);
    AimAtNode(*this, car, route[s]);
    car.heading = std::atan2(car.dir.y, car.dir.x);
    car.targetHeading = car.heading;
    car.headingCos = car.dir.x;
    car.headingSin = car.dir.y;
    car.blocked = 0;
    car.stopDist = 0.0f;
    car.decelLimit = 0.0f;

    carPool.LinkAtHead(firstCar, c);

    if (!fromNeighbour)
        WorldCarSpawned(index, car.type, c, !isActive || simState == Measuring, !isActive);
    return &car;
}

bool Level::SpawnCarFromNeighbour(int road, int fromCell, const Car& source)
{
    // A damaged layout can name a partner slot that is no road: such a car has
    // nowhere to go here.
    if (road < 0 || road >= kRoadSlotCount)
        return true;
    const RoadEnd& arriving = roadEnds[road];
    int candidates[kRoadSlotCount];
    int candidateCount = 0;
    for (int j = 0; j < kRoadSlotCount; ++j) {
        if (HasRoad(j) && arriving.connected[j])
            candidates[candidateCount++] = j;
    }
    if (candidateCount == 0)
        return true;
    int dest = -1;
    // A road that sends nothing has no inbound lane and so no candidates; a
    // damaged save can still flag one connected, and a draw from an empty range
    // would fault: such a car goes straight to the candidates.
    if (arriving.demandSum != 0) {
        int d = (int)Random((uint32_t)arriving.demandSum);
        dest = PickByShares(*this, Entry(*this, road), d);
    }
    if (dest == -1 || !arriving.connected[dest])
        dest = candidates[Random((uint32_t)candidateCount)];

    Car* car = SpawnCar(road, dest, true);
    if (car == nullptr)
        return false;
    car->type = source.type;
    car->speed = source.speed;
    car->heading = source.heading;
    car->dir = source.dir;

    WorldCarHandedOver(fromCell, source.id, index, car->id);
    return true;
}

void Level::ClearCars()
{
    int c = firstCar;
    while (c != -1) {
        int after = carPool.cars[c].next;
        carPool.Free(c);
        c = after;
    }
    firstCar = -1;
    for (RoadEnd& road : roadEnds)
        road.waitingCars = 0;
    jamFrames = 0;
}

void SpawnPass(Level& level, int tick)
{
    level.spawnRateIndex = level.isActive ? kOpenSpawnRate : kThumbnailSpawnRate;
    int rate = SpawnRateTable[level.spawnRateIndex];
    if (tick % kSpawnStep != 0 || level.roadCount <= 1)
        return;
    int otherRoads = level.roadCount - 1;
    for (int k = PositiveMod(tick / kSpawnStep, 2); k < kRoadSlotCount; k += 2) {
        RoadEnd& road = level.roadEnds[k];
        if (!level.HasRoad(k) || road.demandSum == 0)
            continue;
        if (!level.isActive) {
            // A built neighbour hands its cars over; they do not spawn here too.
            if (road.neighbourCell != -1 && NeighbourBuilt(road.neighbourCell))
                continue;
            road.waitingCars = 0;
        }
        int p = road.demandSum * rate * 2 / otherRoads;
        if (level.isActive) {
            if (level.busyRoads)
                p = Busier(p);
            if (level.rushHour) {
                int m = PositiveMod(tick, kRushCycle);
                p = m > kRushBusyTicks ? rate * 10 / otherRoads : Busier(p);
            }
        }
        int r = (int)Random(kChanceScale);
        bool arrival = r < p;
        if (!arrival && road.waitingCars <= 0)
            continue;
        int d = (int)Random((uint32_t)road.demandSum);
        int j = PickByShares(level, Entry(level, k), d);
        if (j == -1 || !road.connected[j])
            continue;
        Car* car = level.SpawnCar(k, j, false);
        if (car != nullptr) {
            if (level.index == kIntroCell)
                car->type = (int)Random(kCarTypeCount);
            if (road.waitingCars > 0)
                road.waitingCars -= 1;
        } else if (arrival && level.isActive) {
            road.waitingCars += 1;
        }
    }
}

void HandOverPass(Level& level)
{
    const WorldCells world = WorldGrid();
    if (world.levels == nullptr)
        return;
    for (int c = level.firstCar; c != -1; c = carPool.cars[c].next) {
        Car& car = carPool.cars[c];
        int length = (int)car.path.size();
        if (car.blocked || length < 4 || car.pathIndex < length - 3)
            continue;
        int neighbour = level.roadEnds[car.destRoad].neighbourCell;
        if (neighbour < 0 || neighbour >= world.count)
            continue;
        Level* next = world.levels[neighbour];
        int road = Entry(level, car.destRoad).partner;
        if (next == nullptr || next->SpawnCarFromNeighbour(road, level.index, car)) {
            carPool.Release(level.firstCar, c);
        } else {
            // It waits at the border until the neighbour has room.
            StopCar(car);
        }
        return;
    }
}
