// Building a level from its cell's layout record: grid, road ends, lots, toolbar.
#include "game/Level.h"

#include <cassert>

#include "base/Window.h"
#include "game/GameTables.h"
#include "game/LevelLayout.h"
#include "game/WorldLink.h"

// Mesh colours: the higher the layer, the lighter.
static const Colour kLayerColours[kLayerCount] = {0xff664e38u, 0xff998673u, 0xffbfb6acu};
static const Colour kShadowColour = 0xffd8d8d8u;

const float kSignInset = 32.0f; // a sign stands this far in from the level's border
const float kSignAlong = 96.0f; // and this far along the edge from the road's centre line

static int GridIndex(int column, int row)
{
    // Cells are stored column by column. Callers check the row first, since a row of kGridRows
    // would land in the next column.
    return column * kGridRows + row;
}

static void ClearRoadState(RoadEnd& road)
{
    road.waitingCars = 0;
    for (uint8_t& flag : road.connected)
        flag = 0;
}

// Works in passes whose order matters: every entry marks its grid cells, then the road ends read
// those marks to place their signs, then object lots and the toolbar join the lots that interior
// roads have already added. No nodes are made here, and inNode and outNode stay -1, so SpawnCar
// returns null until they are set.
Level::Level(int index, const AreaDef* area) : index(index), area(area)
{
    assert(area && "a level needs its cell's layout record");
    // With asserts compiled out, a null record falls back to this empty one. It is static because
    // the level keeps the pointer, and both the member and the parameter are set because the
    // parameter hides the member below.
    static const AreaDef kEmptyArea = {};
    if (!area)
        this->area = area = &kEmptyArea;
    const int side = WorldGrid().side;
    const int W = virtualWidth;
    const int H = virtualHeight;

    if (const ExampleSet* set = FindExampleSet(index))
        targetEfficiency = set->targetEfficiency;

    for (int layer = 0; layer < kLayerCount; layer++)
        layerMeshes[layer].colour = kLayerColours[layer];
    for (int s = 0; s < kLayerCount - 1; s++) {
        shadowMeshes[s].colour = kShadowColour;
        // Shadow mesh s belongs to layer s + 1; the ground layer casts none.
        shadowMeshes[s].shadowOf = s + 1;
    }

    bool occupied[kGridColumns * kGridRows] = {};
    auto isOccupied = [&](int column, int row) {
        // Cells outside the grid count as free, so the road cases below test for the border
        // themselves.
        return column >= 0 && column < kGridColumns && row >= 0 && row < kGridRows && occupied[GridIndex(column, row)];
    };
    for (int slot = 0; slot < kAreaEntryCount; slot++) {
        const AreaEntry& e = area->entries[slot];
        // Objects of style 0 are ground decoration: they take no room and leave no trace.
        if (!TakesGridRoom(e))
            continue;
        // Cells beyond the grid are skipped, so a rectangle that sticks out is clipped instead of
        // writing past the array.
        for (int c = e.x; c < e.x + e.w; c++)
            for (int r = e.y; r < e.y + e.h; r++)
                if (c >= 0 && c < kGridColumns && r >= 0 && r < kGridRows)
                    occupied[GridIndex(c, r)] = true;
        // Changing any term here, the demand added below or the final multiplication gives
        // existing layouts a different fingerprint from the one in their save files.
        layoutSum += e.kind + e.x + e.y + e.w + e.h + e.style + e.label;
    }

    // Cells are numbered row by row: with a side of 9, cell 31 is row 3, column 4.
    const int row = index / side;
    const int column = index % side;
    // The column needs its own check: row 3, column 9 would otherwise become cell 36, the first of
    // row 4.
    auto cellAt = [&](int r, int c) { return (r >= 0 && r < side && c >= 0 && c < side) ? r * side + c : -1; };

    for (int k = 0; k < kRoadSlotCount; k++) {
        const AreaEntry& e = area->entries[k];
        if (e.kind == 0)
            continue;
        RoadEnd& road = roadEnds[k];
        const bool swap = e.outSide == 1;
        const int last = kGridColumns - 1;
        const int bottom = kGridRows - 1;
        // The order of the cases matters. A corner also satisfies an edge test, so corners come
        // before edges, and the interior bit wins over any position.
        if (e.kind & kKindInterior) {
            SetupInteriorRoad(k, e.outSide, e.inSide, e.style, EntryRect(e, W, H));
            road.neighbourCell = -1;
        } else if ((e.x == 0 || e.x == last) && (e.y == 0 || e.y == bottom)) {
            SetupCornerRoad(k, e.x == 0 ? 0 : W, e.y == 0 ? 0 : H, swap);
            // A corner road leads to the diagonal neighbour, one row and one column away.
            road.neighbourCell = cellAt(row + (e.y == 0 ? -1 : 1), column + (e.x == 0 ? -1 : 1));
        } else if (e.y == 0) {
            // True when one of the two cells to the left is taken or lies beyond the border; the
            // sign then moves to the other side of the road.
            bool flag = e.x < 2 || isOccupied(e.x - 1, e.y) || isOccupied(e.x - 2, e.y) || e.share[0] == 0;
            SetupHorizontalEdgeRoad(k, false, (e.x + 1) * W / kGridColumns, swap, flag);
            road.neighbourCell = cellAt(row - 1, column);
        } else if (e.y == bottom) {
            // Looks to the right, starting at e.x + 2 because the centre line runs between columns
            // e.x and e.x + 1. From column 13 on, e.x + 3 is off the grid.
            bool flag =
                e.x >= 13 || isOccupied(e.x + 2, e.y) || isOccupied(e.x + 3, e.y) || (e.x == 3 && isOccupied(12, e.y));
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
        // Shares toward absent roads count too. With 3 for a present road and 2 for an absent one,
        // a draw from 0..4 that gives 3 or 4 makes PickByShares return -1, and SpawnPass starts no
        // car.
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
        Lot lot = EntryRect(e, W, H);
        lot.style = e.style;
        lot.bridgeable = IsBridgeableStyle(e.style) ? 1 : 0;
        lot.road = kLotObject;
        lots.push_back(lot);
    }

    // The toolbar takes four cells of the bottom row.
    hudX = (float)ToolbarColumn(*area) * cellWidth;
    // The toolbar's place is measured with cellWidth and cellHeight, so InitGameTables must
    // already have run, or their initial 60 by 64 applies.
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
    // The count must be complete by now; a layout without roads ends with a fingerprint of 0.
    layoutSum *= roadCount;
}

// Cars live in the shared pool and are not returned here; ClearCars does that.
Level::~Level() = default;

bool Level::HasRoad(int k) const
{
    return area->entries[k].kind != 0;
}

// Sums column k of the shares, what others send to k, while demandSum sums row k, what k sends
// out. A road's share toward itself is left out.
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
    CornerLanes(cornerX, cornerY, swap, road.laneStart, road.laneEnd);
    road.signX = cornerX == 0 ? kSignInset : (float)cornerX - kSignInset;
    road.signY = cornerY == 0 ? kSignInset : (float)cornerY - kSignInset;
}

