#pragma once
// Where a cell's layout record puts things in its level: the lots, the
// toolbar's place and the lanes of each road end. Plain rules on a W x H level
// in design units, applied by the level's constructor and by the world tool alike.
#include "game/AreaDef.h"
#include "game/Level.h"

// Elevated roads may cross lots of these styles (water and railway).
bool IsBridgeableStyle(int style);

// An entry's rectangle in design units (integer products, truncating division).
Lot EntryRect(const AreaEntry& e, int W, int H);

// The entry takes room on the grid: objects of style 0 are ground decoration.
bool TakesGridRoom(const AreaEntry& e);

// First column of the four bottom-row cells of the toolbar: left if free, else right, else centre.
int ToolbarColumn(const AreaDef& area);

// Lane 0 (inbound) and lane 1 (outbound) of road slot entry e, false for a road on no place.
bool RoadLanes(const AreaEntry& e, int W, int H, Vec2 laneStart[2], Vec2 laneEnd[2]);

// The lanes of the three kinds of road end.
void CornerLanes(int cornerX, int cornerY, bool swap, Vec2 laneStart[2], Vec2 laneEnd[2]);
void EdgeLanes(bool vertical, float border, float inward, int centre, bool swap, Vec2 laneStart[2], Vec2 laneEnd[2]);
void InteriorLanes(int outSide, int inSide, const Lot& rectangle, Vec2 laneStart[2], Vec2 laneEnd[2]);
