// Route search, one query across a network, beside a plain binary-heap
// Dijkstra on the same network (the yardstick) and the label-correcting search
// it replaced (old).
//
// Networks of about 200, 800, 2,000 and 3,200 nodes, every link 18 units
// (weight 12), so that many routes tie: one-way and two-way street grids
// (corner to corner) and a ring road of two opposed carriageways with
// crossovers every 8 nodes (to the far side).
//
// StreetGridMeasurement: the stopwatch's whole run (10,800 updates) in a level
// whose four edge roads meet a grid of 21 x 14 crossings 45 units apart, its
// one-way streets alternating in direction, where every car's route and
// reroute is a search through cycles with many ties.
// Wall time per run, and the dearest fast-forward frame (30 updates).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "AreaBuilder.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/SimState.h"
#include "game/screens/WorldMap.h"
#include "reference/ReferenceFindPath.h"

namespace {

const float kSpacing = 18.0f; // design units between neighbouring nodes
const int kCrossoverEvery = 8; // ring nodes between two crossovers

enum Network { kOneWayGrid = 0, kTwoWayGrid = 1, kRingRoad = 2 };
enum Search { kNew = 0, kOld = 1, kDijkstra = 2 };

struct GraphLevel {
    WorldMap map{LayoutOnly{}};
    AreaDef area = {};
    std::unique_ptr<Level> level;
    int start = 0;
    int goal = 0;

    GraphLevel(Network network, int nodes)
    {
        worldMap = &map;
        InitGameTables();
        level = std::make_unique<Level>(40, &area);
        if (network == kRingRoad)
            BuildRing(nodes / 2);
        else
            BuildGrid((int)std::lround(std::sqrt((double)nodes)), network == kTwoWayGrid);
    }
    ~GraphLevel() { worldMap = nullptr; }

    void BuildGrid(int side, bool twoWay)
    {
        for (int r = 0; r < side; r++)
            for (int c = 0; c < side; c++)
                level->AddNode(Vec2{c * kSpacing, r * kSpacing}, 0);
        auto at = [side](int r, int c) { return r * side + c; };
        for (int r = 0; r < side; r++) {
            for (int c = 0; c < side; c++) {
                if (c + 1 < side)
                    level->AddLink(at(r, c), at(r, c + 1));
                if (r + 1 < side)
                    level->AddLink(at(r, c), at(r + 1, c));
                if (twoWay && c > 0)
                    level->AddLink(at(r, c), at(r, c - 1));
                if (twoWay && r > 0)
                    level->AddLink(at(r, c), at(r - 1, c));
            }
        }
        goal = side * side - 1;
    }

