// A monkey at the controls: seeded random presses, drags, keys, wheel turns,
// window resizes and full-screen switches, played through SDL's event queue into
// the real frame loop, biased so that levels open, measurements run, the world
// is reset and the editor is visited. Quitting restarts the game, so a run of
// any length keeps playing. At the end every saved level must load again.
//
// Usage: quilmora_monkey SEED SECONDS [MAX_FRAMES]
// Run it in a scratch folder with XDG_DATA_HOME pointing at a scratch save
// folder: it writes a configuration there and the game saves as it plays.
// Exit status 0 when the run ended in order and every check held.
#include <SDL.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MesaModules.h"
#include "base/Paths.h"
#include "base/Window.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/LevelFile.h"
#include "game/SimState.h"
#include "game/Toolbar.h"
#include "game/screens/MapSigns.h"
#include "game/screens/OptionsMenu.h"
#include "game/screens/WorldEditor.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "shell/App.h"
#include "shell/Config.h"
#include "shell/InputScript.h"
#include "ui/ScreenManager.h"

const int kStartWidth = 1200; // pixels; small enough that software drawing keeps up
const int kStartHeight = 800;
const int kLargestWidth = 1920; // pixels a resize may ask for
const int kLargestHeight = 1280;
const int kReportSeconds = 60; // a line of figures every minute
const long kGrowthLimitKb = 64 * 1024; // peak RSS may rise this much after the first minute
const int kLevelActionsBeforeLeaving = 60; // then Escape grows likelier, so the map gets its turn
const int kEditorActionsBeforeLeaving = 40;
const float kCarefulStep = 12.0f; // design units per frame of a drag meant to join two lanes
const int kCatchUpFrames = 20; // frames held at a drag's end before the release
const int kWarmUpFrames = 30; // frames each warm-up stage is drawn

struct Random {
    uint64_t state = 1;

    uint32_t Next()
    {
        // xorshift64*: our own, so a seed gives the same numbers everywhere.
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return (uint32_t)((state * 2685821657736338717ull) >> 32);
    }
    int Below(int n) { return n > 0 ? (int)(Next() % (uint32_t)n) : 0; }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    float Range(float low, float high) { return low + (high - low) * (float)(Next() >> 8) / 16777216.0f; }
    bool Chance(int percent) { return Below(100) < percent; }
};

struct Counts {
    int levelsEntered = 0;
    int measurementsStarted = 0;
    int measurementsCompleted = 0;
    int resets = 0;
    int editorVisits = 0;
    int restarts = 0;
    int resizes = 0;
    int fullScreenSwitches = 0;
};

static volatile sig_atomic_t stopAsked = 0; // SIGINT or SIGTERM: end the run in order

static void AskToStop(int)
{
    stopAsked = 1;
}

static Random rng;
static Counts counts;
static InputScript script;
static int actionsInLevel = 0;
static int actionsInEditor = 0;

// Commands of the next script.
static void Add(
    InputCommandType type, float x0 = 0.0f, float y0 = 0.0f, float x1 = 0.0f, float y1 = 0.0f, int count = 0)
{
    InputCommand command;
    command.type = type;
    command.x0 = x0;
    command.y0 = y0;
    command.x1 = x1;
    command.y1 = y1;
    command.count = count;
    script.commands.push_back(command);
}

static void Key(SDL_Keycode key, bool ctrl = false)
{
    InputCommand command;
    command.type = kScriptKey;
    command.key = key;
    command.ctrl = ctrl;
    script.commands.push_back(command);
    Add(kScriptFrame);
    Add(kScriptFrame);
}

static void Click(float x, float y)
{
    Add(kScriptPress, x, y);
    Add(kScriptFrame);
    Add(kScriptRelease, x, y);
    Add(kScriptFrame);
}

static void Wait(int frames)
{
    Add(kScriptWait, 0, 0, 0, 0, frames);
}

