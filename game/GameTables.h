#pragma once
// Tables every level shares, built by InitGameTables before the world map.
#include <cstdint>

#include "base/Types.h"
#include "game/AreaDef.h"

const int kLotColourCount = 10;
const int kTurnSpeedSteps = 128; // TurnSpeedTable is indexed by a turn's cosine times this
const int kExampleSetCount = 24;
const int kMaxExamplePictures = 5;
// The fixed cells of the 9 x 9 world: the intro level and the first level proper below it.
const int kIntroCell = 31;
const int kFirstLevelCell = 40;

extern float cellWidth; // design units of one grid column: 60
extern float cellHeight; // design units of one grid row: 64
extern Colour roadColour[kRoadSlotCount];
extern Colour roadColourBright[kRoadSlotCount];
extern Colour lotColour[kLotColourCount];
extern const int StyleColourIndex[kStyleCount]; // lotColour element per style
extern float TurnSpeedTable[kTurnSpeedSteps + 1]; // units per tick for a turn of cosine i / 128

// A set of example pictures that a cell's level unlocks.
struct ExampleSet {
    int cell = -1;
    int targetEfficiency = 0;
    int pictureCount = 0;
    const char* pictures[kMaxExamplePictures] = {}; // data-folder file names, page order
};

extern const ExampleSet exampleSets[kExampleSetCount];

// The set owned by a cell, null when none.
const ExampleSet* FindExampleSet(int cell);

// Builds the tables and frees every car of the pool.
void InitGameTables();
