// The world map each frame: its keys, the camera's flight, clicks on cells and
// signs, the car-cam, the open level's tick, and the map view with its live
// thumbnails, grey unbuilt cells, labels and the World Efficiency.
#include <cmath>

#include "base/Window.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/SpriteRef.h"
#include "game/screens/LevelLabels.h"
#include "game/screens/MapSigns.h"
#include "game/screens/OptionsMenu.h"
#include "game/screens/WorldEditor.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "render/Batch.h"
#include "render/Font.h"
#include "sound/SoundEffects.h"
#include "ui/ScreenManager.h"

// World units of one cell of the map: a level's design space.
const float kCellW = (float)kDesignWidth;
const float kCellH = (float)kDesignHeight;
const float kRestEpsilon = 1.1920929e-7f; // a camera this close to its target counts as on it
const float kZoomRate = 0.06f; // share of the zoom gap closed per frame at speed 1
const float kPanRate = 0.006f; // cells per frame of a pure pan at speed 1
const int kLabelFadeStep = 32; // label opacity per frame at rest
const float kFollowScale = 2.0f; // the car-cam shows half a cell across the screen
const float kFollowZoom = 0.5f; // cells across the screen while following: the zoom the thumbnails run at
const float kShieldScale = 12.0f; // the shield sprite fills most of an unbuilt cell
const float kEfficiencyTextScale = 16.0f; // world units per font pixel: legible with the whole grid in view
const float kLabelNumberOffset = 24.0f; // design units right of the label, times the zoom
const float kLabelLowY = 320.0f; // cells 0..3 carry their labels half a cell down
const int kLowLabelCells = 4; // cells of the top row under the World Efficiency

// Ambient sounds of the resting map: one each time the frame counter passes its phase.
struct AmbientSound {
    SoundId id = kSoundBreath;
    float pitch = 1.0f;
    int period = 1; // frames
    int phase = 0;
};
static const AmbientSound kAmbientSounds[] = {
    {kSoundBreath, 0.5f, 640, 0},
    {kSoundIndustrial, 1.0f, 3777, 1999},
    {kSoundWhuw, 1.0f, 1737, 222},
};
const int kAmbientVolume = 25;

const Colour kMapBlack = MakeColour(0, 0, 0, 255);
const Colour kCheckerDark = MakeColour(46, 46, 46, 255);
const Colour kCheckerLight = MakeColour(66, 66, 66, 255);
const Colour kSignHeldShade = MakeColour(0, 0, 0, 64);
const Colour kOptionsDim = MakeColour(0, 0, 0, 225);

static SpriteRef shieldSprite{"Shield"};

static Colour LabelColour(int alpha)
{
    return MakeColour(104, 104, 104, (uint8_t)alpha);
}

static Colour EfficiencyColour(int alpha)
{
    return MakeColour(118, 255, 94, (uint8_t)alpha);
}

static bool KeyWithCtrl(int key)
{
    return input.keyPressed[key] && input.ctrlPressed;
}

// The cell under a design-space point by the map camera; -1 off the grid.
static int CellUnderPointer(const WorldMap& map, float px, float py, float* lx, float* ly)
{
    float wx = px * map.zoom / kCellW + map.camX;
    float wy = py * map.zoom / kCellH + map.camY;
    int column = (int)wx;
    int row = (int)wy;
    *lx = px * map.zoom - ((float)column - map.camX) * kCellW;
    *ly = py * map.zoom - ((float)row - map.camY) * kCellH;
    if (wx < 0.0f || wy < 0.0f || column >= map.size || row >= map.size)
        return -1;
    return row * map.size + column;
}

// The sign's lot; null when the cell's level has no lot of that index.
static const Lot* SignLot(const WorldMap& map, const MapSign& sign)
{
    if (sign.cell < 0 || sign.cell >= map.cellCount)
        return nullptr;
    const Level& level = *map.levels[sign.cell];
    if (sign.lot < 0 || sign.lot >= (int)level.lots.size())
        return nullptr;
    return &level.lots[(size_t)sign.lot];
}