// Anywhere in the window, the letterbox margins included.
static float AnyX()
{
    return rng.Range(-(float)marginX - 4.0f, (float)(kDesignWidth + marginX) + 4.0f);
}
static float AnyY()
{
    return rng.Range(-(float)marginY - 4.0f, (float)(kDesignHeight + marginY) + 4.0f);
}

// A press, a few moves through random points, and the release; sometimes with
// the right button held throughout.
static void Scribble(float x, float y, int points, bool rightHeld)
{
    if (rightHeld) {
        Add(kScriptRightPress);
        Add(kScriptFrame);
    }
    Add(kScriptPress, x, y);
    Add(kScriptFrame);
    for (int i = 0; i < points; i++) {
        float nx = AnyX(), ny = AnyY();
        Add(kScriptDrag, x, y, nx, ny, rng.Between(1, 6));
        x = nx;
        y = ny;
    }
    Add(kScriptRelease, x, y);
    Add(kScriptFrame);
    if (rightHeld) {
        Add(kScriptRightRelease);
        Add(kScriptFrame);
    }
}

// The drag's own press and release frame the moves; a press held while it
// runs keeps the road going from where the last one ended.
static void DragPath(const Vec2* points, int count, bool careful)
{
    Add(kScriptPress, points[0].x, points[0].y);
    Add(kScriptFrame);
    for (int i = 1; i < count; i++) {
        const float length = std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
        const int steps = careful ? std::max(2, (int)(length / kCarefulStep)) : rng.Between(2, 12);
        for (int s = 1; s <= steps; s++) {
            float t = (float)s / (float)steps;
            Add(kScriptMove, points[i - 1].x + (points[i].x - points[i - 1].x) * t,
                points[i - 1].y + (points[i].y - points[i - 1].y) * t);
            Add(kScriptFrame);
        }
    }
    // The road follows a smoothed pointer: held still, it catches up.
    if (careful)
        Wait(kCatchUpFrames);
    Add(kScriptRelease, points[count - 1].x, points[count - 1].y);
    Add(kScriptFrame);
}

// Events the script cannot say: Alt with a key, the wheel, the window's size.
static void PushKeyWithAlt(SDL_Keycode key)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(AppWindow());
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&event);
    RunOneFrame();
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
    RunOneFrame();
}

static void PushWheel(int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = SDL_GetWindowID(AppWindow());
    event.wheel.y = y;
    SDL_PushEvent(&event);
    RunOneFrame();
}

static void ResizeTo(int width, int height)
{
    SDL_SetWindowSize(AppWindow(), width, height);
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(AppWindow());
    event.window.event = SDL_WINDOWEVENT_RESIZED;
    event.window.data1 = width;
    event.window.data2 = height;
    SDL_PushEvent(&event);
    RunOneFrame();
    counts.resizes++;
}

static void Resize()
{
    ResizeTo(rng.Between(kMinWindowSide, kLargestWidth), rng.Between(kMinWindowSide, kLargestHeight));
}

// Where a world cell's design point shows on the map, by the map camera.
static Vec2 MapPoint(const WorldMap& map, int cell, float lx, float ly)
{
    const int column = cell % map.size;
    const int row = cell / map.size;
    return Vec2{(((float)column - map.camX) * (float)kDesignWidth + lx) / map.zoom,
        (((float)row - map.camY) * (float)kDesignHeight + ly) / map.zoom};
}

static Vec2 ButtonCentre(const Screen& screen, int id)
{
    if (id < 0 || id >= (int)screen.buttons.size())
        return Vec2{AnyX(), AnyY()};
    const Button& b = screen.buttons[(size_t)id];
    return Vec2{(float)b.x + (float)b.w * 0.5f, (float)b.y + (float)b.h * 0.5f};
}

