// Building a level from its cell's layout record: grid, road ends, lots, toolbar.
#include "game/Level.h"

#include <cassert>

#include "game/Direction.h"
#include "game/GameTables.h"
#include "game/screens/WorldMap.h"
#include "shell/App.h"

// Mesh colours: the higher the layer, the lighter.
static const Colour kLayerColours[kLayerCount] = {0xff664e38u, 0xff998673u, 0xffbfb6acu};
static const Colour kShadowColour = 0xffd8d8d8u;

const float kEdgeLaneReach = 64.0f;     // design units an edge lane runs beyond and inside the border
const float kEdgeLaneOffset = 32.0f;    // from an edge road's centre line to each lane
const float kSignInset = 32.0f;         // a sign stands this far in from the level's border
const float kSignAlong = 96.0f;         // and this far along the edge from the road's centre line
const float kCornerLaneReach = 88.0f;   // a corner lane's reach on each axis
const float kCornerLaneOffset = 22.624f;// a corner lane's offset on each axis (32 across the diagonal)
const int kInteriorLaneReach = 32;      // an interior lane runs this far outside and inside its side

static int GridIndex(int column, int row)
{
    return column * kGridRows + row;
}

// The right-hand side of a direction as seen on the screen, y down.
static Vec2 RightOf(Vec2 d, float amount)
{
    return Vec2{-d.y * amount, d.x * amount};
}

static Vec2 Add(Vec2 a, Vec2 b)
{
    return Vec2{a.x + b.x, a.y + b.y};
}

static Vec2 Sub(Vec2 a, Vec2 b)
{
    return Vec2{a.x - b.x, a.y - b.y};
}

static uint8_t IsBridgeable(int style)
{
    return (style == 0 || style == 30) ? 1 : 0;
}

// Lane 0 from the outer point to the inner one, lane 1 back; each moved to its
// right by offset times the unit step (to its left when swapped).
static void LayLanes(RoadEnd& road, Vec2 outer, Vec2 inner, Vec2 step, float offset, bool swap)
{
    float side = swap ? -offset : offset;
    Vec2 in = {-step.x, -step.y};
    Vec2 shift0 = RightOf(step, side);
    Vec2 shift1 = RightOf(in, side);
    road.laneStart[0] = Add(outer, shift0);
    road.laneEnd[0] = Add(inner, shift0);
    road.laneStart[1] = Add(inner, shift1);
    road.laneEnd[1] = Add(outer, shift1);
}

// An entry's rectangle in design units (integer products, truncating division).
static Lot GridRect(const AreaEntry& e, int W, int H)
{
    Lot lot;
    lot.x = e.x * W / kGridColumns;
    lot.y = e.y * H / kGridRows;
    lot.w = e.w * W / kGridColumns;
    lot.h = e.h * H / kGridRows;
    return lot;
}

static void ClearRoadState(RoadEnd& road)
{
    road.waitingCars = 0;
    for (uint8_t& flag : road.connected)
        flag = 0;
}

