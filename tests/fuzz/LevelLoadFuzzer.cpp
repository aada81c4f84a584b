// Feeds each input to Level::Load as the save file of a level built from the
// round-trip layout, then checks that what was accepted is consistent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RoundTripLevels.h"
#include "game/GameTables.h"
#include "game/LevelFile.h"
#include "game/screens/WorldMap.h"
#include "shell/Paths.h"

static const int kCell = 40;
static WorldMap fuzzMap;
static AreaDef fuzzArea;

static void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* dir = getenv("QUILMORA_FUZZ_SAVE_DIR");
    saveDir = dir ? dir : "./";
    if (saveDir.back() != '/')
        saveDir += '/';
    worldMap = &fuzzMap;
    InitGameTables();
    fuzzArea = RoundTripArea();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = LevelFilePath(kCell);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    Level level(kCell, &fuzzArea);
    if (!level.Load()) {
        level.ResetNetwork();
        return 0;
    }
    const int nodeCount = (int)level.nodes.size();
    for (const RoadNode& node : level.nodes)
        for (const RoadLink& link : node.links) {
            Check(link.target >= 0 && link.target < nodeCount);
            // Route searches add up costs; a negative one could keep them going for ever.
            Check(link.cost >= 0);
        }
    for (const RoadMesh& mesh : level.layerMeshes)
        for (uint16_t i : mesh.indices)
            Check(i < mesh.vertices.size());
    for (const RoadMesh& mesh : level.shadowMeshes)
        for (uint16_t i : mesh.indices)
            Check(i < mesh.vertices.size());
    // What was accepted must save and read back.
    level.Save();
    Level again(kCell, &fuzzArea);
    Check(again.Load());
    return 0;
}
