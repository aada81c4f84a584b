#pragma once
// Unit directions between points, as every road and car computation takes them.
#include <cmath>

#include "base/Types.h"

// Design units; a difference shorter than this (the single-precision epsilon)
// is too short to normalise and is used as it stands.
const float kMinDirectionLength = 1.1920929e-7f;

// d made a unit vector, its length in *length; below kMinDirectionLength, d
// itself with length 0.
inline Vec2 UnitDirection(Vec2 d, float* length)
{
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len < kMinDirectionLength) {
        *length = 0.0f;
        return d;
    }
    *length = len;
    return Vec2{d.x / len, d.y / len};
}
