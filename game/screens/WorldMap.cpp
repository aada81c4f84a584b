// The world map's model: building the world from the layout and the save
// files, the return from a level (saving, the intro chain, the revealed
// square, the World Efficiency), the world reset and the spawner's hooks.
#include "game/screens/WorldMap.h"

#include <cstring>

#include "base/Paths.h"
#include "base/Utils.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/SimState.h"
#include "game/screens/OptionsMenu.h"
#include "input/Input.h"
#include "platform/FileSystem.h"
#include "sound/SoundEffects.h"

const uint32_t kWorldSeed = 2558; // every construction starts the game's random sequence here

// The cells whose levels get each per-cell flag at construction.
static const int kRushHourCells[] = {19, 61, 79};
static const int kBusyRoadsCells[] = {7, 11, 66, 80};
static const int kNoRampsCells[] = {10, 30, 63, 65};

WorldMap* worldMap = nullptr;

template <size_t n> static void SetFlag(Level** levels, int cellCount, const int (&cells)[n], uint8_t Level::*flag)
{
    for (int cell : cells)
        if (cell < cellCount)
            levels[cell]->*flag = 1;
}

WorldMap::WorldMap()
{
    worldMap = this;
    randomState = kWorldSeed;

    if (!LoadAreas()) {
        size = kWorldSide;
        cellCount = kWorldSide * kWorldSide;
        areas = new AreaDef[cellCount];
        // Every cell empty, byte for byte as an editor's save of it would be.
        memset((void*)areas, 0, sizeof(AreaDef) * (size_t)cellCount);
    }

    levels = new Level*[cellCount];
    for (int c = 0; c < cellCount; c++) {
        levels[c] = new Level(c, &areas[c]);
        if (!levels[c]->Load())
            levels[c]->ResetNetwork();
    }
    SetFlag(levels, cellCount, kRushHourCells, &Level::rushHour);
    SetFlag(levels, cellCount, kBusyRoadsCells, &Level::busyRoads);
    SetFlag(levels, cellCount, kNoRampsCells, &Level::noRamps);

    current = -1;
    state = Map;
    frame = 0;
    worldEfficiency = 0;
    ReturnToMap();

    if (worldEfficiency == 0 && kIntroCell < cellCount) {
        current = kIntroCell;
        targetX = (float)(kIntroCell % size);
        targetY = (float)(kIntroCell / size);
        targetZoom = 1.0f;
        state = Playing;
        levels[kIntroCell]->Enter(true);
    }
    camX = targetX;
    camY = targetY;
    zoom = targetZoom;

    showEfficiency = 1;
    labelAlpha = 0;
    pressedButton = -1;
    carCam = 0;
    followCooldown = 0;
    followCell = -1;
    followCar = -1;

    options = new OptionsMenu();
}

WorldMap::~WorldMap()
{
    if (levels) {
        for (int c = 0; c < cellCount; c++)
            delete levels[c];
        delete[] levels;
    }
    delete[] areas;
    delete options;
    if (worldMap == this)
        worldMap = nullptr;
}

bool WorldMap::IsBuilt(int cell) const
{
    return levels[cell]->concreteUsed > 0;
}

int WorldMap::RevealedSide() const
{
    const int n = size;
    if (n < 3 || levels == nullptr)
        return n;
    int s = n;
    for (; s >= 3; s -= 2) {
        const int first = n / 2 - s / 2;
        const int last = first + s - 1;
        bool ringBuilt = false;
        bool allSettled = true; // every cell built or roadless
        for (int r = first; r <= last; r++) {
            for (int c = first; c <= last; c++) {
                const int cell = r * n + c;
                const bool built = IsBuilt(cell);
                const bool onRing = r == first || r == last || c == first || c == last;
                if (onRing && built)
                    ringBuilt = true;
                if (!built && levels[cell]->roadCount != 0)
                    allSettled = false;
            }
        }
        if (ringBuilt)
            return (allSettled && s < n) ? s + 2 : s;
    }
    return s;
}

