/*
 * Gives SDL's millisecond tick count, or the result of the installed override if there is one.
 */
#include "platform/Clock.h"

#include <SDL.h>

static PlatformClockFn clockOverride = nullptr;

uint32_t PlatformClockMs()
{
    if (clockOverride)
        return clockOverride();
    return SDL_GetTicks();
}

void PlatformSetClock(PlatformClockFn clock)
{
    clockOverride = clock;
}
