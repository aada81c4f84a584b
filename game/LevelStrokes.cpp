// The stroke log, which records every point and arrow added to the road meshes so
// that a save file can rebuild them, and the lane stubs a fresh network starts from.
#include <cassert>
#include <cmath>

#include "game/Level.h"
#include "game/StrokeLog.h"

// Node spacing on an interior road's lane stub, in design units; edge and corner
// lanes are cut into eight equal steps instead.
static const float kInteriorStubStep = 16.0f;
static const float kMinLength = 1.1920929e-7f;

void Level::StrokePenUp(int layer)
{
    assert(layer >= 0 && layer < kLayerCount && "pen-up on a layer that does not exist");
    if (layer < 0 || layer >= kLayerCount)
        return;
    strokeLog.push_back(StrokeHead(layer, 0));
    strokeLog.push_back((int16_t)kStrokePenUp);
    layerMeshes[layer].pointCount = 0;
    if (layer > 0)
        shadowMeshes[layer - 1].pointCount = 0;
}

void Level::StrokePoint(int layer, int node, int arrow)
{
    assert(layer >= 0 && layer < kLayerCount && "stroke on a layer that does not exist");
    assert(node >= 0 && node < (int)nodes.size() && node <= kMaxStrokeNodes && "stroke through a node that does not exist");
    if (layer < 0 || layer >= kLayerCount || node < 0 || node >= (int)nodes.size() || node > kMaxStrokeNodes)
        return;
    strokeLog.push_back(StrokeHead(layer, arrow));
    strokeLog.push_back((int16_t)node);
    const RoadNode& n = nodes[node];
    layerMeshes[layer].AddPoint({n.x, n.y});
    // The arrow stands on the node before, pointing the way traffic arrives here.
    if (arrow > 0 && node >= 1)
        layerMeshes[layer].AddRoadArrow({nodes[node - 1].x, nodes[node - 1].y}, n.inDir, arrow - 1);
    if (layer > 0)
        shadowMeshes[layer - 1].AddPoint({n.x, n.y});
}

// Lays one lane stub of road k on the ground and logs it; lane 0 carries its
// arrow on its last node, lane 1 on its third.
static void LayLaneStub(Level& level, int k, int lane)
{
    RoadEnd& road = level.roadEnds[k];
    const Vec2 start = road.laneStart[lane];
    const Vec2 end = road.laneEnd[lane];
    Vec2 dir = {end.x - start.x, end.y - start.y};
    float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    if (len < kMinLength) {
        len = 0.0f;
    } else {
        dir.x /= len;
        dir.y /= len;
    }
    const bool interior = (level.area->entries[k].kind & kKindInterior) != 0;
    const float step = interior ? kInteriorStubStep : len / 8.0f;
    // The margin keeps rounding from adding a node right on top of the end.
    const float limit = step + 0.01f;

    const int first = level.AddNode(start, 0);
    level.StrokePenUp(0);
    level.StrokePoint(0, first, 0);
    int prev = first;
    for (int count = 0; len > limit; ++count) {
        const Vec2 at = {level.nodes[prev].x + step * dir.x, level.nodes[prev].y + step * dir.y};
        const int node = level.AddNode(at, 0);
        level.AddLink(prev, node);
        level.StrokePoint(0, node, (lane == 1 && count == 1) ? 1 : 0);
        len -= step;
        prev = node;
    }
    const int last = level.AddNode(end, 0);
    level.AddLink(prev, last);
    level.StrokePoint(0, last, lane == 0 ? 1 : 0);
    if (lane == 0)
        road.inNode = first;
    else
        road.outNode = last;
}

static bool RoadPresent(const AreaDef* area, int k)
{
    return area->entries[k].kind != 0;
}

void Level::ResetNetwork()
{
    nodes.clear();
    strokeLog.clear();
    for (RoadMesh& mesh : layerMeshes)
        mesh.Clear();
    for (RoadMesh& mesh : shadowMeshes)
        mesh.Clear();

    assert(area && "a level is always built from a layout record");
    for (int k = 0; k < kRoadSlotCount; ++k) {
        roadEnds[k].inNode = -1;
        roadEnds[k].outNode = -1;
        if (!area || !RoadPresent(area, k))
            continue;
        // Lanes only where traffic is sent (lane 0) or received (lane 1).
        int received = 0;
        for (int i = 0; i < kRoadSlotCount; ++i) {
            if (i != k && RoadPresent(area, i))
                received += area->entries[i].share[k];
        }
        if (roadEnds[k].demandSum != 0)
            LayLaneStub(*this, k, 0);
        if (received != 0)
            LayLaneStub(*this, k, 1);
    }

    pairsLeft = 0;
    for (int i = 0; area && i < kRoadSlotCount; ++i) {
        if (!RoadPresent(area, i))
            continue;
        for (int j = 0; j < kRoadSlotCount; ++j) {
            if (!RoadPresent(area, j))
                continue;
            if (i != j && area->entries[i].share[j] > 0)
                ++pairsLeft;
            roadEnds[i].connected[j] = 0;
        }
        roadEnds[i].waitingCars = 0;
    }
    networkComplete = 0;
    concreteUsed = 0;
    efficiency = -1;
}
