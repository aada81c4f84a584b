#pragma once
// Value types every part of the game passes around.
#include <cstdint>

// Packed RGBA: red in the lowest byte, alpha in the highest.
using Colour = uint32_t;

constexpr Colour MakeColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16) | ((a & 255) << 24);
}

const Colour kWhite = 0xffffffffu;

// A position or direction in design units.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};