void WorldMap::OpenCell(int cell)
{
    current = cell;
    targetX = (float)(cell % size);
    targetY = (float)(cell / size);
    targetZoom = 1.0f;
    levels[cell]->Enter(true);
    state = ZoomingIn;
    camSpeed = 1.0f;
}

void WorldMap::ReturnToMap()
{
    // Leaving by any way ends a measurement as the stopwatch would, so that
    // neither the map nor the next level runs fast.
    if (simState == Measuring) {
        simState = Editing;
        fastForward = 0;
    }
    const int left = current;
    if (left >= 0 && left < cellCount) {
        levels[left]->Save();
        levels[left]->isActive = 0;
    }

    const int firstLevel = kIntroCell + size;
    if (left == kIntroCell && worldEfficiency == 0 && firstLevel < cellCount) {
        // The intro runs straight on into the first level, one cell down.
        current = firstLevel;
        levels[firstLevel]->Enter(true);
        // The slide is a pure pan, so the map runs the new level in this very
        // frame's drawing: the key or click that left the intro is not its.
        ClearPressEdges();
        targetY += 1.0f;
        camSpeed = 2.0f;
        state = ZoomingIn;
        return;
    }

    current = -1;
    const int side = RevealedSide();
    targetZoom = (float)side;
    targetX = targetY = (float)(size / 2 - side / 2);
    camSpeed = 1.0f;

    worldEfficiency = 0;
    for (int c = 0; c < cellCount; c++)
        if (levels[c]->efficiency >= 0)
            worldEfficiency += levels[c]->efficiency;

    carCam = 0;
    followCooldown = 0;
    followCell = -1;
    followCar = -1;
    state = Map;
    frame = 0;
}

void WorldMap::StartOver()
{
    for (int c = 0; c < cellCount; c++)
        RebuildArea(c);
    if (kIntroCell >= cellCount)
        return;
    current = kIntroCell;
    worldEfficiency = 0;
    state = Playing;
    targetX = camX = (float)(kIntroCell % size);
    targetY = camY = (float)(kIntroCell / size);
    targetZoom = zoom = 1.0f;
    levels[kIntroCell]->Enter(true);
}

void WorldMap::RebuildArea(int cell)
{
    if (cell < 0 || cell >= cellCount || levels == nullptr)
        return;
    // An empty save file is refused by the reader, so the cell also starts
    // fresh at the next start. A file that cannot be written is skipped.
    static const char kNothing = 0;
    PlatformWriteWholeFile(saveDir + StringFormat("%03d.lev", cell), &kNothing, 0);

    levels[cell]->ClearCars();
    delete levels[cell];
    levels[cell] = new Level(cell, &areas[cell]);
    levels[cell]->ResetNetwork();
    // The open level's editing state points into the level just replaced.
    if (cell == current)
        levels[cell]->Enter(false);
}

void WorldMap::PlayCarSpawnSound(int cell, int carType)
{
    // Up close every car is heard; far out at most this many per type per frame.
    const int kSoundsPerTypePerFrame = 2;
    const float kCloseZoom = 2.0f;
    WorldMap* map = worldMap;
    if (map == nullptr)
        return;
    float pitch = 0.7f + 0.1f * (float)carType;
    if (map->targetZoom < kCloseZoom) {
        PlaySample(kSoundSpawncar, 30, pitch, 0);
        return;
    }
    if (carType < 0 || carType >= kCarTypeCount || map->spawnSoundCount[carType] >= kSoundsPerTypePerFrame)
        return;
    map->spawnSoundCount[carType] += 1;
    int volume = 32 - (int)map->zoom;
    int side = map->size > 0 ? map->size : 1;
    // targetZoom is at least 2 here, so the divisor is never 0.
    int pan = ((cell % side) - side / 2) * 200 / ((int)map->targetZoom - 1);
    PlaySample(kSoundSpawncar, volume, pitch, pan);
}

void WorldMap::OnCarSpawned(int cell, int car)
{
    WorldMap* map = worldMap;
    if (map == nullptr || map->carCam <= 0 || map->followCar != -1 || map->followCooldown != 0)
        return;
    map->followCell = cell;
    map->followCar = car;
    map->carCam = 2;
}
