#include <gtest/gtest.h>

#include "shell/Utils.h"

TEST(Utils, HsvToRgb)
{
    struct Case { int h, s, v; Colour expected; } cases[] = {
        {0, 100, 100, MakeColour(255, 0, 0)},
        {239, 75, 70, MakeColour(44, 46, 178)},
        {-1, 100, 100, MakeColour(255, 0, 4)},
        {360, 100, 100, MakeColour(255, 0, 0)},
        {120, 50, 50, MakeColour(63, 127, 63)},
        {200, 0, 100, MakeColour(255, 255, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HsvToRgb(c.h, c.s, c.v), c.expected) << c.h << "," << c.s << "," << c.v;
}
