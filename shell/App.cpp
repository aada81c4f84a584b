#include "shell/App.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <cstdlib>
#include <tinyxml.h>

#include "base/Paths.h"
#include "base/Utils.h"
#include "game/GameTables.h"
#include "game/screens/PictureViewer.h"
#include "game/screens/WorldEditor.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "platform/Clock.h"
#include "platform/Memory.h"
#include "render/Batch.h"
#include "render/Font.h"
#include "render/Screenshot.h"
#include "render/Texture.h"
#include "shell/Config.h"
#include "sound/Bass.h"
#include "sound/SoundEffects.h"
#include "ui/ScreenManager.h"

const int kScreenshotKey = 'p'; // with Ctrl

uint32_t framesRun = 0;
void (*windowResized)(int width, int height) = RebuildAfterResize;

static SDL_Window* window = nullptr;
static SDL_GLContext glContext = nullptr;
// The parsed configuration lives as long as the program: the volume is read late.
static TiXmlDocument configDocument;
static const TiXmlElement* configElement = nullptr;
// The size worked out from the configuration, restored whenever full screen is left.
static int windowedWidth = 0;
static int windowedHeight = 0;
static bool offscreenVideo = false; // SDL's offscreen driver: no display paces the frames

int WinMain()
{
    AppStart();
    RunFrameLoop();
    AppStop();
    return 0;
}

static void ReadConfiguration()
{
    configElement = LoadConfigDocument(configDocument, kConfigFileName);
    SDL_DisplayMode desktop = {};
    SDL_GetDesktopDisplayMode(0, &desktop);
    Config config = ReadConfig(configElement, desktop.w);
    fullScreen = config.fullScreen;
    screenWidth = config.screenWidth;
    screenHeight = config.screenHeight;
}

void AppStart()
{
    PlatformTuneAllocator();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        FatalError("SDL_Init failed: %s", SDL_GetError());
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    offscreenVideo = videoDriver && SDL_strcmp(videoDriver, "offscreen") == 0;
    ReadConfiguration();
    ComputeMargins();
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    if (fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window =
        SDL_CreateWindow("Quilmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth, screenHeight, flags);
    if (!window)
        FatalError("SDL_CreateWindow failed: %s", SDL_GetError());
    windowedWidth = screenWidth;
    windowedHeight = screenHeight;
    // The margins follow only when the window reports its full-screen size.
    if (fullScreen)
        SDL_GetWindowSize(window, &screenWidth, &screenHeight);
    glContext = SDL_GL_CreateContext(window);
    if (!glContext)
        FatalError("SDL_GL_CreateContext failed: %s", SDL_GetError());
    SetupPaths();
    virtualWidth = kDesignWidth;
    virtualHeight = kDesignHeight;
    AppInit();
    InitGraphics();
    LoadResources();
    SetSampleVolume(ReadConfigVolume(configElement));
}

static void ToggleFullScreen()
{
    if (SDL_SetWindowFullscreen(window, fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return;
    fullScreen = !fullScreen;
    if (fullScreen) {
        SDL_GetWindowSize(window, &screenWidth, &screenHeight);
    } else {
        screenWidth = windowedWidth;
        screenHeight = windowedHeight;
        SDL_SetWindowSize(window, screenWidth, screenHeight);
    }
}

void RunOneFrame()
{
    framesRun++;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
    // Noted before AppFrame clears the frame's keys; taken once the frame is drawn.
    bool screenshotRequested = input.keyPressed[kScreenshotKey] && input.ctrlPressed;
    AppFrame();
    if (screenshotRequested)
        SaveScreenshot();
    SDL_GL_SwapWindow(window);
    // Offscreen, the swap neither shows nor waits: unfinished, the driver queues
    // frame after frame, and a long scripted run's memory grows without bound.
    if (offscreenVideo)
        glFinish();
    if (fullscreenToggleRequested) {
        fullscreenToggleRequested = false;
        ToggleFullScreen();
    }
}

void RunFrameLoop()
{
    uint32_t last = PlatformClockMs();
    while (!quitRequested) {
        // Busy wait: the unsigned difference stays right across the clock's wrap.
        if (PlatformClockMs() - last < kFrameMs)
            continue;
        last = PlatformClockMs();
        RunOneFrame();
    }
}

void AppStop()
{
    if (worldMap)
        worldMap->ReturnToMap();
    FreeAllTextures();
    AppShutdown();
    // Kept for the whole run; the run ends here.
    delete worldEditor;
    worldEditor = nullptr;
    delete pictureViewer;
    pictureViewer = nullptr;
    SDL_GL_DeleteContext(glContext);
    glContext = nullptr;
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
}

void AppInit()
{
    randomState = PlatformClockMs();
    AllocateSampleHandles();
    LoadBass();
    screenManager = new ScreenManager();
}

void AppShutdown()
{
    delete screenManager;
    screenManager = nullptr;
    UnloadBass();
    FreeSampleHandles();
}

void LoadResources()
{
    LoadTexture("sprites.png", "", false);
    LoadTexture("n64_0.png", "", false);
    LoadTexture("blurbm.png", "blurb", false);
    if (!font)
        font = new Font(GetTexture("n64_0"));
    font->texture = GetTexture("n64_0");
    if (worldMap || !screenManager)
        return;
    InitGameTables();
    worldMap = new WorldMap();
    // A rebuild replaces the editor and the viewer of the previous screens.
    delete worldEditor;
    worldEditor = new WorldEditor();
    delete pictureViewer;
    pictureViewer = new PictureViewer();
    screenManager->current = worldMap;
    screenManager->next = worldMap;
}

void ComputeMargins()
{
    marginX = 0;
    marginY = 0;
    if (screenWidth <= 0 || screenHeight <= 0)
        return;
    float aspect = (float)screenWidth / (float)screenHeight;
    if (aspect > designAspect)
        marginX = (int)(((float)kDesignHeight * aspect - (float)kDesignWidth) * 0.5f);
    else if (aspect < designAspect)
        marginY = (int)(((float)kDesignWidth / aspect - (float)kDesignHeight) * 0.5f);
}

void RebuildAfterResize(int width, int height)
{
    // A window with nothing to draw into (minimised) keeps what it has.
    if (width <= 0 || height <= 0)
        return;
    // The open level is saved before its world goes.
    if (worldMap)
        worldMap->ReturnToMap();
    screenWidth = width;
    screenHeight = height;
    ComputeMargins();
    virtualWidth = kDesignWidth;
    virtualHeight = kDesignHeight;
    FreeAllTextures();
    AppShutdown();
    AppInit();
    InitGraphics();
    LoadResources();
}

void AppFrame()
{
    MapPointersToDesign();
    if (screenManager)
        screenManager->RunFrame();
    ClearFrameEdges();
}

SDL_Window* AppWindow()
{
    return window;
}