static void CameraStep(WorldMap& map)
{
    float dx = map.targetX - map.camX;
    float dy = map.targetY - map.camY;
    float dist = std::sqrt(dx * dx + dy * dy);
    if (dist < kRestEpsilon) {
        dist = 0.0f;
    } else {
        dx /= dist;
        dy /= dist;
    }
    float dz = std::fabs(map.targetZoom - map.zoom);
    float m = dist > dz ? dist : dz;
    float step = (kZoomRate * dz + kPanRate) * map.camSpeed;
    if (m > step) {
        map.camX += dx * step * dist / m;
        map.camY += dy * step * dist / m;
        float zs = step * dz / m;
        if (map.zoom > map.targetZoom + zs)
            map.zoom -= zs;
        else if (map.zoom < map.targetZoom - zs)
            map.zoom += zs;
        else
            map.zoom = map.targetZoom;
        return;
    }
    map.camX = map.targetX;
    map.camY = map.targetY;
    map.zoom = map.targetZoom;
    if (map.state == ZoomingIn) {
        map.state = Playing;
        map.frame = 0;
    }
}

static void RunSignAction(WorldMap& map, int sign)
{
    switch (mapSigns[sign].action) {
    case kSignOptions:
        PlaySample(kSoundBut, 100, 1.0f, 0);
        map.state = Options;
        if (map.options)
            map.options->OnEnter();
        break;
    case kSignLabels:
        map.showEfficiency = !map.showEfficiency;
        PlaySample(map.showEfficiency ? kSoundShoweff : kSoundUnshoweff, 50, 1.0f, 0);
        break;
    case kSignCarCam:
        map.carCam = 1;
        break;
    }
}

static void UpdateMapState(WorldMap& map)
{
    for (const AmbientSound& sound : kAmbientSounds)
        if (map.frame % sound.period == sound.phase)
            PlaySample(sound.id, kAmbientVolume, sound.pitch, 0);

    // Clicks in the letterbox margins do nothing.
    const float px = input.pointerX[0];
    const float py = input.pointerY[0];
    if (px < 0.0f || px >= kCellW || py < 0.0f || py >= kCellH) {
        input.pointerPressed[0] = 0;
        input.pointerDown[0] = 0;
        input.pointerReleased[0] = 0;
    }

    if (map.followCooldown > 0)
        map.followCooldown -= 1;

    if (map.followCar != -1) {
        if (map.followCar < 0 || map.followCar >= kCarPoolSize || carPool.cars[map.followCar].id == -1)
            map.followCar = -1;
        if (input.pointerReleased[0] || input.pointerReleased[1])
            map.ReturnToMap();
        return;
    }

    float lx = 0.0f, ly = 0.0f;
    if (input.pointerPressed[0]) {
        int cell = CellUnderPointer(map, px, py, &lx, &ly);
        for (int i = 0; i < kMapSignCount; i++) {
            const Lot* lot = SignLot(map, mapSigns[i]);
            if (cell != mapSigns[i].cell || lot == nullptr)
                continue;
            if ((float)lot->x <= lx && lx < (float)(lot->x + lot->w) && (float)lot->y <= ly &&
                ly < (float)(lot->y + lot->h)) {
                map.pressedButton = i;
                PlaySample(kSoundButdown, 35, 1.0f, 0);
            }
        }
    }
    if (input.pointerReleased[0]) {
        int cell = CellUnderPointer(map, px, py, &lx, &ly);
        if (map.pressedButton >= 0 && map.pressedButton < kMapSignCount) {
            RunSignAction(map, map.pressedButton);
        } else if (cell != -1) {
            // Any cell opens, built or not.
            map.OpenCell(cell);
            PlaySample(kSoundZoomin, 100, 1.0f, 0);
        }
        map.pressedButton = -1;
    }
}

