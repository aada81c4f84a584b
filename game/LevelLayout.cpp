#include "game/LevelLayout.h"

#include "base/Math.h"
#include "game/Direction.h"

namespace {

const float kEdgeLaneReach = 64.0f; // design units an edge lane runs beyond and inside the border
const float kEdgeLaneOffset = 32.0f; // from an edge road's centre line to each lane
const float kCornerLaneReach = 88.0f; // a corner lane's reach on each axis
const float kCornerLaneOffset = 22.624f; // a corner lane's offset on each axis (32 across the diagonal)
const int kInteriorLaneReach = 32; // an interior lane runs this far outside and inside its side
const int kToolbarCells = 4;

// The right-hand side of a direction as seen on the screen, y down.
Vec2 RightOf(Vec2 d, float amount)
{
    return Vec2{-d.y * amount, d.x * amount};
}

// Lane 0 from the outer point to the inner one, lane 1 back; each moved to its
// right by offset times the unit step (to its left when swapped).
void LayLanes(Vec2 outer, Vec2 inner, Vec2 step, float offset, bool swap, Vec2 laneStart[2], Vec2 laneEnd[2])
{
    float side = swap ? -offset : offset;
    Vec2 in = {-step.x, -step.y};
    Vec2 shift0 = RightOf(step, side);
    Vec2 shift1 = RightOf(in, side);
    laneStart[0] = Add(outer, shift0);
    laneEnd[0] = Add(inner, shift0);
    laneStart[1] = Add(inner, shift1);
    laneEnd[1] = Add(outer, shift1);
}

} // namespace

bool IsBridgeableStyle(int style)
{
    return style == 0 || style == 30;
}

Lot EntryRect(const AreaEntry& e, int W, int H)
{
    Lot lot;
    lot.x = e.x * W / kGridColumns;
    lot.y = e.y * H / kGridRows;
    lot.w = e.w * W / kGridColumns;
    lot.h = e.h * H / kGridRows;
    return lot;
}

bool TakesGridRoom(const AreaEntry& e)
{
    return e.kind != 0 && !((e.kind & kKindObjectLot) && e.style == 0);
}

int ToolbarColumn(const AreaDef& area)
{
    bool bottomTaken[kGridColumns] = {};
    for (const AreaEntry& e : area.entries) {
        if (!TakesGridRoom(e))
            continue;
        for (int c = e.x; c < e.x + e.w; c++)
            for (int r = e.y; r < e.y + e.h; r++)
                if (c >= 0 && c < kGridColumns && r == kGridRows - 1)
                    bottomTaken[c] = true;
    }
    auto clear = [&](int first) {
        for (int c = first; c < first + kToolbarCells; c++)
            if (bottomTaken[c])
                return false;
        return true;
    };
    if (clear(0))
        return 0;
    if (clear(kGridColumns - kToolbarCells))
        return kGridColumns - kToolbarCells;
    return (kGridColumns - kToolbarCells) / 2;
}

void CornerLanes(int cornerX, int cornerY, bool swap, Vec2 laneStart[2], Vec2 laneEnd[2])
{
    const Vec2 corner = {(float)cornerX, (float)cornerY};
    const Vec2 step = {cornerX == 0 ? 1.0f : -1.0f, cornerY == 0 ? 1.0f : -1.0f};
    const Vec2 reach = {step.x * kCornerLaneReach, step.y * kCornerLaneReach};
    LayLanes(Sub(corner, reach), Add(corner, reach), step, kCornerLaneOffset, swap, laneStart, laneEnd);
}

void EdgeLanes(bool vertical, float border, float inward, int centre, bool swap, Vec2 laneStart[2], Vec2 laneEnd[2])
{
    // inward is +1 from the top or left border, -1 from the bottom or right one.
    if (vertical) {
        const Vec2 step = {inward, 0.0f};
        const Vec2 outer = {border - inward * kEdgeLaneReach, (float)centre};
        const Vec2 inner = {border + inward * kEdgeLaneReach, (float)centre};
        LayLanes(outer, inner, step, kEdgeLaneOffset, swap, laneStart, laneEnd);
    } else {
        const Vec2 step = {0.0f, inward};
        const Vec2 outer = {(float)centre, border - inward * kEdgeLaneReach};
        const Vec2 inner = {(float)centre, border + inward * kEdgeLaneReach};
        LayLanes(outer, inner, step, kEdgeLaneOffset, swap, laneStart, laneEnd);
    }
}

void InteriorLanes(int outSide, int inSide, const Lot& rectangle, Vec2 laneStart[2], Vec2 laneEnd[2])
{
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
        laneStart[0] = innerPoint[in];
        laneEnd[0] = outerPoint[in];
        laneStart[1] = outerPoint[out];
        laneEnd[1] = innerPoint[out];
        return;
    }
    // Both lanes cross one side: keep each to its right of the side's midpoint.
    const Vec2 A = outerPoint[in];
    const Vec2 B = innerPoint[in];
    float len = 0.0f;
    const Vec2 dir = UnitDirection(Sub(A, B), &len);
    const Vec2 n = {(float)d * dir.y, -(float)d * dir.x};
    laneStart[0] = Sub(B, n);
    laneEnd[0] = Sub(A, n);
    laneStart[1] = Add(A, n);
    laneEnd[1] = Add(B, n);
}

bool RoadLanes(const AreaEntry& e, int W, int H, Vec2 laneStart[2], Vec2 laneEnd[2])
{
    const bool swap = e.outSide == 1;
    const int last = kGridColumns - 1;
    const int bottom = kGridRows - 1;
    if (e.kind & kKindInterior)
        InteriorLanes(e.outSide, e.inSide, EntryRect(e, W, H), laneStart, laneEnd);
    else if ((e.x == 0 || e.x == last) && (e.y == 0 || e.y == bottom))
        CornerLanes(e.x == 0 ? 0 : W, e.y == 0 ? 0 : H, swap, laneStart, laneEnd);
    else if (e.y == 0 || e.y == bottom)
        EdgeLanes(false, e.y == 0 ? 0.0f : (float)H, e.y == 0 ? 1.0f : -1.0f, (e.x + 1) * W / kGridColumns, swap,
            laneStart, laneEnd);
    else if (e.x == 0 || e.x == last)
        EdgeLanes(true, e.x == 0 ? 0.0f : (float)W, e.x == 0 ? 1.0f : -1.0f, (e.y + 1) * H / kGridRows, swap, laneStart,
            laneEnd);
    else
        return false;
    return true;
}
