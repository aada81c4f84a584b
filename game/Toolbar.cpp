// The open level's control layer: what a press, a key or a release means
// (signs, the four toolbar buttons on two pages, the results panel, the
// field), which buttons are enabled, and the intro level's two rules.
//
//   UpdateOpenLevel       the order of the open level's steps within a tick
//   HandlePress           signs, buttons, results, else the field
//   HandleKeysAndRelease  the level's keys, then the release dispatch
//   UpdateToolButtons     the enable flags, read by the next tick's actions
//   ApplyIntroRules       cell 31 starts over or leaves once complete
#include "game/Toolbar.h"

#include <cassert>

#include "game/GameTables.h"
#include "game/Level.h"
#include "game/LevelHud.h"
#include "game/RoadTool.h"
#include "game/SimState.h"
#include "game/WorldLink.h"
#include "input/Input.h"
#include "sound/SoundEffects.h"
#include "ui/ScreenManager.h"

const float kSignHalfWidth = 32.0f; // design units either side of a sign's centre that take a press
const float kSignHalfHeight = 20.0f;
const int kIntroConcreteLimit = 65; // concrete the intro may spend before it starts over
const int kIntroLeaveTimer = 120; // messageTimer value at which the completed intro closes
const int kButdownVolume = 35; // a button going down is a soft click
const int kPageVolume = 80; // the page switch sounds

int hoverSign = -1;
int selectedSign = -1;
int hoverToolButton = -1;
int pressedToolButton = -1;
bool toolButtonEnabled[kToolButtons] = {};
bool altMenuOpen = false;
bool hudVisible = true;

void ResetToolbarState()
{
    hoverSign = -1;
    selectedSign = -1;
    hoverToolButton = -1;
    pressedToolButton = -1;
    for (bool& enabled : toolButtonEnabled)
        enabled = false;
    altMenuOpen = false;
    hudVisible = true;
}

static bool RectContains(const Lot& lot, Vec2 q)
{
    return (float)lot.x <= q.x && q.x < (float)(lot.x + lot.w) && (float)lot.y <= q.y && q.y < (float)(lot.y + lot.h);
}

static bool InsideBridgeableLot(const Level& level, Vec2 q)
{
    for (const Lot& lot : level.lots)
        if (lot.bridgeable && RectContains(lot, q))
            return true;
    return false;
}

// The road end whose sign, or whose building, lies under q; -1 none.
static int SignAt(const Level& level, Vec2 q)
{
    int sign = -1;
    for (int k = 0; k < kRoadSlotCount; k++) {
        const RoadEnd& road = level.roadEnds[k];
        if (level.area->entries[k].kind == kKindPresent && road.signX - kSignHalfWidth <= q.x &&
            q.x < road.signX + kSignHalfWidth && road.signY - kSignHalfHeight <= q.y &&
            q.y < road.signY + kSignHalfHeight) {
            sign = k;
            break;
        }
    }
    // A building is its road's sign, and wins over a sign box it overlaps.
    for (const Lot& lot : level.lots) {
        if (lot.road >= 0 && lot.road < kRoadSlotCount && RectContains(lot, q)) {
            sign = lot.road;
            break;
        }
    }
    return sign;
}

static int ToolButtonAt(const Level& level, Vec2 q)
{
    if (q.x < level.hudX || q.x >= level.hudX + kToolButtons * cellWidth || q.y < level.hudY ||
        q.y >= level.hudY + cellHeight)
        return -1;
    int b = (int)((q.x - level.hudX) / cellWidth);
    return b < kToolButtons ? b : kToolButtons - 1;
}

// Every present road that road k sends traffic to is reached from it.
static bool AllDestinationsConnected(const Level& level, int k)
{
    for (int j = 0; j < kRoadSlotCount; j++)
        if (j != k && level.HasRoad(j) && level.area->entries[k].share[j] != 0 && !level.roadEnds[k].connected[j])
            return false;
    return true;
}

