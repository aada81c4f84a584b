#pragma once
// The world layout as readable text: parsing it into AreaDef records, checking
// them (the rules the game's loader enforces, and the stricter rules of a
// designed world), writing "areas.bin" and dumping an "areas.bin" back to text.
#include <cstdint>
#include <string>
#include <vector>

#include "game/AreaDef.h"

// A parsed world with, for every cell and entry, the source place it came from
// ("file:line"), so that every complaint can name it.
struct WorldSource {
    int size = kWorldSide;
    std::vector<AreaDef> areas;
    std::vector<std::string> cellWhere; // per cell, empty when the cell was never given
    std::vector<std::string> entryWhere; // per cell * 16 + entry
};

// Appends the text of one file to the world. Returns false (with messages in
// errors) on any syntax error or any value the game's loader would reject.
bool ParseWorldText(
    const std::string& text, const std::string& fileName, WorldSource& world, std::vector<std::string>& errors);

// The rules of the shipped world: every cell given, entries inside their grid,
// roads whose twins in the neighbouring cells line up, traffic that balances
// across every border, lanes clear of lots. Returns false with messages.
bool CheckWorldDesign(const WorldSource& world, std::vector<std::string>& errors);

// The rules of the game's loader alone, on raw records (as the editor writes them).
bool CheckLoadable(const AreaDef* areas, int size, std::vector<std::string>& errors);

// "areas.bin": version, side, records.
std::vector<uint8_t> EncodeAreasFile(const AreaDef* areas, int size);
// False (with a message) when the bytes hold no whole world of version 1; bytes
// after the last cell are ignored, as the game ignores them.
bool DecodeAreasFile(const std::vector<uint8_t>& bytes, std::vector<AreaDef>& areas, int& size, std::string& error);

// The text form of a world; ParseWorldText of it gives the same records back.
std::string DumpWorldText(const AreaDef* areas, int size);

// Style names of the text form, index = style.
extern const char* const kStyleNames[kStyleCount];