void WorldMap::Update()
{
    if (state == Map && input.keyPressed[SDLK_ESCAPE])
        quitRequested = true;
    if (KeyWithCtrl(SDLK_e) && worldEditor && screenManager) {
        screenManager->next = worldEditor;
        worldEditor->OnEnter();
    }
    if (KeyWithCtrl(SDLK_a)) {
        camX = targetX = 0.0f;
        camY = targetY = 0.0f;
        zoom = targetZoom = (float)size;
    }

    frame += 1;
    for (int& count : spawnSoundCount)
        count = 0;

    CameraStep(*this);

    switch (state) {
    case Map:
        UpdateMapState(*this);
        break;
    case Playing:
        if (current >= 0 && current < cellCount)
            levels[current]->Update(frame + current, 1.0f);
        break;
    case ZoomingIn:
        break;
    case Options:
        if (options) {
            options->Update();
            if (options->closing && state == Options)
                state = Map;
        }
        break;
    }

    if (zoom == targetZoom) {
        labelAlpha += showEfficiency ? kLabelFadeStep : -kLabelFadeStep;
        labelAlpha = labelAlpha < 0 ? 0 : (labelAlpha > 255 ? 255 : labelAlpha);
    }
}

// The level's number and, once measured, its efficiency, in the cell's own units.
static void DrawCellLabel(const WorldMap& map, int cell)
{
    if (font == nullptr || cell >= kLevelLabelCount)
        return;
    const int efficiency = map.levels[cell]->efficiency;
    const float y = cell < kLowLabelCells ? kLabelLowY : 0.0f;
    font->Printf(0.0f, y, kTextLeft, map.zoom, LabelColour(map.labelAlpha), "%s%c", LevelLabelTable[cell],
        efficiency >= 0 ? ':' : ' ');
    if (efficiency >= 0)
        font->Printf(
            kLabelNumberOffset * map.zoom, y, kTextLeft, map.zoom, EfficiencyColour(map.labelAlpha), "%d", efficiency);
}

