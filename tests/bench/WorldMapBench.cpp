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

#include "TempDir.h"
#include "game/CarPool.h"
#include "game/Level.h"
#include "game/screens/WorldMap.h"
#include "render/Batch.h"
#include "shell/App.h"

namespace {

const int kRingNodes = 48; // the roundabout of every level
const float kRingRadius = 170.0f; // design units around the level's centre
const float kChainStep = 20.0f; // design units between the nodes of a connecting road
const int kSettleFrames = 900; // thumbnail frames before measuring: the roads fill with cars

// A road of nodes every kChainStep from a to b on one layer, logged so that it
// has a mesh; returns its first node.
int LayRoad(Level& level, Vec2 a, Vec2 b, int layer)
{
    float length = std::hypot(b.x - a.x, b.y - a.y);
    int steps = (int)(length / kChainStep) + 1;
    int first = (int)level.nodes.size();
    for (int i = 0; i <= steps; i++) {
        float t = (float)i / (float)steps;
        int node = level.AddNode(Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, layer);
        if (i > 0)
            level.AddLink(node - 1, node);
        level.StrokePoint(layer, node, 0);
    }
    level.StrokePenUp(layer);
    return first;
}

int LaneEnd(const Level& level, int node)
{
    while (node >= 0 && !level.nodes[(size_t)node].links.empty())
        node = level.nodes[(size_t)node].links[0].target;
    return node;
}

int LaneFirst(const Level& level, int k)
{
    for (size_t n = 0; n < level.nodes.size(); n++)
        if (level.nodes[n].inDegree == 0 && LaneEnd(level, (int)n) == level.roadEnds[k].outNode)
            return (int)n;
    return -1;
}

// The ring node nearest to a point.
int NearestOnRing(const Level& level, int ring, Vec2 p)
{
    int best = ring;
    float bestDist = 1e30f;
    for (int i = 0; i < kRingNodes; i++) {
        const RoadNode& n = level.nodes[(size_t)(ring + i)];
        float d = (n.x - p.x) * (n.x - p.x) + (n.y - p.y) * (n.y - p.y);
        if (d < bestDist) {
            bestDist = d;
            best = ring + i;
        }
    }
    return best;
}

void LayRoundabout(Level& level)
{
    if (level.roadCount < 2)
        return;
    // The lanes' ends, found before the roundabout closes a loop for the walk to run round.
    int deadEnds[kRoadSlotCount], mouths[kRoadSlotCount];
    for (int k = 0; k < kRoadSlotCount; k++) {
        deadEnds[k] = level.HasRoad(k) ? LaneEnd(level, level.roadEnds[k].inNode) : -1;
        mouths[k] = level.HasRoad(k) ? LaneFirst(level, k) : -1;
    }
    const Vec2 centre = {480.0f, 320.0f};
    int ring = (int)level.nodes.size();
    for (int i = 0; i < kRingNodes; i++) {
        float angle = 6.2831853f * (float)i / (float)kRingNodes;
        level.AddNode(Vec2{centre.x + kRingRadius * std::cos(angle), centre.y + kRingRadius * std::sin(angle)}, 1);
    }
    for (int i = 0; i <= kRingNodes; i++) {
        if (i > 0)
            level.AddLink(ring + i - 1, ring + i % kRingNodes);
        level.StrokePoint(1, ring + i % kRingNodes, 0);
    }
    level.StrokePenUp(1);

    for (int k = 0; k < kRoadSlotCount; k++) {
        int deadEnd = deadEnds[k];
        if (deadEnd >= 0) {
            const RoadNode& d = level.nodes[(size_t)deadEnd];
            int onto = NearestOnRing(level, ring, Vec2{d.x, d.y});
            const RoadNode& r = level.nodes[(size_t)onto];
            int first = LayRoad(level, Vec2{d.x, d.y}, Vec2{r.x, r.y}, 1);
            level.AddLink(deadEnd, first);
            level.AddLink((int)level.nodes.size() - 1, onto);
        }
        int mouth = mouths[k];
        if (mouth >= 0) {
            const RoadNode& m = level.nodes[(size_t)mouth];
            int from = NearestOnRing(level, ring, Vec2{m.x, m.y});
            const RoadNode& r = level.nodes[(size_t)from];
            int first = LayRoad(level, Vec2{r.x, r.y}, Vec2{m.x, m.y}, 1);
            level.AddLink(from, first);
            level.AddLink((int)level.nodes.size() - 1, mouth);
        }
    }
    for (int i = 0; i < kRoadSlotCount; i++)
        for (int j = 0; j < kRoadSlotCount; j++)
            if (i != j && level.HasRoad(i) && level.HasRoad(j))
                level.roadEnds[i].connected[j] =
                    !level.FindPath(level.roadEnds[i].inNode, level.roadEnds[j].outNode).empty();
    level.concreteUsed = (int)level.nodes.size();
}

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