Level::Level(int index, const AreaDef* area)
    : index(index), area(area)
{
    assert(area && "a level needs its cell's layout record");
    assert(worldMap && "the world map holds the side the levels are laid out on");
    static const AreaDef kEmptyArea = {};
    if (!area)
        this->area = area = &kEmptyArea;
    const int side = (worldMap && worldMap->size > 0) ? worldMap->size : 9;
    const int W = virtualWidth;
    const int H = virtualHeight;

    if (const ExampleSet* set = FindExampleSet(index))
        targetEfficiency = set->targetEfficiency;

    for (int layer = 0; layer < kLayerCount; layer++)
        layerMeshes[layer].colour = kLayerColours[layer];
    for (int s = 0; s < kLayerCount - 1; s++) {
        shadowMeshes[s].colour = kShadowColour;
        shadowMeshes[s].shadowOf = s + 1;
    }

    bool occupied[kGridColumns * kGridRows] = {};
    auto isOccupied = [&](int column, int row) {
        return column >= 0 && column < kGridColumns && row >= 0 && row < kGridRows && occupied[GridIndex(column, row)];
    };
    for (int slot = 0; slot < kAreaEntryCount; slot++) {
        const AreaEntry& e = area->entries[slot];
        if (e.kind == 0)
            continue;
        // Objects of style 0 are ground decoration: they take no room and leave no trace.
        if ((e.kind & kKindObjectLot) && e.style == 0)
            continue;
        for (int c = e.x; c < e.x + e.w; c++)
            for (int r = e.y; r < e.y + e.h; r++)
                if (c >= 0 && c < kGridColumns && r >= 0 && r < kGridRows)
                    occupied[GridIndex(c, r)] = true;
        layoutSum += e.kind + e.x + e.y + e.w + e.h + e.style + e.label;
    }

    const int row = index / side;
    const int column = index % side;
    auto cellAt = [&](int r, int c) { return (r >= 0 && r < side && c >= 0 && c < side) ? r * side + c : -1; };

    for (int k = 0; k < kRoadSlotCount; k++) {
        const AreaEntry& e = area->entries[k];
        if (e.kind == 0)
            continue;
        RoadEnd& road = roadEnds[k];
        const bool swap = e.outSide == 1;
        const int last = kGridColumns - 1;
        const int bottom = kGridRows - 1;
        if (e.kind & kKindInterior) {
            SetupInteriorRoad(k, e.outSide, e.inSide, e.style, GridRect(e, W, H));
            road.neighbourCell = -1;
        } else if ((e.x == 0 || e.x == last) && (e.y == 0 || e.y == bottom)) {
            SetupCornerRoad(k, e.x == 0 ? 0 : W, e.y == 0 ? 0 : H, swap);
            road.neighbourCell = cellAt(row + (e.y == 0 ? -1 : 1), column + (e.x == 0 ? -1 : 1));
        } else if (e.y == 0) {
            bool flag = e.x < 2 || isOccupied(e.x - 1, e.y) || isOccupied(e.x - 2, e.y) || e.share[0] == 0;
            SetupHorizontalEdgeRoad(k, false, (e.x + 1) * W / kGridColumns, swap, flag);
            road.neighbourCell = cellAt(row - 1, column);
        } else if (e.y == bottom) {
            bool flag = e.x >= 13 || isOccupied(e.x + 2, e.y) || isOccupied(e.x + 3, e.y) ||
                        (e.x == 3 && isOccupied(12, e.y));
            SetupHorizontalEdgeRoad(k, true, (e.x + 1) * W / kGridColumns, swap, flag);
            road.neighbourCell = cellAt(row + 1, column);
        } else if (e.x == 0) {
            bool flag = e.y >= 7 || isOccupied(e.x, e.y + 2) || isOccupied(e.x, e.y + 3);
            SetupVerticalEdgeRoad(k, false, (e.y + 1) * H / kGridRows, swap, flag);
            road.neighbourCell = cellAt(row, column - 1);
        } else if (e.x == last) {
            bool flag = e.y < 2 || isOccupied(e.x, e.y - 1) || isOccupied(e.x, e.y - 2);
            SetupVerticalEdgeRoad(k, true, (e.y + 1) * H / kGridRows, swap, flag);
            road.neighbourCell = cellAt(row, column + 1);
        }
        // Anywhere else the road has no lanes; the layout reader keeps such roads out.
        if (e.partner == kNoPartner)
            road.neighbourCell = -1;
        int demand = 0;
        for (int j = 0; j < kRoadSlotCount; j++)
            demand += e.share[j];
        road.demandSum = demand;
        layoutSum += demand;
    }

    for (int slot = kRoadSlotCount; slot < kAreaEntryCount; slot++) {
        const AreaEntry& e = area->entries[slot];
        if (!(e.kind & kKindObjectLot))
            continue;
        Lot lot = GridRect(e, W, H);
        lot.style = e.style;
        lot.bridgeable = IsBridgeable(e.style);
        lot.road = kLotObject;
        lots.push_back(lot);
    }

    // The toolbar takes four cells of the bottom row: left if free, else right, else centre.
    auto rowClear = [&](int firstColumn) {
        for (int c = firstColumn; c < firstColumn + 4; c++)
            if (isOccupied(c, kGridRows - 1))
                return false;
        return true;
    };
    if (rowClear(0))
        hudX = 0.0f;
    else if (rowClear(12))
        hudX = (float)W - 4.0f * cellWidth;
    else
        hudX = 6.0f * cellWidth;
    hudY = (float)H - cellHeight;
    Lot toolbar;
    toolbar.x = (int)hudX;
    toolbar.y = (int)hudY;
    toolbar.w = (int)(4.0f * cellWidth);
    toolbar.h = (int)cellHeight;
    toolbar.style = -1;
    toolbar.bridgeable = 0;
    toolbar.road = kLotToolbar;
    lots.push_back(toolbar);

    for (int k = 0; k < kRoadSlotCount; k++)
        if (HasRoad(k))
            roadCount++;
    layoutSum *= roadCount;
}

Level::~Level() = default;

bool Level::HasRoad(int k) const
{
    return area->entries[k].kind != 0;
}

int Level::InboundShare(int k) const
{
    int received = 0;
    for (int i = 0; i < kRoadSlotCount; i++)
        if (i != k && HasRoad(i))
            received += area->entries[i].share[k];
    return received;
}

