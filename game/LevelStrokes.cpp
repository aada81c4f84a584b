// The stroke log, which records every point and arrow added to the road meshes so
// that a save file can rebuild them, and the lane stubs a fresh network starts from.
#include <cassert>

#include "game/Direction.h"
#include "game/Level.h"
#include "game/StrokeLog.h"

// Node spacing on an interior road's lane stub, in design units; edge and corner
// lanes are cut into eight equal steps instead.
static const float kInteriorStubStep = 16.0f;

void Level::StrokePenUp(int layer)
{
    assert(layer >= 0 && layer < kLayerCount && "pen-up on a layer that does not exist");
    if (layer < 0 || layer >= kLayerCount)
        return;
    strokeLog.push_back(StrokeHead(layer, 0));
    strokeLog.push_back((int16_t)kStrokePenUp);
    ApplyStrokeToMeshes(layer, 0, kStrokePenUp);
}

void Level::StrokePoint(int layer, int node, int arrow)
{
    assert(layer >= 0 && layer < kLayerCount && "stroke on a layer that does not exist");
    assert(node >= 0 && node < (int)nodes.size() && node <= kMaxStrokeNodes &&
        "stroke through a node that does not exist");
    if (layer < 0 || layer >= kLayerCount || node < 0 || node >= (int)nodes.size() || node > kMaxStrokeNodes)
        return;
    strokeLog.push_back(StrokeHead(layer, arrow));
    strokeLog.push_back((int16_t)node);
    ApplyStrokeToMeshes(layer, arrow, node);
}

// Drawing and replaying a saved log both come through here, so they build the same meshes.
void Level::ApplyStrokeToMeshes(int layer, int arrow, int node)
{
    assert(layer >= 0 && layer < kLayerCount && node >= -1 && node < (int)nodes.size() && "a checked stroke pair");
    if (layer < 0 || layer >= kLayerCount || node < -1 || node >= (int)nodes.size())
        return;
    RoadMesh& mesh = layerMeshes[layer];
    RoadMesh* shadow = layer > 0 ? &shadowMeshes[layer - 1] : nullptr;
    if (node < 0) {
        mesh.pointCount = 0;
        if (shadow)
            shadow->pointCount = 0;
        return;
    }
    const RoadNode& n = nodes[node];
    mesh.AddPoint({n.x, n.y});
    // The arrow stands on the node before, pointing the way traffic arrives here.
    if (arrow > 0 && node >= 1)
        mesh.AddRoadArrow({nodes[node - 1].x, nodes[node - 1].y}, n.inDir, arrow - 1);
    if (shadow)
        shadow->AddPoint({n.x, n.y});
}

// Lays one lane stub of road k on the ground and logs it. The arrow logged with
// lane 0's last node stands on the node before it; lane 1's, logged with its
// third node, on its second.
static void LayLaneStub(Level& level, int k, int lane)
{
    RoadEnd& road = level.roadEnds[k];
    const Vec2 start = road.laneStart[lane];
    const Vec2 end = road.laneEnd[lane];
    float len = 0.0f;
    const Vec2 dir = UnitDirection(Vec2{end.x - start.x, end.y - start.y}, &len);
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

void Level::ResetNetwork()
{
    nodes.clear();
    strokeLog.clear();
    for (RoadMesh& mesh : layerMeshes)
        mesh.Clear();
    for (RoadMesh& mesh : shadowMeshes)
        mesh.Clear();

    for (int k = 0; k < kRoadSlotCount; ++k) {
        roadEnds[k].inNode = -1;
        roadEnds[k].outNode = -1;
        if (!HasRoad(k))
            continue;
        // Lanes only where traffic is sent (lane 0) or received (lane 1).
        if (roadEnds[k].demandSum != 0)
            LayLaneStub(*this, k, 0);
        if (InboundShare(k) != 0)
            LayLaneStub(*this, k, 1);
    }

    pairsLeft = 0;
    for (int i = 0; i < kRoadSlotCount; ++i) {
        if (!HasRoad(i))
            continue;
        for (int j = 0; j < kRoadSlotCount; ++j) {
            if (!HasRoad(j))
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