void Level::SetupHorizontalEdgeRoad(int k, bool bottom, int centre, bool swap, bool signFlag)
{
    RoadEnd& road = roadEnds[k];
    ClearRoadState(road);
    const float border = bottom ? (float)virtualHeight : 0.0f;
    // Points into the level, so one formula serves both borders.
    const float inward = bottom ? -1.0f : 1.0f;
    // Must run before the sign is placed, as the sign's side is read from laneStart[0]. With a
    // centre of 240 and lane 0 to the left, the sign stands at x = 144, or at 336 when signFlag is
    // set.
    EdgeLanes(false, border, inward, centre, swap, road.laneStart, road.laneEnd);
    // The sign goes on lane 0's side unless that side is crowded.
    float lane0Side = road.laneStart[0].x < (float)centre ? -1.0f : 1.0f;
    road.signX = (float)centre + (signFlag ? -lane0Side : lane0Side) * kSignAlong;
    road.signY = border + inward * kSignInset;
}

// The horizontal set-up with x and y exchanged: the centre is a y, and lane 0's side is above or
// below it.
void Level::SetupVerticalEdgeRoad(int k, bool right, int centre, bool swap, bool signFlag)
{
    RoadEnd& road = roadEnds[k];
    ClearRoadState(road);
    const float border = right ? (float)virtualWidth : 0.0f;
    const float inward = right ? -1.0f : 1.0f;
    EdgeLanes(true, border, inward, centre, swap, road.laneStart, road.laneEnd);
    float lane0Side = road.laneStart[0].y < (float)centre ? -1.0f : 1.0f;
    road.signX = border + inward * kSignInset;
    road.signY = (float)centre + (signFlag ? -lane0Side : lane0Side) * kSignAlong;
}

// An interior road also owns a building, so this adds a lot besides the lanes and puts the sign in
// the rectangle's middle.
void Level::SetupInteriorRoad(int k, int outSide, int inSide, int style, const Lot& rectangle)
{
    RoadEnd& road = roadEnds[k];
    ClearRoadState(road);
    InteriorLanes(outSide, inSide, rectangle, road.laneStart, road.laneEnd);
    const int mx = rectangle.x + rectangle.w / 2;
    const int my = rectangle.y + rectangle.h / 2;
    road.signX = (float)mx;
    road.signY = (float)my;
    Lot lot = rectangle;
    lot.style = style;
    lot.bridgeable = IsBridgeableStyle(style) ? 1 : 0;
    // The road's number, 0 or more, tells this lot from objects and the toolbar, whose values are
    // negative.
    lot.road = k;
    lots.push_back(lot);
}
