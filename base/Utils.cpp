/*
 * Turns printf-style text into debug output, a fatal error message or a string, and computes
 * colours and random numbers in integer arithmetic. Each formatting function owns a static buffer
 * that its next call overwrites, so StringFormat hands back a copy. Random's sequence depends on
 * randomState alone, so restoring that value replays it.
 */
#include "base/Utils.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/Dialog.h"

uint32_t randomState = 0;

void ResetRandom()
{
    randomState = 0;
}

// vsnprintf into a buffer of kFormatMaxChars characters plus the terminator.
static void FormatInto(char (&buffer)[kFormatMaxChars + 1], const char* format, va_list args)
{
    vsnprintf(buffer, sizeof(buffer), format, args);
}

void DebugPrintf(const char* format, ...)
{
    static char buffer[kFormatMaxChars + 1];
    va_list args;
    va_start(args, format);
    FormatInto(buffer, format, args);
    va_end(args);
    PlatformDebugOutput(buffer);
    PlatformDebugOutput("\n");
}

void FatalError(const char* format, ...)
{
    static char buffer[kFormatMaxChars + 1];
    va_list args;
    va_start(args, format);
    FormatInto(buffer, format, args);
    va_end(args);
    PlatformShowError("Error", buffer);
    // A failure must read as one to whoever started the game.
    exit(1);
}

std::string StringFormat(const char* format, ...)
{
    static char buffer[kFormatMaxChars + 1];
    va_list args;
    va_start(args, format);
    FormatInto(buffer, format, args);
    va_end(args);
    return std::string(buffer);
}

Colour HsvToRgb(int hue, int saturation, int value)
{
    // % keeps the sign, so negative hues are mirrored first: -1 gives 359, -360 gives 0.
    int h = hue >= 0 ? hue % 360 : 359 - ((-1 - hue) % 360);
    int v = value * 255 / 100;
    int sector = h / 60;
    int f = h % 60;
    // Hue 90 at full saturation and value: sector 1, f 30, p 0, q 127, picked as (q, v, p) = (127,
    // 255, 0).
    int p = (100 - saturation) * v / 100;
    int q = (6000 - f * saturation) * v / 6000;
    int t = (6000 - (60 - f) * saturation) * v / 6000;
    static const int kSectorChannels[6][3] = {
        {0, 3, 1},
        {2, 0, 1},
        {1, 0, 3},
        {1, 2, 0},
        {3, 1, 0},
        {0, 1, 2},
    };
    const int values[4] = {v, p, q, t};
    const int* pick = kSectorChannels[sector];
    return MakeColour((uint32_t)values[pick[0]], (uint32_t)values[pick[1]], (uint32_t)values[pick[2]]);
}

uint32_t Random(uint32_t n)
{
    assert(n != 0 && "Random needs a non-empty range");
    // Where assert is compiled out, this avoids a division by zero and leaves the state
    // unadvanced.
    if (n == 0)
        return 0;
    // Wraps modulo 2^32. From state 0, Random(100) gives 58.
    randomState = randomState * 214013u + 2531011u;
    return ((randomState >> 15) ^ randomState) % n;
}