static void PlayMap(WorldMap& map)
{
    const int roll = rng.Below(100);
    if (roll < 35) {
        const int cell = rng.Below(map.cellCount);
        Vec2 p = MapPoint(map, cell, rng.Range(0.0f, (float)kDesignWidth), rng.Range(0.0f, (float)kDesignHeight));
        Click(p.x, p.y);
        Wait(rng.Between(1, 40));
    } else if (roll < 50) {
        const MapSign& sign = mapSigns[rng.Below(kMapSignCount)];
        if (sign.cell >= 0 && sign.cell < map.cellCount && sign.lot >= 0 &&
            sign.lot < (int)map.levels[sign.cell]->lots.size()) {
            const Lot& lot = map.levels[sign.cell]->lots[(size_t)sign.lot];
            Vec2 p = MapPoint(map, sign.cell, (float)lot.x + (float)lot.w * 0.5f, (float)lot.y + (float)lot.h * 0.5f);
            Click(p.x, p.y);
        }
        Wait(rng.Between(1, 10));
    } else if (roll < 54) {
        Key(SDLK_ESCAPE);
    } else if (roll < 59) {
        Key(SDLK_e, true);
    } else if (roll < 64) {
        Key(SDLK_a, true);
    } else if (roll < 80) {
        Scribble(AnyX(), AnyY(), rng.Between(0, 3), rng.Chance(20));
    } else {
        Wait(rng.Between(1, 30));
    }
}

static void PlayOptions(WorldMap& map)
{
    const OptionsMenu& menu = *map.options;
    const int roll = rng.Below(100);
    if (roll < 25) {
        // Two clicks: the first arms, the second starts the world over.
        Vec2 p = ButtonCentre(menu, kOptionsReset);
        Click(p.x, p.y);
        PlayInputScript(script);
        script.commands.clear();
        const bool armed = worldMap == &map && map.state == Options && menu.resetArmed;
        Click(p.x, p.y);
        PlayInputScript(script);
        script.commands.clear();
        // The reset opens the intro level at once.
        if (armed && worldMap == &map && map.state != Options)
            counts.resets++;
        Wait(rng.Between(1, 10));
    } else if (roll < 40) {
        Vec2 p = ButtonCentre(menu, kOptionsOkay);
        Click(p.x, p.y);
    } else if (roll < 48) {
        Vec2 p = ButtonCentre(menu, kOptionsSmallScreen);
        Click(p.x, p.y);
    } else if (roll < 56) {
        Vec2 p = ButtonCentre(menu, kOptionsSound);
        Click(p.x, p.y);
    } else if (roll < 70) {
        Vec2 p = ButtonCentre(menu, kOptionsFirstIcon + rng.Below(std::max(1, menu.exampleCount)));
        Click(p.x, p.y);
    } else if (roll < 75) {
        Key(SDLK_ESCAPE);
    } else if (roll < 90) {
        Scribble(AnyX(), AnyY(), rng.Between(0, 2), rng.Chance(10));
    } else {
        Wait(rng.Between(1, 20));
    }
}

static const SDL_Keycode kLevelKeys[] = {SDLK_c, SDLK_t, SDLK_a, SDLK_z};

// One of the level's lane points: where roads must be joined to connect.
static Vec2 LanePoint(const Level& level)
{
    int present[kRoadSlotCount] = {};
    int n = 0;
    for (int k = 0; k < kRoadSlotCount; k++)
        if (level.area && level.area->entries[k].kind == kKindPresent)
            present[n++] = k;
    if (n == 0)
        return Vec2{rng.Range(0.0f, (float)kDesignWidth), rng.Range(0.0f, (float)kDesignHeight)};
    const RoadEnd& road = level.roadEnds[present[rng.Below(n)]];
    const int lane = rng.Below(2);
    return rng.Chance(50) ? road.laneStart[lane] : road.laneEnd[lane];
}

