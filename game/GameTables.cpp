/*
 * Fills the tables that levels share: grid cell size, road and lot colours, and car speed by turn
 * angle. It also holds the constant example sets, looked up by cell. InitGameTables works from
 * virtualWidth and virtualHeight, so it has to run after they are set and again if they change.
 */
#include "game/GameTables.h"

#include <cmath>

#include "base/Utils.h"
#include "base/Window.h"
#include "game/CarPool.h"

float cellWidth = 60.0f;
float cellHeight = 64.0f;
Colour roadColour[kRoadSlotCount] = {};
Colour roadColourBright[kRoadSlotCount] = {};
Colour lotColour[kLotColourCount] = {};
float TurnSpeedTable[kTurnSpeedSteps + 1] = {};

const int StyleColourIndex[kStyleCount] = {
    8, 4, 0, 7, 2, 5, 7, 1, 3, 5, 7, 2, 7, 6, 4, 2, 3, 5, 7, 0, 4, 1, 2, 4, 2, 0, 0, 3, 2, 7, 0, 5, 7, 5};

// The row index is also the options menu's icon index.
const ExampleSet exampleSets[kExampleSetCount] = {
    {41, 300, 1, {"e-cloverleaf.png"}},
    {30, 300, 1, {"e-circle.png"}},
    {42, 350, 1, {"e-partcloverleaf.png"}},
    {60, 325, 1, {"e-diamond.png"}},
    {48, 450, 1, {"e-doubleround.png"}},
    {29, 300, 1, {"e-suburbs.png"}},
    {23, 150, 1, {"e-country.png"}},
    {33, 300, 1, {"e-simple.png"}},
    {10, 200, 1, {"e-jammed.png"}},
    {67, 425, 1, {"e-turbine.png"}},
    {12, 300, 1, {"e-divergingwindmill.png"}},
    {15, 500, 1, {"e-divergingdiamond.png"}},
    {65, 400, 5, {"e-magic.png", "qv1.png", "qv2.png", "qv3.png", "qv4.png"}},
    {52, 300, 1, {"e-fulldiamond.png"}},
    {17, 500, 1, {"e-detroit.png"}},
    {74, 425, 1, {"e-three.png"}},
    {4, 300, 1, {"e-la.png"}},
    {77, 500, 1, {"e-roundaboutinter.png"}},
    {63, 275, 1, {"e-roundabouts.png"}},
    {53, 500, 1, {"e-spaghetti.png"}},
    {7, 175, 1, {"e-under.png"}},
    {45, 350, 1, {"e-windmill.png"}},
    {80, 400, 1, {"e-fourlevel.png"}},
    {9, 100, 1, {"e-feature.png"}},
};

// Hue of road k: steps of 135 degrees keep neighbouring road numbers far apart in colour.
static int RoadHue(int k)
{
    // Road 0 gets 239; road 1 gives 374, which wraps to 14.
    return (239 + 135 * k) % 360;
}

const ExampleSet* FindExampleSet(int cell)
{
    for (const ExampleSet& set : exampleSets)
        if (set.cell == cell)
            return &set;
    return nullptr;
}

void InitGameTables()
{
    // A sixteenth of the width and a tenth of the height: 960 by 640 gives cells of 60 by 64.
    cellWidth = (float)virtualWidth * 0.0625f;
    cellHeight = (float)virtualHeight * 0.1f;

    for (int k = 0; k < kRoadSlotCount; k++) {
        roadColourBright[k] = HsvToRgb(RoadHue(k), 75, 100);
        roadColour[k] = HsvToRgb(RoadHue(k), 75, 70);
        lotColour[k] = HsvToRgb(RoadHue(k), 30, 80);
    }
    // The road colours fill elements 0..6, so these three fixed ones follow them.
    lotColour[7] = 0xffccccccu; // grey
    lotColour[8] = 0xffc97c5bu; // water
    lotColour[9] = 0xffffffffu; // white

    // This resets the free list but no level's firstCar, so it must run before a level has cars
    // linked.
    carPool.FreeAll();

    // Full speed up to a 10 degree turn, falling linearly to 0.25 at 90 degrees.
    const float kStraightAngle = 0.17453294f; // radians, 10 degrees
    const float kPerAngle = 0.71619725f; // 1 / 80 degrees in radians
    for (int i = 0; i <= kTurnSpeedSteps; i++) {
        float theta = std::acos((float)i / (float)kTurnSpeedSteps);
        // Worked values: i = 128 is no turn and gives about 2.22, cut to 2. i = 64 is a 60 degree
        // turn, 50 past the straight limit, so 2 - 50 / 80 * 1.75 = 0.906. i = 0 is 90 degrees and
        // gives 0.25.
        float v = 2.0f - (theta - kStraightAngle) * 1.75f * kPerAngle;
        TurnSpeedTable[i] = v < 0.25f ? 0.25f : (v > 2.0f ? 2.0f : v);
    }
}
