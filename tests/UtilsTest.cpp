/*
 * Checks exact results of the colour, random and text helpers, and runs the fatal-error path in a
 * child process, since that call ends the program.
 */
#include <gtest/gtest.h>

#include <string>

#include "DebugCapture.h"
#include "base/Utils.h"

TEST(Utils, HsvToRgb)
{
    // Hue wraps at 360 and channels are truncated: -1 and -721 both mean 359, where blue comes to
    // 4.25 and is cut to 4.
    struct Case {
        int h, s, v;
        Colour expected;
    } cases[] = {
        {0, 100, 100, MakeColour(255, 0, 0)},
        {239, 75, 70, MakeColour(44, 46, 178)},
        {-1, 100, 100, MakeColour(255, 0, 4)},
        {360, 100, 100, MakeColour(255, 0, 0)},
        {120, 50, 50, MakeColour(63, 127, 63)},
        {200, 0, 100, MakeColour(255, 255, 255)},
        {-721, 100, 100, MakeColour(255, 0, 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HsvToRgb(c.h, c.s, c.v), c.expected) << c.h << "," << c.s << "," << c.v;
}

TEST(Utils, RandomSequenceFromZero)
{
    // The draws share randomState, so their order is part of the expected values.
    randomState = 0;
    EXPECT_EQ(Random(100), 58u);
    EXPECT_EQ(randomState, 2531011u);
    EXPECT_EQ(Random(100), 5u);
    EXPECT_EQ(Random(100), 61u);
}

TEST(Utils, FormattingCutsAt255Characters)
{
    const std::string long300(300, 'x');
    EXPECT_EQ(StringFormat("%s", long300.c_str()), long300.substr(0, 255));

    DebugCapture debug;
    // The cut applies to the text before the line end is added, so the newline survives it.
    DebugPrintf("%s", long300.c_str());
    DebugPrintf("%d apples", 3);
    EXPECT_EQ(debug.text, long300.substr(0, 255) + "\n3 apples\n");
}

TEST(UtilsDeathTest, FatalErrorReportsFailure)
{
    const std::string long300(300, 'y');
    // The box cannot show without a display; stderr carries the text, cut at 255.
    EXPECT_EXIT(
        FatalError("%s", long300.c_str()), testing::ExitedWithCode(1), "Error: " + long300.substr(0, 255) + "\n");
    EXPECT_EXIT(
        FatalError("SDL_Init failed: %s", "no video"), testing::ExitedWithCode(1), "Error: SDL_Init failed: no video");
}
