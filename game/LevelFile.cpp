// Level::Save and Level::Load. The reader trusts nothing in the file: every count
// is checked against the bytes that remain before anything is sized from it, and
// every node index against the node count, so a damaged file is simply rejected.
#include "game/LevelFile.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/ByteStream.h"
#include "base/Paths.h"
#include "base/Utils.h"
#include "base/Window.h"
#include "game/Level.h"
#include "game/StrokeLog.h"
#include "platform/FileSystem.h"

// Bytes of a node record without its links, and of one link record.
static const size_t kNodeRecordBytes = 16;
static const size_t kLinkRecordBytes = 5;
// Design units. Every node lies within a lane stub's reach of the level; a
// position beyond this (or not a number) is damage, and would give link costs
// no int holds.
static const float kFarthestNode = 100000.0f;

std::string LevelFilePath(int cell)
{
    return saveDir + StringFormat("%03d.lev", cell);
}

void Level::Save()
{
    ByteWriter out;
    out.U32(levelFileVersion);
    out.I32(kDesignWidth);
    out.I32(kDesignHeight);
    out.I32(layoutSum);
    out.I32(pairsLeft);
    out.U8(networkComplete);
    out.I32(concreteUsed);
    out.I32(efficiency);
    out.U8(goalReached);
    out.I32((int32_t)nodes.size());
    for (const RoadNode& node : nodes) {
        out.F32(node.x);
        out.F32(node.y);
        out.I32(node.layer);
        out.I32((int32_t)node.links.size());
        for (const RoadLink& link : node.links) {
            out.I32(link.target);
            out.U8(link.active);
        }
    }
    for (int k = 0; k < kRoadSlotCount; ++k) {
        if (!HasRoad(k))
            continue;
        out.I32(roadEnds[k].inNode);
        out.I32(roadEnds[k].outNode);
        for (int j = 0; j < kRoadSlotCount; ++j)
            out.U8(roadEnds[k].connected[j]);
    }
    out.I32((int32_t)strokeLog.size());
    for (int16_t value : strokeLog)
        out.I16(value);
    // All or nothing: a failed write leaves the previous save in place.
    PlatformWriteWholeFile(LevelFilePath(index), out.bytes.data(), out.bytes.size());
}

// A road end's node: a node index, or -1 where the road has no such lane.
static bool RoadNodeValid(int node, bool hasLane, int nodeCount)
{
    if (node == -1)
        return !hasLane;
    return node >= 0 && node < nodeCount;
}

static void DeriveLinks(Level& level)
{
    for (RoadNode& node : level.nodes) {
        for (RoadLink& link : node.links) {
            RoadNode& target = level.nodes[link.target];
            SetLinkGeometry(link, node, target);
            if (target.inDegree == 0)
                target.inDir = link.dir;
            ++target.inDegree;
        }
    }
}

static bool StrokeLogValid(const Level& level)
{
    const int nodeCount = (int)level.nodes.size();
    for (size_t i = 0; i + 1 < level.strokeLog.size(); i += 2) {
        const int16_t head = level.strokeLog[i];
        const int node = level.strokeLog[i + 1];
        if (StrokeHeadLayer(head) >= kLayerCount)
            return false;
        if (node != kStrokePenUp && (node < 0 || node >= nodeCount))
            return false;
    }
    return true;
}

// Rebuilds the five meshes exactly as StrokePoint and StrokePenUp built them.
static void ReplayStrokes(Level& level)
{
    for (RoadMesh& mesh : level.layerMeshes)
        mesh.Clear();
    for (RoadMesh& mesh : level.shadowMeshes)
        mesh.Clear();
    const std::vector<int16_t>& log = level.strokeLog;
    for (size_t i = 0; i + 1 < log.size(); i += 2)
        level.ApplyStrokeToMeshes(StrokeHeadLayer(log[i]), StrokeHeadArrow(log[i]), log[i + 1]);
}

