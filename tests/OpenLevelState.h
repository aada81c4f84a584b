#pragma once
// The process-wide state of the open level (editing, toolbar, measurement,
// messages, input and the random generator) at its start-up values when a test
// begins and again when it ends, through each module's own reset, so a test
// can leave it however it likes.
#include "base/Utils.h"
#include "game/LevelHud.h"
#include "game/RoadTool.h"
#include "game/SimState.h"
#include "game/Toolbar.h"
#include "input/Input.h"

struct OpenLevelState {
    OpenLevelState() { Reset(); }
    ~OpenLevelState() { Reset(); }
    OpenLevelState(const OpenLevelState&) = delete;
    OpenLevelState& operator=(const OpenLevelState&) = delete;

    // The state a freshly started game has: main page, toolbar shown, Editing.
    static void Reset()
    {
        ResetRoadToolState();
        ResetToolbarState();
        ResetSimState();
        ResetLevelHudState();
        ResetInputState();
        ResetRandom();
    }
};
