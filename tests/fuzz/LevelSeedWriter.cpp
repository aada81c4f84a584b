// Writes the round-trip levels of the unit tests into a folder, as the level
// file fuzzer's seed corpus. Usage: level_seed_writer <folder>
#include <cstdio>
#include <string>

#include "RoundTripLevels.h"
#include "base/Paths.h"
#include "game/GameTables.h"
#include "game/LevelFile.h"
#include "game/screens/WorldMap.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    saveDir = argv[1];
    if (saveDir.back() != '/')
        saveDir += '/';
    WorldMap map{LayoutOnly{}};
    worldMap = &map;
    InitGameTables();
    const AreaDef area = RoundTripArea();

    // The stubs alone, then the network on three layers.
    Level fresh(0, &area);
    fresh.ResetNetwork();
    fresh.Save();
    Level drawn(1, &area);
    DrawRoundTripNetwork(drawn);
    drawn.Save();
    worldMap = nullptr;
    return 0;
}
