#pragma once
// The game's one screen in play and the owner of the whole world: the layout
// table, one level per cell, the camera over the grid, the open level, the
// World Efficiency, the car-cam and the options menu.
#include <cstdint>

#include "base/Types.h"
#include "game/AreaDef.h"
#include "game/Traffic.h"
#include "ui/Screen.h"

class Level;
class OptionsMenu;

// Tag of a map that holds only a layout and its side, for tests and tools that
// lay out their own levels: no file is read, no level is built.
struct LayoutOnly { };

enum WorldMapState : int32_t {
    Map = 0, // the map view, taking clicks
    Playing = 1, // the open level runs and is drawn alone
    ZoomingIn = 2, // the camera flies to the open cell
    Options = 3, // the options menu over the map
};

class WorldMap : public Screen {
public:
    // Builds the world: the layout, a level per cell loaded from its save
    // file, the per-cell flags and the first view (the intro while the World
    // Efficiency is 0).
    WorldMap();
    explicit WorldMap(LayoutOnly) { }
    // Deletes the levels, the layout and the options menu; saves nothing.
    ~WorldMap() override;

    void Update() override;
    void Draw() override;

    // Reads "areas.bin"; false, with nothing filled, when there is no usable file.
    bool LoadAreas();
    // Writes the layout table back to "areas.bin"; skipped when it cannot be written.
    void SaveAreas();

    // Leaves the open level for the map (saving it), or chains the intro into the first level.
    void ReturnToMap();
    // The options menu's world reset.
    void StartOver();
    // Empties a cell's save file and lays its level out afresh.
    void RebuildArea(int cell);

    // Hooks of the car spawner, reaching the map through worldMap: the spawn
    // sound of a new car, and the car-cam's pick-up of a new car.
    static void PlayCarSpawnSound(int cell, int carType);
    static void OnCarSpawned(int cell, int car);

    // A cell is built once its level has concrete; the map shows it live.
    bool IsBuilt(int cell) const;
    // Side of the centred square of the world shown on the map: the reveal scan.
    int RevealedSide() const;
    // Opens a cell with the toolbar sliding in; the camera flies there.
    void OpenCell(int cell);

    int32_t state = Map; // a WorldMapState
    int frame = 0; // frames counted by Update; the tick base of the levels
    float camX = 0.0f; // left edge of the view, in cells
    float camY = 0.0f; // top edge of the view, in cells
    float zoom = 1.0f; // cells across the screen
    float targetX = 0.0f;
    float targetY = 0.0f;
    float targetZoom = 1.0f; // zoom the camera is heading for
    float camSpeed = 1.0f; // 1, or 2 for the intro slide
    int size = 9; // grid side N; the rest of the game assumes 9
    int cellCount = 0; // N * N
    AreaDef* areas = nullptr; // owned, cellCount records, row-major
    Level** levels = nullptr; // owned, cellCount owned levels, same order
    int current = -1; // the open cell, -1 none
    uint8_t showEfficiency = 1;
    int worldEfficiency = 0;
    int labelAlpha = 0; // 0..255, opacity of the labels
    int spawnSoundCount[kCarTypeCount] = {}; // "spawncar" sounds this frame, per car type
    OptionsMenu* options = nullptr; // owned
    int carCam = 0; // 0 off, 1 armed (waiting for a car), 2 following
    int followCell = -1; // cell of the followed car, -1 none
    int followCar = -1; // pool index of the followed car, -1 none
    int followCooldown = 0; // frames before the car-cam may take another car
    Vec2 followPos; // last known position of the followed car within its cell
};

extern WorldMap* worldMap;
