// One frame of a busy level: 2,000 sprites of one atlas page and 500 shapes in
// colours other than white, on a real OpenGL context (SDL's offscreen driver).
// The allocator is tuned as the game tunes it at start-up: without that, most of
// a coloured shape's draw call under Mesa's software rasteriser goes to glibc
// handing the driver's per-draw scratch memory back to the kernel.
#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TempDir.h"
#include "base/Paths.h"
#include "base/Utils.h"
#include "platform/Memory.h"
#include "render/Batch.h"
#include "render/Texture.h"
#include "shell/App.h"

namespace {

const int kSprites = 2000;
const int kShapes = 500;
const int kSpriteKinds = 16; // sprites of the page the frame cycles through

struct Scene {
    SDL_Window* window = nullptr;
    TempDir folder;
    int firstSprite = -1;
    bool ready = false;
};

// A window of the default size for a 1920-pixel desktop and a 256 x 256 page
// of 16 sprites of 32 x 32 with their hot spots at the centre.
Scene& TheScene()
{
    static Scene scene;
    if (scene.ready)
        return scene;
    PlatformTuneAllocator();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_Init(SDL_INIT_VIDEO);
    screenWidth = 1440;
    screenHeight = 960;
    scene.window = SDL_CreateWindow("bench", 0, 0, screenWidth, screenHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!scene.window || !SDL_GL_CreateContext(scene.window))
        return scene;
    scene.folder.MakeFolder("data");
    SetupPathsFrom(scene.folder.path, "");
    std::vector<uint8_t> pixels(256 * 256 * 4);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = (uint8_t)(i * 7);
    stbi_write_png((dataDir + "page.png").c_str(), 256, 256, 4, pixels.data(), 256 * 4);
    std::string atlas = "<atlas>";
    for (int i = 0; i < kSpriteKinds; i++)
        atlas += StringFormat("<s n=\"S%d\" x=\"%d\" y=\"%d\" w=\"32\" h=\"32\" hx=\"50%%\" hy=\"50%%\"/>", i,
            (i % 8) * 32, (i / 8) * 32);
    atlas += "</atlas>";
    scene.folder.Write("data/page.xml", atlas);
    ComputeMargins();
    InitGraphics();
    LoadTexture("page.png", "", false);
    scene.firstSprite = GetTexture("S0");
    scene.ready = true;
    return scene;
}

void DrawBusyFrame(int firstSprite, int sprites, int shapes)
{
    ResetBatchState();
    SetVirtualProjection();
    ClearScreen(MakeColour(40, 60, 50));
    for (int i = 0; i < sprites; i++)
        DrawSprite(firstSprite + i % kSpriteKinds, (float)(i * 37 % 960), (float)(i * 53 % 640), 1.0f, 0.0f);
    for (int i = 0; i < shapes; i++) {
        Colour colour = MakeColour(40 + i % 200, 90, 160);
        float x = (float)(i * 41 % 940);
        float y = (float)(i * 29 % 620);
        switch (i % 3) {
        case 0:
            FillRect(x, y, 20, 12, colour);
            break;
        case 1:
            FillTriangle(x, y, x + 20, y, x, y + 20, colour);
            break;
        default:
            DrawLine(Vec2{x, y}, Vec2{x + 30, y + 10}, 2.0f, colour);
            break;
        }
    }
    FlushBatch();
}

// The whole frame as the player waits for it: queued, drawn and finished.
void BM_BusyFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    uint32_t calls = drawCallCount;
    for (auto _ : state) {
        DrawBusyFrame(scene.firstSprite, (int)state.range(0), (int)state.range(1));
        glFinish();
    }
    state.counters["drawCallsPerFrame"] = (double)(drawCallCount - calls) / (double)state.iterations();
}
// The frame itself, then each half of it on its own.
BENCHMARK(BM_BusyFrame)
    ->Args({kSprites, kShapes})
    ->Args({kSprites, 0})
    ->Args({0, kShapes})
    ->Unit(benchmark::kMillisecond);

// The renderer's own share: the same frame without waiting for the rasteriser.
void BM_BusyFrameSubmitOnly(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        DrawBusyFrame(scene.firstSprite, (int)state.range(0), (int)state.range(1));
        if (state.iterations() % 64 == 0)
            glFinish(); // keeps the driver's queue from growing without bound
    }
    glFinish();
}
BENCHMARK(BM_BusyFrameSubmitOnly)->Args({kSprites, kShapes})->Unit(benchmark::kMillisecond);

} // namespace