// Reads the file's bytes into the freshly built level; false rejects the file.
// The counters are read straight into the level, so a goal reached survives
// a rejected network.
static bool ReadLevelFile(Level& level, ByteReader& in, uint32_t* version)
{
    int32_t width = 0, height = 0, layoutSum = 0;
    if (!in.U32(version) || !in.I32(&width) || !in.I32(&height) || !in.I32(&layoutSum))
        return false;
    if (!in.I32(&level.pairsLeft) || !in.U8(&level.networkComplete) || !in.I32(&level.concreteUsed) ||
        !in.I32(&level.efficiency) || !in.U8(&level.goalReached))
        return false;

    int32_t nodeCount = 0;
    if (!in.I32(&nodeCount) || nodeCount < 0 || nodeCount > kMaxStrokeNodes ||
        (size_t)nodeCount * kNodeRecordBytes > in.Left())
        return false;
    level.nodes.clear();
    level.nodes.resize(nodeCount);
    for (RoadNode& node : level.nodes) {
        int32_t linkCount = 0;
        if (!in.F32(&node.x) || !in.F32(&node.y) || !in.I32(&node.layer) || !in.I32(&linkCount))
            return false;
        if (!(std::fabs(node.x) < kFarthestNode && std::fabs(node.y) < kFarthestNode))
            return false;
        // Every user of a node's layer indexes the layer meshes with it.
        if (node.layer < 0 || node.layer >= kLayerCount)
            return false;
        if (linkCount < 0 || (size_t)linkCount * kLinkRecordBytes > in.Left())
            return false;
        node.links.resize(linkCount);
        for (RoadLink& link : node.links) {
            int32_t target = 0;
            if (!in.I32(&target) || !in.U8(&link.active) || target < 0 || target >= nodeCount)
                return false;
            link.target = target;
        }
        node.inDegree = 0;
        node.reservedBy = -1;
        node.reservedDist = 0.0f;
    }

    for (int k = 0; k < kRoadSlotCount; ++k) {
        if (!level.HasRoad(k))
            continue;
        RoadEnd& road = level.roadEnds[k];
        int32_t inNode = 0, outNode = 0;
        if (!in.I32(&inNode) || !in.I32(&outNode))
            return false;
        for (int j = 0; j < kRoadSlotCount; ++j) {
            if (!in.U8(&road.connected[j]))
                return false;
        }
        if (!RoadNodeValid(inNode, road.demandSum != 0, nodeCount) ||
            !RoadNodeValid(outNode, level.InboundShare(k) != 0, nodeCount))
            return false;
        road.inNode = inNode;
        road.outNode = outNode;
    }

    int32_t strokeCount = 0;
    if (!in.I32(&strokeCount))
        strokeCount = 0;
    // Pairs only: an odd count would leave the replay a head without its node.
    // The count is not bounded by the node count: following a road, restarting
    // a stroke at a node and pressing empty ground log pairs without laying a
    // node, so a played level's log can outgrow any such bound, and rejecting it
    // would throw the level's network away. Every pair is checked instead.
    if (strokeCount < 1 || strokeCount % 2 != 0 || (size_t)strokeCount * 2 > in.Left())
        return false;
    level.strokeLog.resize(strokeCount);
    for (int16_t& value : level.strokeLog)
        in.I16(&value);

    DeriveLinks(level);
    if (!StrokeLogValid(level))
        return false;
    ReplayStrokes(level);
    return true;
}

bool Level::Load()
{
    size_t size = 0;
    void* data = PlatformReadWholeFile(LevelFilePath(index), &size);
    if (!data)
        return false;
    ByteReader in;
    in.data = (const uint8_t*)data;
    in.size = size;
    uint32_t version = 0;
    const bool read = ReadLevelFile(*this, in, &version);
    free(data);
    if (!read)
        return false;
    // An older file moves to the current version at once.
    if (version != levelFileVersion)
        Save();
    return true;
}
