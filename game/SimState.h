#pragma once
// The open level's simulation state: whether the stopwatch runs, and what it
// has gathered so far. One open level at a time, so these are process-wide.
#include <cstdint>

// Updates of the open level that one measurement runs: three minutes at 60 per second.
const int kMeasurementTicks = 10800;

enum SimState : int32_t {
    Editing = 0,
    Measuring = 1,
    Results = 2,
};

// A SimState value.
extern int32_t simState;
// Updates of the open level; the measurement's tick while Measuring.
extern int32_t simTick;
// Half the speeds of the open level's cars, summed over the measured ticks.
extern float speedSum;
// Cars plus queued cars, summed over the measured ticks.
extern int32_t samples;
// While set, the screen manager runs 30 updates per frame.
extern uint8_t fastForward;

// Every global above back to its value at start-up.
void ResetSimState();
