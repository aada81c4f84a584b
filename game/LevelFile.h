#pragma once
// The level save file "%03d.lev" in the save folder: counters, road graph, the
// roads' connections and the stroke log, little-endian, field by field.
#include <cstdint>
#include <string>

const uint32_t levelFileVersion = 3;

// saveDir + "%03d.lev" for the cell.
std::string LevelFilePath(int cell);