void Level::SetupCornerRoad(int k, int cornerX, int cornerY, bool swap)
{
    RoadEnd& road = roadEnds[k];
    ClearRoadState(road);
    const Vec2 corner = {(float)cornerX, (float)cornerY};
    const Vec2 step = {cornerX == 0 ? 1.0f : -1.0f, cornerY == 0 ? 1.0f : -1.0f};
    const Vec2 reach = {step.x * kCornerLaneReach, step.y * kCornerLaneReach};
    LayLanes(road, Sub(corner, reach), Add(corner, reach), step, kCornerLaneOffset, swap);
    road.signX = cornerX == 0 ? kSignInset : (float)cornerX - kSignInset;
    road.signY = cornerY == 0 ? kSignInset : (float)cornerY - kSignInset;
}

void Level::SetupHorizontalEdgeRoad(int k, bool bottom, int centre, bool swap, bool signFlag)
{
    RoadEnd& road = roadEnds[k];
    ClearRoadState(road);
    const float border = bottom ? (float)virtualHeight : 0.0f;
    const Vec2 step = {0.0f, bottom ? -1.0f : 1.0f};
    const Vec2 outer = {(float)centre, border - step.y * kEdgeLaneReach};
    const Vec2 inner = {(float)centre, border + step.y * kEdgeLaneReach};
    LayLanes(road, outer, inner, step, kEdgeLaneOffset, swap);
    // The sign goes on lane 0's side unless that side is crowded.
    float lane0Side = road.laneStart[0].x < (float)centre ? -1.0f : 1.0f;
    road.signX = (float)centre + (signFlag ? -lane0Side : lane0Side) * kSignAlong;
    road.signY = border + step.y * kSignInset;
}

void Level::SetupVerticalEdgeRoad(int k, bool right, int centre, bool swap, bool signFlag)
{
    RoadEnd& road = roadEnds[k];
    ClearRoadState(road);
    const float border = right ? (float)virtualWidth : 0.0f;
    const Vec2 step = {right ? -1.0f : 1.0f, 0.0f};
    const Vec2 outer = {border - step.x * kEdgeLaneReach, (float)centre};
    const Vec2 inner = {border + step.x * kEdgeLaneReach, (float)centre};
    LayLanes(road, outer, inner, step, kEdgeLaneOffset, swap);
    float lane0Side = road.laneStart[0].y < (float)centre ? -1.0f : 1.0f;
    road.signX = border + step.x * kSignInset;
    road.signY = (float)centre + (signFlag ? -lane0Side : lane0Side) * kSignAlong;
}

void Level::SetupInteriorRoad(int k, int outSide, int inSide, int style, const Lot& rectangle)
{
    RoadEnd& road = roadEnds[k];
    ClearRoadState(road);
    const int X = rectangle.x, Y = rectangle.y, Wd = rectangle.w, Ht = rectangle.h;
    const int mx = X + Wd / 2;
    const int my = Y + Ht / 2;
    const int d = kInteriorLaneReach;
    // Outer and inner points of the sides top, right, bottom, left.
    const Vec2 outerPoint[4] = {{(float)mx, (float)(Y - d)}, {(float)(X + Wd + d), (float)my},
                                {(float)mx, (float)(Y + Ht + d)}, {(float)(X - d), (float)my}};
    const Vec2 innerPoint[4] = {{(float)mx, (float)(Y + d)}, {(float)(X + Wd - d), (float)my},
                                {(float)mx, (float)(Y + Ht - d)}, {(float)(X + d), (float)my}};
    // Sides outside 0..3 never come from the editor; wrap them rather than read past the table.
    const int in = inSide & 3;
    const int out = outSide & 3;
    if (in != out) {
        road.laneStart[0] = innerPoint[in];
        road.laneEnd[0] = outerPoint[in];
        road.laneStart[1] = outerPoint[out];
        road.laneEnd[1] = innerPoint[out];
    } else {
        // Both lanes cross one side: keep each to its right of the side's midpoint.
        const Vec2 A = outerPoint[in];
        const Vec2 B = innerPoint[in];
        float len = 0.0f;
        const Vec2 dir = UnitDirection(Sub(A, B), &len);
        const Vec2 n = {(float)d * dir.y, -(float)d * dir.x};
        road.laneStart[0] = Sub(B, n);
        road.laneEnd[0] = Sub(A, n);
        road.laneStart[1] = Add(A, n);
        road.laneEnd[1] = Add(B, n);
    }
    road.signX = (float)mx;
    road.signY = (float)my;
    Lot lot = rectangle;
    lot.style = style;
    lot.bridgeable = IsBridgeable(style);
    lot.road = k;
    lots.push_back(lot);
}
