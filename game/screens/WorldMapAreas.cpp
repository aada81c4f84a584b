// Reading and writing the world layout file "areas.bin" into the world map's table.
#include "game/screens/WorldMap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/ByteStream.h"
#include "base/Paths.h"
#include "base/Utils.h"
#include "game/AreaDef.h"
#include "platform/FileSystem.h"

// Fills a local table first and replaces the member table only once every check has passed. Each
// false return therefore leaves areas, size and cellCount as they were, and the constructor goes
// on to build the empty world.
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
    // Counted before the block read moves the reader on, for the message below. The integer
    // division leaves a record cut off at the end of the file out of the count.
    const size_t present = in.Left() / sizeof(AreaDef);
    const bool whole = in.Block(table.data(), sizeof(AreaDef) * (size_t)count);
    free(data);
    if (!whole) {
        DebugPrintf("areas.bin: %zu of %d cells present; using the empty world", present, count);
        return false;
    }

    // Set before the check below, so the forced style is validated like the rest and holds
    // whatever the file says.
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
    // The order matches what LoadAreas reads: version, side, then the raw records row by row.
    // Without a table only the two header words are written, which LoadAreas refuses as too short.
    ByteWriter out;
    out.U32(areasFileVersion);
    out.U32((uint32_t)size);
    if (areas && cellCount > 0)
        out.Block(areas, sizeof(AreaDef) * (size_t)cellCount);
    PlatformWriteWholeFile(GetAreasFilePath(), out.bytes.data(), out.bytes.size());
}
