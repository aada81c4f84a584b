/*
 * Checks the overlap test for two cars, each given by its centre and heading, against one table
 * read in both argument orders. The distances put the limits at a box 40 long and 20 wide.
 */
#include <gtest/gtest.h>

#include "game/CarBoxes.h"

namespace {

struct BoxCase {
    const char* what;
    Vec2 posA;
    float headingA;
    Vec2 posB;
    float headingB;
    bool overlap;
};

const float kQuarter = 1.5707964f;

// Two boxes touch while the distance is below the sum of their reaches: 20 + 20 nose to tail, 10 +
// 10 side by side, 20 + 10 at right angles. In the diagonal row the gap across the boxes is 39 *
// 0.707 = 27.6, more than 20.
const BoxCase kBoxCases[] = {
    {"same spot", {100, 100}, 0, {100, 100}, 0, true},
    {"nose to tail, 1 unit of overlap", {0, 0}, 0, {39, 0}, 0, true},
    {"nose to tail, 1 unit apart", {0, 0}, 0, {41, 0}, 0, false},
    {"side by side in adjacent lanes", {0, 0}, 0, {0, 21}, 0, false},
    {"side by side, scraping", {0, 0}, 0, {0, 19.5f}, 0, true},
    {"crossing at right angles", {0, 0}, 0, {0, 25}, kQuarter, true},
    {"right angles, nose short of the side", {0, 0}, 0, {0, 31}, kQuarter, false},
    // Along x the first box reaches 20 and the turned one starts at 20 - 10 = 10.
    {"turned box, length across", {0, 0}, 0, {29, 0}, kQuarter, true},
    {"turned box, clear", {0, 0}, 0, {31, 0}, kQuarter, false},
    {"head-on", {0, 0}, 0, {35, 0}, 3.1415927f, true},
    // Diagonal boxes reach less far along x than straight ones.
    {"diagonal, clear where a straight one would touch", {0, 0}, 0.7853982f, {39, 0}, 0.7853982f, false},
};

TEST(CarBoxes, OverlapTable)
{
    for (const BoxCase& c : kBoxCases)
        EXPECT_EQ(CarBoxesOverlap(c.posA, c.headingA, c.posB, c.headingB), c.overlap) << c.what;
}

TEST(CarBoxes, SymmetricInItsArguments)
{
    for (const BoxCase& c : kBoxCases)
        EXPECT_EQ(CarBoxesOverlap(c.posB, c.headingB, c.posA, c.headingA), c.overlap) << c.what;
}

} // namespace
