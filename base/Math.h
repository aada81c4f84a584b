#pragma once
// The constants and vector arithmetic every layer uses.
#include "base/Types.h"

const float kPi = 3.14159265f;
const float kTwoPi = 6.2831855f;

inline Vec2 Add(Vec2 a, Vec2 b)
{
    return Vec2{a.x + b.x, a.y + b.y};
}

inline Vec2 Sub(Vec2 a, Vec2 b)
{
    return Vec2{a.x - b.x, a.y - b.y};
}

inline Vec2 Scale(Vec2 a, float s)
{
    return Vec2{a.x * s, a.y * s};
}
