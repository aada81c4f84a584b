// The traffic's share of the frame budget (17 ms).
//
// OpenLevel/N: one fast-forward frame (30 updates) of the open level carrying
// N cars, spread evenly over three long serpentine roads on the three layers,
// so every car is in the one pair scan. Up to 500 cars all keep moving; 2,048
// (the whole pool) stand bumper to bumper. Reported per frame and per car tick.
//
// PairScan/N/old: the touching-car scan alone on the same cars, the scan of
// every pair it replaced (old = 1) beside the bucketed one (old = 0).
//
// Thumbnails/scale: one frame of the map's live thumbnails: Level::Update of
// all 81 levels, each built with four edge roads joined to each other and
// handing its cars over to its neighbours, after the traffic has settled.
// Scale 9 is the whole grid (the interaction passes thinned to every 4th
// tick), 0.5 the car-cam (every pass every tick).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "RoadBuilder.h"
#include "base/Utils.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/SimState.h"
#include "game/Traffic.h"
#include "game/screens/WorldMap.h"
#include "reference/ReferenceCarInteraction.h"

namespace {

// Serpentine rows, design units: 14 rows 45 apart across the level.
const int kRows = 14;
const float kRowGap = 45.0f;
const float kLeft = 20.0f;
const float kRight = 940.0f;
const int kLinksPerRow = 46; // nodes 20 units apart
// Ticks between two re-placings of the cars; they drive at most 2 units a tick,
// and the last stretch of each road is kept free for that.
const int kRefillTicks = 400;
const float kFreeTail = 2.0f * kRefillTicks + 100.0f;
const int kFrameTicks = 30; // updates of one fast-forward frame

struct OpenLevel {
    std::unique_ptr<WorldMap> map;
    std::unique_ptr<AreaDef> area;
    std::unique_ptr<Level> level;
    int first[kLayerCount] = {};
    int cars = 0;
};

// Road k (0..2) sends nothing, so only the placed cars drive; they run from
// road k to road k + 3 along the serpentine on layer k.
void BuildSerpentines(OpenLevel& open)
{
    open.map = std::make_unique<WorldMap>(LayoutOnly{});
    worldMap = open.map.get();
    InitGameTables();
    open.area = std::make_unique<AreaDef>();
    const int places[6][2] = {{0, 2}, {0, 4}, {0, 6}, {15, 2}, {15, 4}, {15, 6}};
    for (int k = 0; k < 6; ++k) {
        AreaEntry& e = open.area->entries[k];
        e.kind = kKindPresent;
        e.x = (int8_t)places[k][0];
        e.y = (int8_t)places[k][1];
        e.w = 1;
        e.h = 2;
    }
    open.level = std::make_unique<Level>(40, open.area.get());
    Level& level = *open.level;
    level.isActive = 1;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        int previous = -1;
        for (int row = 0; row < kRows; ++row) {
            float y = 20.0f + kRowGap * row;
            bool east = row % 2 == 0;
            int first = Chain(level, {east ? kLeft : kRight, y}, {east ? kRight : kLeft, y}, kLinksPerRow, layer);
            if (previous != -1)
                level.AddLink(previous, first);
            else
                open.first[layer] = first;
            previous = first + kLinksPerRow;
        }
        Connect(level, layer, open.first[layer], layer + 3, previous);
    }
}

void PlaceCars(OpenLevel& open, int count)
{
    Level& level = *open.level;
    level.ClearCars();
    for (RoadNode& node : level.nodes)
        node.reservedBy = -1;
    int perLayer[kLayerCount] = {count / 3 + (count % 3 > 0), count / 3 + (count % 3 > 1), count / 3};
    for (int layer = 0; layer < kLayerCount; ++layer) {
        int routeNodes = (int)level.FindPath(level.roadEnds[layer].inNode, level.roadEnds[layer + 3].outNode).size();
        int usable = routeNodes - (int)(kFreeTail / 20.0f) - 2;
        for (int i = 0; i < perLayer[layer]; ++i) {
            Car* car = level.SpawnCar(layer, layer + 3, false);
            if (car == nullptr)
                break;
            // More cars than nodes share links, never a spot.
            const float along = (float)usable * (float)i / (float)perLayer[layer];
            const int at = 1 + (int)along;
            PlaceOnRoute(level, *car, at, 1.0f + 18.0f * (1.0f - (along - (float)(at - 1))));
            car->layer = layer;
            car->speed = 1.5f;
        }
    }
    open.cars = CarCount(level);
}

