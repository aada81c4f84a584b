// Route search over a road graph of 2,000 nodes: the baseline for later work.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/GameTables.h"
#include "game/Level.h"
#include "game/screens/WorldMap.h"

const int kColumns = 50;  // 50 x 40 = 2,000 nodes
const int kRows = 40;
const float kSpacing = 18.0f;  // design units between neighbouring nodes

struct GraphLevel {
    WorldMap map{LayoutOnly{}};
    AreaDef area = {};
    std::unique_ptr<Level> level;

    // A grid of one-way streets: every node links right and down, and with twoWay
    // also left and up, so that the search has cycles to correct labels on.
    explicit GraphLevel(bool twoWay)
    {
        worldMap = &map;
        InitGameTables();
        level = std::make_unique<Level>(40, &area);
        for (int r = 0; r < kRows; r++)
            for (int c = 0; c < kColumns; c++)
                level->AddNode(Vec2{c * kSpacing, r * kSpacing}, 0);
        auto at = [](int r, int c) { return r * kColumns + c; };
        for (int r = 0; r < kRows; r++) {
            for (int c = 0; c < kColumns; c++) {
                if (c + 1 < kColumns)
                    level->AddLink(at(r, c), at(r, c + 1));
                if (r + 1 < kRows)
                    level->AddLink(at(r, c), at(r + 1, c));
                if (twoWay && c > 0)
                    level->AddLink(at(r, c), at(r, c - 1));
                if (twoWay && r > 0)
                    level->AddLink(at(r, c), at(r - 1, c));
            }
        }
    }
    ~GraphLevel() { worldMap = nullptr; }
};

static void FindPathCornerToCorner(benchmark::State& state)
{
    GraphLevel graph(state.range(0) != 0);
    const int goal = kRows * kColumns - 1;
    size_t length = 0;
    for (auto _ : state) {
        std::vector<int> route = graph.level->FindPath(0, goal);
        length = route.size();
        benchmark::DoNotOptimize(route.data());
    }
    state.counters["routeNodes"] = (double)length;
}
BENCHMARK(FindPathCornerToCorner)->ArgName("twoWay")->Arg(0)->Arg(1);
