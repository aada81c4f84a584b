// The stopwatch's whole run: 10,800 updates of the open level, wall time.
//
// Measurement: four edge roads, every one sending to every other, each
// road's inbound lane drawn with the road tool to every other road's outbound
// lane, so that the twelve strokes cross in ground junctions. Each iteration is one measurement from
// the stopwatch's press to its result; "ticks" counts the updates it ran
// (fewer would mean the network jammed), "cars" the mean cars per update.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "AreaBuilder.h"
#include "RoadBuilder.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/RoadTool.h"
#include "game/SimState.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"

namespace {

const float kPenStep = 10.0f; // design units the pointer moves per drawn tick
const int kMaxPenTicks = 200; // farther than any stroke across the level

// Left, right, top and bottom roads; every pair sends traffic.
void MakeArea(AreaDef& def)
{
    AreaBuilder b;
    b.Road(0, 0, 4).Shares({0, 40, 30, 30}).Road(1, 15, 4).Shares({40, 0, 30, 30});
    b.Road(2, 7, 0).Shares({30, 30, 0, 40}).Road(3, 7, 9).Shares({30, 30, 40, 0});
    def = b.def;
}

int LaneLast(const Level& level, int node)
{
    while (!level.nodes[node].links.empty())
        node = level.nodes[node].links[0].target;
    return node;
}

// One stroke with the pointer, from a node's place to another's, a few units a tick.
void Stroke(Level& level, Vec2 from, Vec2 to, int& tick)
{
    input.pointerX[0] = from.x;
    input.pointerY[0] = from.y;
    input.pointerPressed[0] = 1;
    input.pointerDown[0] = 1;
    level.TrackPointer();
    level.PressField(smoothedPointer);
    input.pointerPressed[0] = 0;
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    for (int i = 1; i <= kMaxPenTicks && dragging; ++i) {
        const float t = std::min(1.0f, (float)i * kPenStep / len);
        smoothedPointer = Vec2{from.x + dx * t + dragOffset.x, from.y + dy * t + dragOffset.y};
        level.DragStroke(tick++);
        if (t >= 1.0f)
            break;
    }
    input.pointerDown[0] = 0;
    input.pointerReleased[0] = 1;
    level.DragStroke(tick++);
    level.ReleaseField();
    input = InputState{};
}

struct DrawnLevel {
    std::unique_ptr<WorldMap> map;
    AreaDef area;
    std::unique_ptr<Level> level;
};

void Draw(DrawnLevel& drawn)
{
    drawn.map = std::make_unique<WorldMap>(LayoutOnly{});
    worldMap = drawn.map.get();
    InitGameTables();
    MakeArea(drawn.area);
    drawn.level = std::make_unique<Level>(kFirstLevelCell, &drawn.area);
    Level& level = *drawn.level;
    level.ResetNetwork();
    level.Enter(false);
    Vec2 inEnd[4], outStart[4];
    for (int k = 0; k < 4; ++k) {
        const RoadNode& n = level.nodes[LaneLast(level, level.roadEnds[k].inNode)];
        inEnd[k] = Vec2{n.x, n.y};
        outStart[k] = level.roadEnds[k].laneStart[1];
    }
    int tick = 0;
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            if (j != k)
                Stroke(level, inEnd[k], outStart[j], tick);
}

void BM_Measurement(benchmark::State& state)
{
    DrawnLevel drawn;
    Draw(drawn);
    Level& level = *drawn.level;
    if (!level.networkComplete) {
        state.SkipWithError("the drawn network does not connect every pair");
        worldMap = nullptr;
        return;
    }
    long long ticks = 0, carTicks = 0;
    for (auto _ : state) {
        level.StartMeasurement();
        level.MeasurementStep(); // the rest of the update the stopwatch is pressed in
        ++ticks;
        while (simState == Measuring) {
            level.Update(simTick, 1.0f);
            carTicks += CarCount(level);
            ++ticks;
        }
        benchmark::DoNotOptimize(level.efficiency);
    }
    state.counters["ticks"] = benchmark::Counter((double)ticks, benchmark::Counter::kAvgIterations);
    state.counters["cars"] = benchmark::Counter(ticks > 0 ? (double)carTicks / (double)ticks : 0.0);
    state.counters["efficiency"] = (double)level.efficiency;
    level.ClearCars();
    simState = Editing;
    fastForward = 0;
    worldMap = nullptr;
}
BENCHMARK(BM_Measurement)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