    // Carriageway 0 runs one way round, carriageway 1 the other, side by side.
    void BuildRing(int perCarriageway)
    {
        const float radius = perCarriageway * kSpacing / 6.2831853f;
        for (int lane = 0; lane < 2; lane++) {
            for (int i = 0; i < perCarriageway; i++) {
                float a = 6.2831853f * (float)i / (float)perCarriageway;
                float r = radius + lane * kSpacing;
                level->AddNode(Vec2{r * std::cos(a), r * std::sin(a)}, 0);
            }
        }
        for (int i = 0; i < perCarriageway; i++) {
            level->AddLink(i, (i + 1) % perCarriageway);
            level->AddLink(perCarriageway + (i + 1) % perCarriageway, perCarriageway + i);
            if (i % kCrossoverEvery == 0) {
                level->AddLink(i, perCarriageway + i);
                level->AddLink(perCarriageway + i, i);
            }
        }
        goal = perCarriageway + perCarriageway / 2;
    }
};

// The yardstick: a binary heap with stale entries skipped, stopping at the goal.
std::vector<int> PlainDijkstra(const std::vector<RoadNode>& nodes, int start, int goal)
{
    std::vector<float> dist(nodes.size(), kNoRouteCost);
    std::vector<int> prev(nodes.size(), -1);
    std::priority_queue<std::pair<float, int>, std::vector<std::pair<float, int>>, std::greater<std::pair<float, int>>>
        heap;
    dist[start] = 0.0f;
    heap.push({0.0f, start});
    while (!heap.empty()) {
        auto [d, u] = heap.top();
        heap.pop();
        if (d > dist[u])
            continue;
        if (u == goal)
            break;
        for (const RoadLink& link : nodes[u].links) {
            float nd = d + (float)link.cost;
            if (nd < dist[link.target]) {
                dist[link.target] = nd;
                prev[link.target] = u;
                heap.push({nd, link.target});
            }
        }
    }
    std::vector<int> route;
    for (int node = goal; prev[node] != -1; node = prev[node])
        route.push_back(node);
    std::reverse(route.begin(), route.end());
    return route;
}

void BM_FindPath(benchmark::State& state)
{
    const Network network = (Network)state.range(0);
    const Search search = (Search)state.range(2);
    GraphLevel graph(network, (int)state.range(1));
    const Level& level = *graph.level;
    size_t length = 0;
    for (auto _ : state) {
        std::vector<int> route = search == kNew ? level.FindPath(graph.start, graph.goal)
            : search == kOld                    ? reference::FindPath(level.nodes, graph.start, graph.goal)
                                                : PlainDijkstra(level.nodes, graph.start, graph.goal);
        length = route.size();
        benchmark::DoNotOptimize(route.data());
    }
    state.counters["nodes"] = (double)level.nodes.size();
    state.counters["routeNodes"] = (double)length;
}
BENCHMARK(BM_FindPath)
    ->ArgNames({"network", "nodes", "search"})
    ->ArgsProduct({{kOneWayGrid, kTwoWayGrid, kRingRoad}, {200, 800, 2025, 3200}, {kNew, kDijkstra, kOld}})
    ->Unit(benchmark::kMicrosecond);

const int kStreetColumns = 21;
const int kStreetRows = 14;
const float kStreetGap = 45.0f; // design units between crossings
const Vec2 kStreetOrigin = {30.0f, 27.0f};
const int kFastForwardTicks = 30;

const int kStreetLinks = 3; // links of one block, 15 units each, room to queue

// One block of street from crossing a to crossing b.
void Street(Level& level, int a, int b)
{
    const Vec2 from = NodePos(level.nodes[a]);
    const Vec2 to = NodePos(level.nodes[b]);
    int previous = a;
    for (int i = 1; i < kStreetLinks; ++i) {
        const float t = (float)i / (float)kStreetLinks;
        const int n = level.AddNode(Vec2{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, 0);
        level.AddLink(previous, n);
        previous = n;
    }
    level.AddLink(previous, b);
}

void BM_StreetGridMeasurement(benchmark::State& state)
{
    WorldMap map{LayoutOnly{}};
    worldMap = &map;
    InitGameTables();
    AreaBuilder b;
    b.Road(0, 0, 4).Shares({0, 40, 30, 30}).Road(1, 15, 4).Shares({40, 0, 30, 30});
    b.Road(2, 7, 0).Shares({30, 30, 0, 40}).Road(3, 7, 9).Shares({30, 30, 40, 0});
    AreaDef area = b.def;
    Level level(kFirstLevelCell, &area);
    level.ResetNetwork();
    const int first = (int)level.nodes.size();
    for (int r = 0; r < kStreetRows; ++r)
        for (int c = 0; c < kStreetColumns; ++c)
            level.AddNode(Vec2{kStreetOrigin.x + c * kStreetGap, kStreetOrigin.y + r * kStreetGap}, 0);
    for (int r = 0; r < kStreetRows; ++r) {
        for (int c = 0; c < kStreetColumns; ++c) {
            const int at = first + r * kStreetColumns + c;
            // One-way streets of alternating direction, as in a city's grid.
            if (c + 1 < kStreetColumns) {
                if (r % 2 == 0)
                    Street(level, at, at + 1);
                else
                    Street(level, at + 1, at);
            }
            if (r + 1 < kStreetRows) {
                if (c % 2 == 0)
                    Street(level, at, at + kStreetColumns);
                else
                    Street(level, at + kStreetColumns, at);
            }
        }
    }
    for (int k = 0; k < 4; ++k) {
        RoadEnd& road = level.roadEnds[k];
        int inLast = road.inNode;
        while (!level.nodes[inLast].links.empty())
            inLast = level.nodes[inLast].links[0].target;
        const int outFirst = level.FindNodeNear(road.laneStart[1], 0.5f, true, 0, -10);
        // Every crossing next to a road's lanes takes its traffic and gives it back.
        for (int n = first; n < first + kStreetColumns * kStreetRows; ++n) { // the crossings
            const Vec2 at = NodePos(level.nodes[n]);
            const Vec2 in = NodePos(level.nodes[inLast]);
            if (std::hypot(at.x - in.x, at.y - in.y) < kStreetGap)
                level.AddLink(inLast, n);
            if (std::hypot(at.x - road.laneStart[1].x, at.y - road.laneStart[1].y) < kStreetGap)
                level.AddLink(n, outFirst);
        }
        for (int j = 0; j < 4; ++j)
            road.connected[j] = (uint8_t)(j != k);
    }
    level.pairsLeft = 0;
    level.networkComplete = 1;
    level.concreteUsed = 100;
    level.Enter(false);

    double worstFrame = 0.0;
    long long ticks = 0;
    for (auto _ : state) {
        level.StartMeasurement();
        level.MeasurementStep();
        ++ticks;
        while (simState == Measuring) {
            const auto begin = std::chrono::steady_clock::now();
            for (int t = 0; t < kFastForwardTicks && simState == Measuring; ++t) {
                level.Update(simTick, 1.0f);
                ++ticks;
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            worstFrame = std::max(worstFrame, ms);
        }
        benchmark::DoNotOptimize(level.efficiency);
    }
    state.counters["ticks"] = benchmark::Counter((double)ticks, benchmark::Counter::kAvgIterations);
    state.counters["worst_frame_ms"] = worstFrame;
    state.counters["efficiency"] = (double)level.efficiency;
    state.counters["nodes"] = (double)level.nodes.size();
    level.ClearCars();
    simState = Editing;
    fastForward = 0;
    worldMap = nullptr;
}
BENCHMARK(BM_StreetGridMeasurement)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