static void PlayLevel(Level& level)
{
    actionsInLevel++;
    const bool measuring = simState == Measuring;
    const int leaveChance = actionsInLevel > kLevelActionsBeforeLeaving ? 15 : 2;
    const int roll = rng.Below(100);
    if (measuring && roll < 92) {
        // A measurement wants a few hundred frames left alone to finish.
        Wait(rng.Between(30, 90));
    } else if (roll < leaveChance) {
        Key(SDLK_ESCAPE);
    } else if (roll < 12 && !level.networkComplete) {
        // Every inbound lane straight to every other road's outbound lane: often
        // enough a whole network, so that the stopwatch has something to measure.
        for (int a = 0; a < kRoadSlotCount; a++)
            for (int b = 0; b < kRoadSlotCount; b++)
                if (a != b && level.HasRoad(a) && level.HasRoad(b) && !level.roadEnds[a].connected[b]) {
                    Vec2 points[2] = {level.roadEnds[a].laneEnd[0], level.roadEnds[b].laneStart[1]};
                    DragPath(points, 2, true);
                }
    } else if (roll < 25) {
        // A road from lane to lane, now and then through a point of the field.
        Vec2 points[4] = {LanePoint(level), {}, {}, {}};
        int count = 1;
        if (rng.Chance(40))
            points[count++] = Vec2{rng.Range(0.0f, (float)kDesignWidth), rng.Range(0.0f, (float)kDesignHeight)};
        points[count++] = LanePoint(level);
        DragPath(points, count, rng.Chance(50));
    } else if (roll < 35) {
        Scribble(rng.Range(0.0f, (float)kDesignWidth), rng.Range(0.0f, (float)kDesignHeight), rng.Between(1, 4),
            rng.Chance(25));
    } else if (roll < 47) {
        // The stopwatch, on the main page.
        if (altMenuOpen)
            Click(level.hudX + cellWidth * 0.5f, level.hudY + cellHeight * 0.5f);
        Click(level.hudX + cellWidth * 1.5f, level.hudY + cellHeight * 0.5f);
        Wait(rng.Between(1, 5));
    } else if (roll < 57) {
        Click(level.hudX + cellWidth * ((float)rng.Below(kToolButtons) + 0.5f), level.hudY + cellHeight * 0.5f);
    } else if (roll < 65) {
        const int k = rng.Below(kRoadSlotCount);
        Vec2 p{level.roadEnds[k].signX, level.roadEnds[k].signY};
        if (rng.Chance(50))
            Click(p.x, p.y);
        else
            Scribble(p.x, p.y, 1, false);
    } else if (roll < 75) {
        Key(kLevelKeys[rng.Below((int)(sizeof kLevelKeys / sizeof kLevelKeys[0]))]);
    } else if (roll < 80) {
        Click(AnyX(), AnyY());
    } else {
        Wait(rng.Between(1, 20));
    }
}

static const SDL_Keycode kEditorKeys[] = {'z', 'w', SDLK_DELETE, '-', '=', 'i', 'o', 'b', 's', 'a', 'c', ',', '.', 'n',
    'm', SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};

static void PlayEditor()
{
    actionsInEditor++;
    const int leaveChance = actionsInEditor > kEditorActionsBeforeLeaving ? 30 : 3;
    const int roll = rng.Below(100);
    if (roll < leaveChance) {
        Key(SDLK_ESCAPE);
    } else if (roll < 50) {
        Add(kScriptMove, rng.Range(0.0f, (float)kDesignWidth), rng.Range(0.0f, (float)kDesignHeight));
        Add(kScriptFrame);
        Key(kEditorKeys[rng.Below((int)(sizeof kEditorKeys / sizeof kEditorKeys[0]))]);
    } else if (roll < 65) {
        Click(AnyX(), AnyY());
    } else if (roll < 80) {
        Scribble(AnyX(), AnyY(), rng.Between(1, 3), false);
    } else {
        Wait(rng.Between(1, 5));
    }
}

