#pragma once
// The millisecond clock the frame loop paces itself on.
#include <cstdint>

// Milliseconds since an arbitrary start; an unsigned 32-bit count that wraps,
// so callers compare with unsigned differences only.
uint32_t PlatformClockMs();

// Tests drive the clock by hand; null restores the real one.
using PlatformClockFn = uint32_t (*)();
void PlatformSetClock(PlatformClockFn clock);