static void DrawMapView(WorldMap& map)
{
    const int n = map.size;
    const bool following = map.carCam == 2;
    ClearScreen(kMapBlack);

    int followRow = 0, followColumn = 0;
    if (following) {
        map.zoom = map.targetZoom = kFollowZoom;
        if (map.followCar >= 0 && map.followCar < kCarPoolSize)
            map.followPos = carPool.cars[map.followCar].pos;
        if (map.followCell >= 0 && map.followCell < map.cellCount) {
            followRow = map.followCell / n;
            followColumn = map.followCell % n;
        }
        PushTransform(kCellW / 2 - kFollowScale * ((float)followColumn * kCellW + map.followPos.x),
            kCellH / 2 - kFollowScale * ((float)followRow * kCellH + map.followPos.y), kFollowScale, kFollowScale);
    } else {
        PushTransform(-map.camX * kCellW / map.zoom, -map.camY * kCellH / map.zoom, 1.0f / map.zoom, 1.0f / map.zoom);
    }

    auto shown = [&](int cell) { return cell == map.current || map.IsBuilt(cell); };

    // Ground first for every shown cell, so no neighbour's ground covers a bridge.
    for (int cell = 0; cell < map.cellCount; cell++) {
        if (!shown(cell))
            continue;
        Level& level = *map.levels[cell];
        // Live thumbnails; the offset spreads the levels' spawn ticks over the frames.
        // Asked per cell: the open level's tick may send the camera off.
        if (map.zoom == map.targetZoom)
            level.Update((6 * cell) % 30 + map.frame, map.zoom);
        PushTransform((float)(cell % n) * kCellW, (float)(cell / n) * kCellH, 1.0f, 1.0f);
        level.DrawLots(true, map.zoom);
        level.DrawRoadLayer(0, false, map.zoom);
        PopTransform();
    }

    const bool labels = map.labelAlpha > 0 && map.zoom == map.targetZoom && map.state != Options && map.carCam < 2;
    for (int cell = 0; cell < map.cellCount; cell++) {
        if (!shown(cell))
            continue;
        Level& level = *map.levels[cell];
        const int row = cell / n, column = cell % n;
        bool shadow = cell == map.current ||
            (following && std::abs(row - followRow) <= 1 && std::abs(column - followColumn) <= 1);
        PushTransform((float)column * kCellW, (float)row * kCellH, 1.0f, 1.0f);
        level.DrawCars(0, map.zoom);
        for (int layer = 1; layer < kLayerCount; layer++) {
            level.DrawRoadLayer(layer, shadow, map.zoom);
            level.DrawCars(layer, map.zoom);
        }
        level.DrawLots(false, map.zoom);
        level.DrawHighwaySigns();
        if (labels)
            DrawCellLabel(map, cell);
        PopTransform();
    }

    // Unbuilt cells: an opaque checker, then a shield in the other grey.
    FlushBatch();
    SetBlending(false);
    for (int cell = 0; cell < map.cellCount; cell++) {
        if (shown(cell))
            continue;
        const bool even = (cell / n + cell % n) % 2 == 0;
        FillRect((float)(cell % n) * kCellW, (float)(cell / n) * kCellH, kCellW, kCellH,
            even ? kCheckerDark : kCheckerLight);
    }
    FlushBatch();
    SetBlending(true);
    const int shield = SpriteIndex(shieldSprite);
    for (int cell = 0; cell < map.cellCount; cell++) {
        if (shown(cell))
            continue;
        const bool even = (cell / n + cell % n) % 2 == 0;
        SetColor(even ? kCheckerLight : kCheckerDark);
        DrawSprite(shield, (float)(cell % n) * kCellW + kCellW / 2, (float)(cell / n) * kCellH + kCellH / 2,
            kShieldScale, kShieldScale);
    }
    ResetColor();

    // The signs stay clickable-looking over everything.
    for (int i = 0; i < kMapSignCount; i++) {
        const MapSign& sign = mapSigns[i];
        if (sign.cell < 0 || sign.cell >= map.cellCount)
            continue;
        // A level without the sign's lot still shows its objects; only the shade needs the lot.
        const Lot* lot = SignLot(map, sign);
        PushTransform((float)(sign.cell % n) * kCellW, (float)(sign.cell / n) * kCellH, 1.0f, 1.0f);
        map.levels[sign.cell]->DrawLots(false, 1.0f);
        if (map.pressedButton == i && lot != nullptr)
            FillRect((float)lot->x, (float)lot->y, (float)lot->w, (float)lot->h, kSignHeldShade);
        PopTransform();
    }

    if (font && map.labelAlpha > 0 && map.zoom > (float)(n - 1))
        font->Printf(32.0f, 32.0f, kTextLeft, kEfficiencyTextScale, EfficiencyColour(map.labelAlpha),
            "World Efficiency: %d", map.worldEfficiency);

    if (following) {
        const float wide = (float)(n + 2) * kCellW;
        const float tall = (float)n * kCellH;
        FillRect(-kCellW, -kCellH, wide, kCellH, lotColour[1]);
        FillRect(-kCellW, tall, wide, kCellH, lotColour[2]);
        FillRect(-kCellW, 0.0f, kCellW, tall, lotColour[3]);
        FillRect((float)n * kCellW, 0.0f, kCellW, tall, lotColour[4]);
    }
    PopTransform();
}

void WorldMap::Draw()
{
    if (state == Playing) {
        if (current >= 0 && current < cellCount)
            levels[current]->Draw();
        return;
    }
    DrawMapView(*this);
    if (state == Options) {
        FillRect(0.0f, 0.0f, kCellW, kCellH, kOptionsDim);
        if (options)
            options->Draw();
    }
}