static void PlayPictures()
{
    const int roll = rng.Below(100);
    if (roll < 20)
        Key(SDLK_ESCAPE);
    else if (roll < 50)
        Key(rng.Chance(50) ? SDLK_LEFT : SDLK_RIGHT);
    else if (roll < 80)
        Click(AnyX(), AnyY());
    else
        Wait(rng.Between(1, 20));
}

// Keys and window changes that act wherever the game is.
static bool PlayAnywhere()
{
    const int roll = rng.Below(1000);
    if (roll < 8) {
        Resize();
    } else if (roll < 12) {
        PushKeyWithAlt(SDLK_RETURN);
        counts.fullScreenSwitches++;
    } else if (roll < 20) {
        Key(SDLK_m, true);
    } else if (roll < 22) {
        Key(SDLK_p, true);
    } else if (roll < 30) {
        PushWheel(rng.Chance(50) ? 1 : -1);
    } else {
        return false;
    }
    return true;
}

static void StartGame()
{
    quitRequested = false;
    input = InputState();
    AppStart();
}

static void Restart()
{
    AppStop();
    counts.restarts++;
    StartGame();
}

static void Frames(int count)
{
    for (int i = 0; i < count && !quitRequested; i++)
        RunOneFrame();
}

// What raises the process's high-water mark for good, once, before the first
// minute's figure: the largest window, full screen, the editor's drawing and a
// second start. Growth after that is the game's.
static void WarmUp()
{
    ResizeTo(kLargestWidth, kLargestHeight);
    Frames(kWarmUpFrames);
    PushKeyWithAlt(SDLK_RETURN);
    Frames(kWarmUpFrames);
    PushKeyWithAlt(SDLK_RETURN);
    counts.fullScreenSwitches += 2;
    if (screenManager && worldEditor) {
        screenManager->next = worldEditor;
        worldEditor->OnEnter();
        Frames(kWarmUpFrames);
        screenManager->next = worldMap;
        Frames(kWarmUpFrames);
    }
    Restart();
    Frames(kWarmUpFrames);
}

// One burst of input, chosen by what is on screen.
static void Step()
{
    script = InputScript();
    script.windowWidth = screenWidth;
    script.windowHeight = screenHeight;
    if (PlayAnywhere())
        return;
    if (!screenManager || !worldMap) {
        Wait(1);
    } else if (screenManager->overlayActive) {
        PlayPictures();
    } else if (screenManager->current == worldEditor && worldEditor) {
        PlayEditor();
    } else if (worldMap->state == Playing && worldMap->current >= 0 && worldMap->current < worldMap->cellCount) {
        PlayLevel(*worldMap->levels[worldMap->current]);
    } else if (worldMap->state == Options && worldMap->options) {
        PlayOptions(*worldMap);
    } else if (worldMap->state == Map) {
        PlayMap(*worldMap);
    } else {
        Wait(rng.Between(1, 10));
    }
    PlayInputScript(script);
}

// What the last burst changed, counted.
struct Watch {
    int state = -1;
    int current = -1;
    bool inEditor = false;
    int32_t sim = Editing;

    void Look()
    {
        const bool editor = screenManager && worldEditor && screenManager->current == worldEditor;
        if (editor && !inEditor) {
            counts.editorVisits++;
            actionsInEditor = 0;
        }
        inEditor = editor;
        const int nowState = worldMap ? worldMap->state : -1;
        const int nowCurrent = worldMap ? worldMap->current : -1;
        if (nowState == Playing && (state != Playing || nowCurrent != current)) {
            counts.levelsEntered++;
            actionsInLevel = 0;
        }
        state = nowState;
        current = nowCurrent;
        if (simState == Measuring && sim != Measuring)
            counts.measurementsStarted++;
        if (simState == Results && sim == Measuring)
            counts.measurementsCompleted++;
        sim = simState;
    }
};

static long PeakRssKb()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