// A ramp needs an open stroke with a node to start from and a layer to go to;
// the enable flags are a tick old (the stroke may have ended this tick, at the
// concrete limit), so the action checks this again.
static bool CanRamp(const Level& level, int delta)
{
    int layer = currentLayer + delta;
    return strokeActive && drawNode >= 0 && drawNode < (int)level.nodes.size() && layer >= 0 && layer < kLayerCount;
}

static void PlayCentred(SoundId id, int volume, float pitch = 1.0f)
{
    PlaySample(id, volume, pitch, 0);
}

// Leaving lets go of a stroke being dragged: the map never shows the cursor
// again by itself, so it must not stay hidden.
static void LeaveLevel()
{
    WorldReturnToMap();
    dragging = false;
}

static void ReturnToMap()
{
    PlayCentred(kSoundZoomout, 100);
    LeaveLevel();
    altMenuOpen = false;
}

static void TogglePage(Level&)
{
    altMenuOpen = !altMenuOpen;
    PlayCentred(altMenuOpen ? kSoundAltmenuout : kSoundAltmenuin, kPageVolume);
}

static void Stopwatch(Level& level)
{
    if (level.roadCount <= 2) {
        ReturnToMap();
        return;
    }
    PlayCentred(kSoundTapwatch, 100);
    if (simState == Measuring) {
        // Stopped by hand: no score, the previous efficiency stands.
        simState = Editing;
        fastForward = 0;
        return;
    }
    level.StartMeasurement();
}

static void Ramp(Level& level, int delta)
{
    level.ChangeLayer(delta);
    PlayCentred(kSoundRaise, 100, 0.8f + 0.2f * (float)currentLayer);
}

static void Raise(Level& level)
{
    Ramp(level, 1);
}
static void Lower(Level& level)
{
    Ramp(level, -1);
}
static void BackToMap(Level&)
{
    ReturnToMap();
}

static void ClearLevel(Level& level)
{
    PlayCentred(kSoundClear, 100);
    level.ClearCars();
    level.ResetNetwork();
    level.Enter(false);
}

static void Pictures(Level& level)
{
    if (level.goalReached) {
        ShowPictureOverlay(level.index);
        return;
    }
    altMenuOpen = false;
    PlayCentred(kSoundAltmenuin, kPageVolume);
}

typedef void (*ButtonAction)(Level& level);

// Per page (main, second), per button.
static const ButtonAction kButtonActions[2][kToolButtons] = {
    {TogglePage, Stopwatch, Raise, Lower},
    {TogglePage, BackToMap, ClearLevel, Pictures},
};

// The keys of an open level, in the order they are tested: a later key
// overrides an earlier one's button.
enum KeyCondition { kWhileEditing, kOnMainPage, kWithToolbar, kPageClearAndNoPointerHeld };

struct LevelKey {
    int code = 0; // SDL key code
    KeyCondition condition = kWhileEditing;
    int button = -1;
    bool forced = false; // opens the second page for the action and ignores the enable flag
};

static const LevelKey kLevelKeys[] = {
    {SDLK_c, kWhileEditing, 2, true},
    {SDLK_t, kOnMainPage, 1, false},
    {SDLK_ESCAPE, kWithToolbar, 1, true},
    {SDLK_a, kPageClearAndNoPointerHeld, 2, false},
    {SDLK_z, kPageClearAndNoPointerHeld, 3, false},
};

static bool KeyApplies(KeyCondition condition, bool secondPage)
{
    switch (condition) {
    case kWhileEditing:
        return simState == Editing;
    case kOnMainPage:
        return !altMenuOpen;
    case kWithToolbar:
        return hudVisible;
    case kPageClearAndNoPointerHeld:
        return !secondPage && !input.pointerDown[0] && !input.pointerDown[1];
    }
    return false;
}

