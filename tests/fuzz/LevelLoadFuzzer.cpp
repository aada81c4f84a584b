// Feeds each input to Level::Load as the save file of a level built from the
// round-trip layout. What it accepts must be consistent, and must save and read
// back to the same network.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzCommon.h"
#include "RoundTripLevels.h"
#include "base/Paths.h"
#include "game/GameTables.h"
#include "game/LevelFile.h"
#include "game/screens/WorldMap.h"

static const int kCell = 40;
static WorldMap fuzzMap{LayoutOnly{}};
static AreaDef fuzzArea;

static bool SameFloat(float a, float b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// Everything of the network the file holds, and the meshes built from it.
static bool SameNetwork(const Level& a, const Level& b)
{
    if (a.nodes.size() != b.nodes.size() || a.strokeLog != b.strokeLog)
        return false;
    for (size_t n = 0; n < a.nodes.size(); n++) {
        const RoadNode& p = a.nodes[n];
        const RoadNode& q = b.nodes[n];
        if (!SameFloat(p.x, q.x) || !SameFloat(p.y, q.y) || p.layer != q.layer || p.links.size() != q.links.size())
            return false;
        for (size_t k = 0; k < p.links.size(); k++)
            if (p.links[k].target != q.links[k].target || p.links[k].active != q.links[k].active ||
                p.links[k].cost != q.links[k].cost)
                return false;
    }
    for (int k = 0; k < kRoadSlotCount; k++) {
        const RoadEnd& p = a.roadEnds[k];
        const RoadEnd& q = b.roadEnds[k];
        if (p.inNode != q.inNode || p.outNode != q.outNode || memcmp(p.connected, q.connected, sizeof p.connected))
            return false;
    }
    for (int layer = 0; layer < kLayerCount; layer++)
        if (a.layerMeshes[layer].vertices.size() != b.layerMeshes[layer].vertices.size() ||
            a.layerMeshes[layer].indices != b.layerMeshes[layer].indices)
            return false;
    return a.pairsLeft == b.pairsLeft && a.networkComplete == b.networkComplete && a.concreteUsed == b.concreteUsed &&
        a.efficiency == b.efficiency && a.goalReached == b.goalReached;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    saveDir = FuzzScratchFolder("level");
    worldMap = &fuzzMap;
    InitGameTables();
    fuzzArea = RoundTripArea();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile(LevelFilePath(kCell), data, size))
        return 0;
    Level level(kCell, &fuzzArea);
    if (!level.Load())
        return 0;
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
    level.Save();
    Level again(kCell, &fuzzArea);
    Check(again.Load());
    Check(SameNetwork(level, again));
    return 0;
}
