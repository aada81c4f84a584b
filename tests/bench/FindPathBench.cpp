// Route search, one query across a network, beside a plain binary-heap
// Dijkstra on the same network (the yardstick) and the label-correcting search
// it replaced (old).
//
// Networks of about 200, 800, 2,000 and 3,200 nodes, every link 18 units
// (weight 12), so that many routes tie: one-way and two-way street grids
// (corner to corner) and a ring road of two opposed carriageways with
// crossovers every 8 nodes (to the far side).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "reference/ReferenceFindPath.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/screens/WorldMap.h"

namespace {

const float kSpacing = 18.0f;  // design units between neighbouring nodes
const int kCrossoverEvery = 8;  // ring nodes between two crossovers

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
        std::vector<int> route = search == kNew   ? level.FindPath(graph.start, graph.goal)
                                 : search == kOld ? reference::FindPath(level.nodes, graph.start, graph.goal)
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

} // namespace
