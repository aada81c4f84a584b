// The rules an entry of the world layout must keep.
#include "game/AreaDef.h"

bool OnBorderPlace(const AreaEntry& e)
{
    const int lastColumn = kGridColumns - 1, lastRow = kGridRows - 1;
    const bool topOrBottom = (e.y == 0 || e.y == lastRow) && e.x >= 0 && e.x <= lastColumn;
    const bool leftOrRight = (e.x == 0 || e.x == lastColumn) && e.y >= 0 && e.y <= lastRow;
    return topOrBottom || leftOrRight;
}

const char* AreaEntryFault(const AreaEntry& e, int slot)
{
    if (e.kind == 0)
        return nullptr;
    if (e.style < 0 || e.style >= kStyleCount)
        return "style outside 0..33";
    if (e.partner != kNoPartner && e.partner >= kRoadSlotCount)
        return "partner neither a road slot nor none";
    if (e.label & 1)
        return "odd sign label";
    for (int j = 0; j < kRoadSlotCount; j++)
        if (e.share[j] < 0 || e.share[j] % 5 != 0)
            return "share negative or not a multiple of 5";
    // Such a road would get no lanes, and its lane stubs would start nowhere.
    if (slot < kRoadSlotCount && !(e.kind & kKindInterior) && !OnBorderPlace(e))
        return "a road without a building must stand on a corner or an edge";
    return nullptr;
}
