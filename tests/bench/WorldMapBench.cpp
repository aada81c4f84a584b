// One frame of the map with every level built, against the frame budget (17 ms).
//
// The whole game is started (offscreen window, shipped layout and art, saves in
// a scratch folder); every one of the 81 levels then gets a network of about
// 250 nodes, the size of a player's finished level: each road's lanes run on
// up onto a roundabout of 48 nodes on layer 1, and every road reaches every other.
// After the traffic has settled, with the whole grid in view at rest:
//
// Simulation: Level::Update of every built level as the map's thumbnail pass
// runs it (staggered ticks, the map's zoom as scale).
// Drawing: WorldMap::Draw with the camera a hair from rest, so that the
// thumbnails stand still and only the drawing is measured.
// Frame: WorldMap::Draw at rest, both together as the player's frame runs them.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "RoundaboutNetwork.h"
#include "TempDir.h"
#include "game/CarPool.h"
#include "game/Level.h"
#include "game/screens/WorldMap.h"
#include "render/Batch.h"
#include "shell/App.h"

namespace {

const int kSettleFrames = 900; // thumbnail frames before measuring: the roads fill with cars

struct World {
    TempDir home;
    bool ready = false;
};

// The game started once, every level built, the whole grid in view at rest.
World& TheWorld()
{
    static World world;
    if (world.ready)
        return world;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_DATA_HOME", world.home.path.c_str(), 1);
    if (chdir(world.home.path.c_str()) != 0)
        return world;
    AppStart();
    if (worldMap == nullptr)
        return world;
    WorldMap& map = *worldMap;
    map.ReturnToMap();
    for (int c = 0; c < map.cellCount; c++)
        LayRoundabout(*map.levels[c]);
    map.ReturnToMap();
    map.camX = map.targetX = map.camY = map.targetY = 0.0f;
    map.zoom = map.targetZoom = (float)map.size;
    for (int f = 0; f < kSettleFrames; f++) {
        map.frame++;
        for (int c = 0; c < map.cellCount; c++)
            map.levels[c]->Update((6 * c) % 30 + map.frame, map.zoom);
    }
    world.ready = true;
    return world;
}

void CountWorld(benchmark::State& state)
{
    int cars = 0, nodes = 0, pairs = 0;
    for (int c = 0; c < worldMap->cellCount; c++) {
        const Level& level = *worldMap->levels[c];
        for (int car = level.firstCar; car != -1; car = carPool.cars[car].next)
            cars++;
        nodes += (int)level.nodes.size();
        for (int i = 0; i < kRoadSlotCount; i++)
            for (int j = 0; j < kRoadSlotCount; j++)
                pairs += level.roadEnds[i].connected[j];
    }
    state.counters["cars"] = cars;
    state.counters["nodes"] = nodes;
    state.counters["pairs"] = pairs;
}

void ThumbnailSimulation(benchmark::State& state)
{
    if (!TheWorld().ready) {
        state.SkipWithError("the game did not start");
        return;
    }
    WorldMap& map = *worldMap;
    for (auto _ : state) {
        map.frame++;
        for (int c = 0; c < map.cellCount; c++)
            if (map.levels[c]->concreteUsed > 0)
                map.levels[c]->Update((6 * c) % 30 + map.frame, map.zoom);
    }
    CountWorld(state);
}
BENCHMARK(ThumbnailSimulation)->Unit(benchmark::kMillisecond);

void MapDraw(benchmark::State& state, bool atRest)
{
    if (!TheWorld().ready) {
        state.SkipWithError("the game did not start");
        return;
    }
    WorldMap& map = *worldMap;
    map.zoom = (float)map.size;
    map.targetZoom = atRest ? map.zoom : std::nextafter(map.zoom, 100.0f);
    for (auto _ : state) {
        map.frame++;
        ResetBatchState();
        map.Draw();
        FlushBatch();
        glFinish();
    }
    map.targetZoom = map.zoom;
}
BENCHMARK_CAPTURE(MapDraw, Drawing, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MapDraw, Frame, true)->Unit(benchmark::kMillisecond);

} // namespace