void BM_OpenLevel(benchmark::State& state)
{
    OpenLevel open;
    BuildSerpentines(open);
    simState = Editing;
    const int cars = (int)state.range(0);
    PlaceCars(open, cars);
    int tick = 1;
    long long carTicks = 0;
    for (auto _ : state) {
        for (int t = 0; t < kFrameTicks; ++t) {
            open.level->Update(tick, 1.0f);
            carTicks += CarCount(*open.level);
            if (++tick % kRefillTicks == 0) {
                state.PauseTiming();
                PlaceCars(open, cars);
                state.ResumeTiming();
            }
        }
    }
    state.counters["cars"] = benchmark::Counter((double)carTicks / kFrameTicks, benchmark::Counter::kAvgIterations);
    state.counters["per_car"] =
        benchmark::Counter((double)carTicks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    open.level->ClearCars();
    worldMap = nullptr;
}
BENCHMARK(BM_OpenLevel)->Arg(50)->Arg(200)->Arg(500)->Arg(kCarPoolSize)->Unit(benchmark::kMicrosecond);

void BM_PairScan(benchmark::State& state)
{
    OpenLevel open;
    BuildSerpentines(open);
    simState = Editing;
    PlaceCars(open, (int)state.range(0));
    const bool old = state.range(1) != 0;
    for (auto _ : state) {
        if (old)
            reference::InteractionPass(*open.level);
        else
            InteractionPass(*open.level);
    }
    state.counters["cars"] = (double)CarCount(*open.level);
    open.level->ClearCars();
    worldMap = nullptr;
}
BENCHMARK(BM_PairScan)
    ->ArgNames({"cars", "old"})
    ->ArgsProduct({{50, 200, 500, kCarPoolSize}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Cells of four edge roads: 0 left, 1 right, 2 top, 3 bottom, each continuing
// into the neighbour's opposite road.
void MakeCell(int cell, AreaDef& def)
{
    struct Place {
        int x, y, w, h;
        uint8_t partner;
    };
    const Place places[4] = {{0, 4, 1, 2, 1}, {15, 4, 1, 2, 0}, {7, 0, 2, 1, 3}, {7, 9, 2, 1, 2}};
    const int shares[4][4] = {{0, 40, 30, 30}, {40, 0, 30, 30}, {30, 30, 0, 40}, {30, 30, 40, 0}};
    for (int k = 0; k < 4; ++k) {
        AreaEntry& e = def.entries[k];
        e.kind = kKindPresent;
        e.x = (int8_t)places[k].x;
        e.y = (int8_t)places[k].y;
        e.w = (int8_t)places[k].w;
        e.h = (int8_t)places[k].h;
        e.partner = places[k].partner;
        for (int j = 0; j < 4; ++j)
            e.share[j] = (int8_t)shares[k][j];
    }
}

// The lane stubs, each road's inbound stub joined straight to every other
// road's outbound stub, and the cell counted as built.
void LayCell(Level& level)
{
    level.ResetNetwork();
    int inLast[kRoadSlotCount];
    int outFirst[kRoadSlotCount];
    for (int k = 0; k < kRoadSlotCount; ++k) {
        inLast[k] = outFirst[k] = -1;
        const RoadEnd& road = level.roadEnds[k];
        if (road.inNode != -1) {
            int n = road.inNode;
            while (!level.nodes[n].links.empty())
                n = level.nodes[n].links[0].target;
            inLast[k] = n;
        }
        if (road.outNode != -1)
            outFirst[k] = level.FindNodeNear(road.laneStart[1], 0.5f, true, 0, -10);
    }
    for (int k = 0; k < kRoadSlotCount; ++k) {
        for (int j = 0; j < kRoadSlotCount; ++j) {
            if (j == k || inLast[k] == -1 || outFirst[j] == -1)
                continue;
            level.AddLink(inLast[k], outFirst[j]);
            level.roadEnds[k].connected[j] = 1;
        }
    }
    level.pairsLeft = 0;
    level.networkComplete = 1;
    level.concreteUsed = 100;
}

// One drawn frame's updates of the thumbnails, as the map runs them.
void ThumbnailFrame(TestWorld& world, int frame, float scale)
{
    for (int cell = 0; cell < world.map.cellCount; ++cell)
        world[cell].Update((6 * cell) % 30 + frame, scale);
}

int WorldCars(TestWorld& world)
{
    int n = 0;
    for (int cell = 0; cell < world.map.cellCount; ++cell)
        n += CarCount(world[cell]);
    return n;
}

void BM_Thumbnails(benchmark::State& state)
{
    const float scale = state.range(0) == 0 ? 0.5f : (float)state.range(0);
    worldMap = nullptr;
    InitGameTables();
    simState = Editing;
    TestWorld world(MakeCell, LayCell);
    world.map.zoom = world.map.targetZoom = scale;
    randomState = 2558;
    // Let the traffic fill the world and settle first.
    const int kWarmUpFrames = 3000;
    int frame = 0;
    for (; frame < kWarmUpFrames; ++frame)
        ThumbnailFrame(world, frame, scale);
    long long cars = 0;
    for (auto _ : state) {
        ThumbnailFrame(world, frame++, scale);
        cars += WorldCars(world);
    }
    state.counters["cars"] = benchmark::Counter((double)cars, benchmark::Counter::kAvgIterations);
}
// Arg 0 stands for the car-cam's scale 0.5.
BENCHMARK(BM_Thumbnails)->Arg(9)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
