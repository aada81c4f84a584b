// Reading and writing the world layout file "areas.bin".
#include "game/AreaDef.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/ByteStream.h"
#include "game/screens/WorldMap.h"
#include "platform/FileSystem.h"
#include "shell/Paths.h"
#include "shell/Utils.h"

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

bool WorldMap::LoadAreas()
{
    size_t fileSize = 0;
    void* data = PlatformReadWholeFile(GetAreasFilePath(), &fileSize);
    if (!data)
        return false;
    ByteReader in;
    in.data = (const uint8_t*)data;
    in.size = fileSize;
    uint32_t version = 0;
    if (!in.U32(&version) || version != areasFileVersion) {
        free(data);
        return false;
    }
    uint32_t side = 0;
    if (!in.U32(&side) || side != (uint32_t)kWorldSide) {
        free(data);
        DebugPrintf("areas.bin: world side %u is not %d; using the empty world", side, kWorldSide);
        return false;
    }
    const int count = kWorldSide * kWorldSide;
    std::vector<AreaDef> table((size_t)count);
    const size_t present = in.Left() / sizeof(AreaDef);
    const bool whole = in.Block(table.data(), sizeof(AreaDef) * (size_t)count);
    free(data);
    if (!whole) {
        DebugPrintf("areas.bin: %zu of %d cells present; using the empty world", present, count);
        return false;
    }

    table[kForcedStyleCell].entries[kForcedStyleEntry].style = kForcedStyle;

    for (int c = 0; c < count; c++) {
        for (int slot = 0; slot < kAreaEntryCount; slot++) {
            if (const char* fault = AreaEntryFault(table[c].entries[slot], slot)) {
                DebugPrintf("areas.bin: cell %d entry %d: %s; using the empty world", c, slot, fault);
                return false;
            }
        }
    }

    delete[] areas;
    areas = new AreaDef[count];
    memcpy(areas, table.data(), sizeof(AreaDef) * (size_t)count);
    size = kWorldSide;
    cellCount = count;
    return true;
}

// All or nothing: a write that fails halfway leaves the old layout in place.
void WorldMap::SaveAreas()
{
    ByteWriter out;
    out.U32(areasFileVersion);
    out.U32((uint32_t)size);
    if (areas && cellCount > 0)
        out.Block(areas, sizeof(AreaDef) * (size_t)cellCount);
    PlatformWriteWholeFile(GetAreasFilePath(), out.bytes.data(), out.bytes.size());
}
