#pragma once
// The open level's process-wide state (editing, toolbar, stopwatch, input, the
// random generator) at its start-up values for one test and afterwards, with a
// spy on the sounds played meanwhile.
//
//   ToolStateGuard guard;     // as a fixture member
//   EXPECT_EQ(guard.spy.Count(kSoundHitwall), 1);
#include "OpenLevelState.h"
#include "SoundSpy.h"

class ToolStateGuard {
public:
    ToolStateGuard() { OpenLevelState::Reset(); }
    ~ToolStateGuard() { OpenLevelState::Reset(); }
    ToolStateGuard(const ToolStateGuard&) = delete;
    ToolStateGuard& operator=(const ToolStateGuard&) = delete;

    SoundSpy spy;
};
