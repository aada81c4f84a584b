#pragma once
// Small services the whole game uses: diagnostics, the fatal exit, formatting,
// colour conversion and the shared random generator.
#include <cstdint>
#include <string>

#include "base/Types.h"

// Longest text any of the formatting helpers produce; longer output is cut.
const int kFormatMaxChars = 255;

// State of Random; seeded from the clock at start-up and reseeded by the game
// wherever it needs a repeatable sequence.
extern uint32_t randomState;

// The generator back to its state before start-up seeds it.
void ResetRandom();

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Hue in degrees (any integer), saturation and value in percent; opaque result.
Colour HsvToRgb(int hue, int saturation, int value);

// 0..n-1; n must not be 0.
uint32_t Random(uint32_t n);
