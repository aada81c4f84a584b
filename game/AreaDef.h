#pragma once
// The world layout: what stands in each cell before the player builds, one
// AreaDef per cell, kept in "areas.bin" in the data folder.
#include <cstdint>

const uint32_t areasFileVersion = 1;
const int kAreaEntryCount = 16; // slots of one cell: roads first, then objects
const int kRoadSlotCount = 7; // slots 0..6 are the cell's road ends
const int kStyleCount = 34; // styles 0..33
const uint8_t kNoPartner = 0xff;

// Bits of AreaEntry::kind.
const uint8_t kKindPresent = 1; // the value written for an edge or corner road
const uint8_t kKindInterior = 2; // road slot: an interior road with its own building
const uint8_t kKindObjectLot = 4; // object slot: the entry is an object lot

// Edge and corner roads keep their grid places on these columns and rows.
const int kGridColumns = 16;
const int kGridRows = 10;

const int kWorldSide = 9; // cells per side; labels, signs and fixed cells assume it
const int kForcedStyleCell = 35; // this cell's entry 4 always shows building style 33
const int kForcedStyleEntry = 4;
const int8_t kForcedStyle = 33;

#pragma pack(push, 1)
struct AreaEntry {
    uint8_t kind = 0; // 0 empty; see the kKind bits
    int8_t x = 0; // left column, top row, size in columns and rows
    int8_t y = 0;
    int8_t w = 0;
    int8_t h = 0;
    int8_t outSide =
        0; // interior road: side its outbound lane enters (0 top, 1 right, 2 bottom, 3 left); edge road: 1 swaps the lanes
    int8_t inSide = 0; // interior road: side its inbound lane leaves
    int8_t share[kRoadSlotCount] = {}; // percent of this road's traffic bound for each road
    uint8_t partner = kNoPartner; // same road's slot in the neighbouring cell
    int8_t style = 0; // building sprite and lot colour
    uint8_t label = 0; // first of the two sign-label lines; even
};
#pragma pack(pop)

struct AreaDef {
    AreaEntry entries[kAreaEntryCount];
};

static_assert(sizeof(AreaEntry) == 17, "AreaEntry is stored byte for byte in areas.bin");
static_assert(sizeof(AreaDef) == 272, "AreaDef is stored byte for byte in areas.bin");

// The entry stands on a corner or an edge place of the grid.
bool OnBorderPlace(const AreaEntry& e);

// Why an entry in this slot would break the level built from it; null when it
// is sound. The layout reader rejects a file with any such entry.
const char* AreaEntryFault(const AreaEntry& e, int slot);
