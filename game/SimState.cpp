/*
 * Holds the measurement's globals; ResetSimState repeats their initial values, so change both
 * together.
 */
#include "game/SimState.h"

int32_t simState = Editing;
int32_t simTick = 0;
float speedSum = 0.0f;
int32_t samples = 0;
uint8_t fastForward = 0;

void ResetSimState()
{
    simState = Editing;
    simTick = 0;
    speedSum = 0.0f;
    samples = 0;
    fastForward = 0;
}