static void Report(const char* when, long seconds)
{
    printf("%s %lds: frames %u, levels entered %d, measurements %d (%d completed), resets %d, editor %d, "
           "restarts %d, resizes %d, full-screen switches %d, peak RSS %ld MB\n",
        when, seconds, framesRun, counts.levelsEntered, counts.measurementsStarted, counts.measurementsCompleted,
        counts.resets, counts.editorVisits, counts.restarts, counts.resizes, counts.fullScreenSwitches,
        PeakRssKb() / 1024);
    fflush(stdout);
}

// Every non-empty save file must load into its cell's layout; empty ones are
// the world reset's. Returns the number rejected.
static int CheckSaves()
{
    WorldMap probeMap{LayoutOnly{}};
    WorldMap* saved = worldMap;
    worldMap = &probeMap;
    int rejected = 0;
    int checked = 0;
    if (!probeMap.LoadAreas()) {
        printf("monkey: areas.bin does not load\n");
        worldMap = saved;
        return 1;
    }
    for (int cell = 0; cell < probeMap.cellCount; cell++) {
        struct stat info = {};
        if (stat(LevelFilePath(cell).c_str(), &info) != 0 || info.st_size == 0)
            continue;
        checked++;
        Level level(cell, &probeMap.areas[cell]);
        if (!level.Load()) {
            printf("monkey: %s is rejected\n", LevelFilePath(cell).c_str());
            rejected++;
        }
    }
    printf("monkey: %d saved levels checked, %d rejected\n", checked, rejected);
    worldMap = saved;
    return rejected;
}

int main(int argc, char** argv)
{
    PinMesaModules();
    if (argc < 3) {
        fprintf(stderr, "usage: %s SEED SECONDS [MAX_FRAMES]\n", argv[0]);
        return 2;
    }
    const uint64_t seed = strtoull(argv[1], nullptr, 10);
    const long seconds = strtol(argv[2], nullptr, 10);
    const long maxFrames = argc > 3 ? strtol(argv[3], nullptr, 10) : 0;
    rng.state = seed * 0x9E3779B97F4A7C15ull + 1;

    FILE* config = fopen(kConfigFileName, "wb");
    if (config) {
        fprintf(config, "<config screenWidth=\"%d\" screenHeight=\"%d\"/>\n", kStartWidth, kStartHeight);
        fclose(config);
    }

    // Installed before SDL starts, which then leaves them alone: a quit in the
    // game restarts it, a signal ends the run.
    signal(SIGINT, AskToStop);
    signal(SIGTERM, AskToStop);
    printf("monkey: seed %llu, %ld s%s\n", (unsigned long long)seed, seconds, maxFrames ? ", frames bounded" : "");
    StartGame();
    WarmUp();
    Watch watch;
    const auto start = std::chrono::steady_clock::now();
    long nextReport = kReportSeconds;
    long peakAtOneMinute = 0;
    for (;;) {
        const long elapsed =
            (long)std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= nextReport) {
            if (nextReport == kReportSeconds)
                peakAtOneMinute = PeakRssKb();
            Report("at", nextReport);
            nextReport += kReportSeconds;
        }
        if (elapsed >= seconds || (maxFrames > 0 && (long)framesRun >= maxFrames) || stopAsked)
            break;
        Step();
        watch.Look();
        if (quitRequested) {
            // The player quit: a new session takes over from the saves.
            Restart();
            watch = Watch();
        }
    }
    AppStop();
    const long elapsed =
        (long)std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    Report("end", elapsed);

    int failures = CheckSaves();
    if (peakAtOneMinute > 0 && PeakRssKb() - peakAtOneMinute > kGrowthLimitKb) {
        printf(
            "monkey: peak RSS grew from %ld MB at one minute to %ld MB\n", peakAtOneMinute / 1024, PeakRssKb() / 1024);
        failures++;
    }
    printf("monkey: %s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