void Level::UpdateOpenLevel(int tick)
{
    TrackPointer();
    // TrackPointer withdraws a press made outside the design area.
    if (input.pointerPressed[0])
        HandlePress(smoothedPointer);
    else
        DragStroke(tick);
    HandleKeysAndRelease();
    MeasurementStep();
    UpdateToolButtons();
    UpdateSystemCursor();
    ApplyIntroRules();
}

void Level::HandlePress(Vec2 q)
{
    hoverSign = SignAt(*this, q);
    hoverToolButton = ToolButtonAt(*this, q);
    selectedSign = -1;
    pressedToolButton = -1;
    if (simState == Editing && hoverSign != -1) {
        selectedSign = hoverSign;
        if (AllDestinationsConnected(*this, hoverSign))
            PlayCentred(kSoundAllconnect, 100);
        return;
    }
    pressedToolButton = hoverToolButton;
    if (pressedToolButton != -1)
        PlayCentred(kSoundButdown, kButdownVolume);
    if (pressedToolButton != -1 || simState != Editing) {
        if (simState == Results) {
            simState = Editing;
            // Buttons that act on the second page keep it open for their release.
            if (pressedToolButton == -1 || (pressedToolButton == 3 && !goalReached))
                altMenuOpen = false;
        }
        return;
    }
    PressField(q);
}

void Level::HandleKeysAndRelease()
{
    bool secondPage = altMenuOpen;
    bool forced = false;
    for (const LevelKey& key : kLevelKeys) {
        if (!input.keyPressed[key.code] || !KeyApplies(key.condition, secondPage))
            continue;
        pressedToolButton = key.button;
        if (key.forced) {
            secondPage = true;
            forced = true;
        }
        input.pointerReleased[0] = 1;
    }
    if (!input.pointerReleased[0])
        return;

    int b = pressedToolButton;
    assert(b >= -1 && b < kToolButtons && "pressedToolButton names a toolbar button or none");
    bool valid = b >= 0 && b < kToolButtons;
    bool ramp = valid && !secondPage && (b == 2 || b == 3);
    if (ramp && !CanRamp(*this, b == 2 ? 1 : -1))
        valid = false;
    if (valid && (toolButtonEnabled[b] || forced))
        kButtonActions[secondPage ? 1 : 0][b](*this);
    else if (selectedSign == -1)
        ReleaseField();
    selectedSign = -1;
    pressedToolButton = -1;
}

void Level::UpdateToolButtons()
{
    const bool measuring = simState == Measuring;
    toolButtonEnabled[0] = !measuring;
    if (!hudVisible) {
        for (bool& enabled : toolButtonEnabled)
            enabled = false;
        return;
    }
    if (altMenuOpen) {
        toolButtonEnabled[1] = toolButtonEnabled[2] = toolButtonEnabled[3] = true;
        return;
    }
    toolButtonEnabled[1] = measuring || networkComplete || roadCount <= 2;
    const bool stroke = !measuring && strokeActive && drawNode >= 0 && drawNode < (int)nodes.size() && !noRamps;
    toolButtonEnabled[2] = stroke && currentLayer < 2;
    bool lower = stroke && currentLayer > 0;
    // A ramp may not come down to the ground inside a bridgeable lot.
    if (lower && currentLayer == 1)
        lower = !InsideBridgeableLot(*this, Vec2{nodes[drawNode].x, nodes[drawNode].y});
    toolButtonEnabled[3] = lower;
}

void Level::ApplyIntroRules()
{
    if (index != kIntroCell || hudVisible)
        return;
    if (concreteUsed > kIntroConcreteLimit && pairsLeft > 0) {
        PlayCentred(kSoundClear, 100);
        ClearCars();
        ResetNetwork();
        Enter(false);
        return;
    }
    if (networkComplete && messageTimer == kIntroLeaveTimer) {
        messageTimer = 0;
        LeaveLevel();
        // This tick's cursor step ran while the stroke was still held.
        UpdateSystemCursor();
    }
}
