// Reading and writing the world layout file "areas.bin".
#include "game/AreaDef.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/screens/WorldMap.h"
#include "shell/Paths.h"
#include "shell/Utils.h"

const int kWorldSide = 9;            // cells per side; labels, signs and fixed cells assume it
const int kForcedStyleCell = 35;     // this cell's entry 4 always shows building style 33
const int kForcedStyleEntry = 4;
const int8_t kForcedStyle = 33;

static bool ReadU32(FILE* file, uint32_t* value)
{
    uint8_t bytes[4];
    if (fread(bytes, 1, 4, file) != 4)
        return false;
    *value = (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
    return true;
}

static bool WriteU32(FILE* file, uint32_t value)
{
    const uint8_t bytes[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
    return fwrite(bytes, 1, 4, file) == 4;
}

static bool OnBorderPlace(const AreaEntry& e)
{
    return e.x == 0 || e.x == kGridColumns - 1 || e.y == 0 || e.y == kGridRows - 1;
}

// Why an entry would break the level built from it; null when it is sound.
static const char* EntryFault(const AreaEntry& e, int slot)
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
        return "edge road on no corner or edge";
    return nullptr;
}

bool WorldMap::LoadAreas()
{
    const char* path = GetAreasFilePath();
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    uint32_t version = 0;
    if (!ReadU32(file, &version))
        version = 0;
    if (version != areasFileVersion) {
        fclose(file);
        return false;
    }
    uint32_t side = 0;
    if (!ReadU32(file, &side) || side != (uint32_t)kWorldSide) {
        fclose(file);
        DebugPrintf("areas.bin: world side %u is not %d; using the empty world", side, kWorldSide);
        return false;
    }
    const int count = kWorldSide * kWorldSide;
    std::vector<AreaDef> table((size_t)count);
    size_t got = fread(table.data(), sizeof(AreaDef), (size_t)count, file);
    fclose(file);
    if (got != (size_t)count) {
        DebugPrintf("areas.bin: %zu of %d cells present; using the empty world", got, count);
        return false;
    }

    table[kForcedStyleCell].entries[kForcedStyleEntry].style = kForcedStyle;

    for (int c = 0; c < count; c++) {
        for (int slot = 0; slot < kAreaEntryCount; slot++) {
            if (const char* fault = EntryFault(table[c].entries[slot], slot)) {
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

void WorldMap::SaveAreas()
{
    FILE* file = fopen(GetAreasFilePath(), "wb");
    if (!file)
        return;
    WriteU32(file, areasFileVersion);
    WriteU32(file, (uint32_t)size);
    if (areas && cellCount > 0)
        fwrite(areas, sizeof(AreaDef), (size_t)cellCount, file);
    fclose(file);
}
