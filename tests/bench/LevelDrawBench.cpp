// One frame of the open level: Level::Draw (scene and HUD) for the busiest cell of
// the shipped world, every road joined to every other on the three layers, with
// 500 cars, a held sign, the stroke cursor and the toolbar, on a real OpenGL
// context (SDL's offscreen driver) with the shipped sprites and font. Reported
// with the frame's draw calls.
//
//   SDL_VIDEODRIVER=offscreen ./quilmora_bench --benchmark_filter=LevelDraw
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "base/Paths.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/RoadTool.h"
#include "game/Toolbar.h"
#include "game/screens/WorldMap.h"
#include "platform/FileSystem.h"
#include "platform/Memory.h"
#include "render/Batch.h"
#include "render/Font.h"
#include "render/Texture.h"
#include "shell/App.h"

namespace {

const int kCars = 500;
const float kNodeStep = 20.0f; // design units, as the drawing tool lays nodes

struct DrawScene {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<WorldMap> map;
    std::unique_ptr<Level> level;
    std::unique_ptr<Font> shippedFont;
    bool ready = false;
};

// A road of nodes every 20 units from a to b on one layer, logged with arrows.
void LayStroke(Level& level, int layer, Vec2 a, Vec2 b)
{
    float len = std::hypot(b.x - a.x, b.y - a.y);
    int steps = len > kNodeStep ? (int)(len / kNodeStep) : 1;
    level.StrokePenUp(layer);
    int prev = level.AddNode(a, layer);
    level.StrokePoint(layer, prev, 0);
    for (int s = 1; s <= steps; ++s) {
        float t = (float)s / (float)steps;
        int node = level.AddNode(Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, layer);
        level.AddLink(prev, node);
        level.StrokePoint(layer, node, s % 5 == 3 ? layer + 2 : 0);
        prev = node;
    }
}

// The cell with the most roads, then the most lots.
int BusiestCell(const WorldMap& map)
{
    int best = 0, bestScore = -1;
    for (int c = 0; c < map.cellCount; ++c) {
        int score = 0;
        for (int k = 0; k < kAreaEntryCount; ++k)
            if (map.areas[c].entries[k].kind != 0)
                score += k < kRoadSlotCount ? 100 : 1;
        if (score > bestScore)
            best = c, bestScore = score;
    }
    return best;
}

DrawScene& TheScene()
{
    static DrawScene scene;
    if (scene.ready)
        return scene;
    PlatformTuneAllocator();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_Init(SDL_INIT_VIDEO);
    scene.window = SDL_CreateWindow("bench", 0, 0, kDesignWidth, kDesignHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!scene.window || !(scene.context = SDL_GL_CreateContext(scene.window)))
        return scene;
    screenWidth = kDesignWidth;
    screenHeight = kDesignHeight;
    virtualWidth = kDesignWidth;
    virtualHeight = kDesignHeight;
    ComputeMargins();
    InitGraphics();
    dataDir = PlatformExecutableDir() + "data/";
    LoadTexture("sprites.png", "", false);
    LoadTexture("n64_0.png", "", false);
    scene.shippedFont = std::make_unique<Font>(GetTexture("n64_0"));
    font = scene.shippedFont.get();

    scene.map = std::make_unique<WorldMap>();
    worldMap = scene.map.get();
    if (!scene.map->LoadAreas())
        return scene;
    InitGameTables();
    int cell = BusiestCell(*scene.map);
    scene.level = std::make_unique<Level>(cell, &scene.map->areas[cell]);
    Level& level = *scene.level;
    level.ResetNetwork();
    // Every road's inbound lane to every other road's outbound lane, layer by pair.
    int layer = 0;
    for (int k = 0; k < kRoadSlotCount; ++k) {
        for (int j = 0; j < kRoadSlotCount; ++j) {
            if (k == j || !level.HasRoad(k) || !level.HasRoad(j))
                continue;
            LayStroke(level, layer, level.roadEnds[k].laneEnd[0], level.roadEnds[j].laneStart[1]);
            layer = (layer + 1) % kLayerCount;
        }
    }
    // The cars stand on the laid nodes, spread over all of them.
    const int nodes = (int)level.nodes.size();
    for (int i = 0; i < kCars && nodes > 0; ++i) {
        const RoadNode& n = level.nodes[(size_t)i * 7919 % nodes];
        int c = carPool.Take();
        if (c < 0)
            break;
        Car& car = carPool.cars[c];
        car.id = c;
        car.pos = Vec2{n.x, n.y};
        car.heading = (float)i * 0.37f;
        car.headingCos = std::cos(car.heading);
        car.headingSin = std::sin(car.heading);
        car.layer = n.layer;
        car.type = i % 7;
        carPool.LinkAtHead(level.firstCar, c);
    }
    level.isActive = 1;
    level.efficiency = 250;
    level.concreteUsed = 400;
    hudVisible = true;
    selectedSign = 0;
    strokeActive = true;
    dragging = true;
    drawNode = nodes - 1;
    cursorPos = Vec2{480, 320};
    scene.ready = true;
    return scene;
}

void BM_LevelDraw(benchmark::State& state)
{
    DrawScene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no OpenGL context or no shipped world");
        return;
    }
    SDL_GL_MakeCurrent(scene.window, scene.context);
    worldMap = scene.map.get();
    font = scene.shippedFont.get();
    ResetBatchState();
    SetVirtualProjection();
    uint32_t calls = drawCallCount;
    for (auto _ : state) {
        scene.level->Draw();
        FlushBatch();
        glFinish();
    }
    state.counters["drawCallsPerFrame"] = (double)(drawCallCount - calls) / (double)state.iterations();
    state.counters["cars"] = kCars;
}
BENCHMARK(BM_LevelDraw)->Unit(benchmark::kMillisecond);

} // namespace
