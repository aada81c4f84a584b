// Level::Save and Level::Load. The reader trusts nothing in the file: every count
// is checked against the bytes that remain before anything is sized from it, and
// every node index against the node count, so a damaged file is simply rejected.
#include "game/LevelFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/Level.h"
#include "game/StrokeLog.h"
#include "platform/FileSystem.h"
#include "shell/App.h"
#include "shell/Paths.h"
#include "shell/Utils.h"

// Bytes of a node record without its links, and of one link record.
static const size_t kNodeRecordBytes = 16;
static const size_t kLinkRecordBytes = 5;
// The stroke log holds at most this many 16-bit values per node.
static const int kStrokeValuesPerNode = 5;
static const float kMinLength = 1.1920929e-7f;
// Link cost per design unit of length.
static const float kCostPerUnit = 0.6666667f;

namespace {

struct FileWriter {
    std::vector<uint8_t> bytes;

    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(v >> (8 * i)));
    }
    void I32(int32_t v) { U32((uint32_t)v); }
    void U8(uint8_t v) { bytes.push_back(v); }
    void I16(int16_t v)
    {
        bytes.push_back((uint8_t)((uint16_t)v & 0xff));
        bytes.push_back((uint8_t)((uint16_t)v >> 8));
    }
    void F32(float v)
    {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        U32(bits);
    }
};

// Each read fails, leaving its target alone, once the file has run out.
struct FileReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;

    size_t Left() const { return size - pos; }
    bool U32(uint32_t* v)
    {
        if (Left() < 4)
            return false;
        *v = (uint32_t)data[pos] | (uint32_t)data[pos + 1] << 8 | (uint32_t)data[pos + 2] << 16 |
             (uint32_t)data[pos + 3] << 24;
        pos += 4;
        return true;
    }
    bool I32(int32_t* v)
    {
        uint32_t bits;
        if (!U32(&bits))
            return false;
        *v = (int32_t)bits;
        return true;
    }
    bool U8(uint8_t* v)
    {
        if (Left() < 1)
            return false;
        *v = data[pos++];
        return true;
    }
    bool I16(int16_t* v)
    {
        if (Left() < 2)
            return false;
        *v = (int16_t)(uint16_t)(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return true;
    }
    bool F32(float* v)
    {
        uint32_t bits;
        if (!U32(&bits))
            return false;
        memcpy(v, &bits, 4);
        return true;
    }
};

} // namespace

std::string LevelFilePath(int cell)
{
    return saveDir + StringFormat("%03d.lev", cell);
}

void Level::Save()
{
    FileWriter out;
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
        if (!area || area->entries[k].kind == 0)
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
            Vec2 d = {target.x - node.x, target.y - node.y};
            float length = std::sqrt(d.x * d.x + d.y * d.y);
            if (length < kMinLength) {
                length = 0.0f;
            } else {
                d.x /= length;
                d.y /= length;
            }
            link.dir = d;
            link.length = length;
            link.angle = std::atan2(d.y, d.x);
            link.cost = (int)(length * kCostPerUnit);
            if (target.inDegree == 0)
                target.inDir = d;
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
    const std::vector<int16_t>& log = level.strokeLog;
    for (RoadMesh& mesh : level.layerMeshes)
        mesh.Clear();
    for (size_t i = 0; i + 1 < log.size(); i += 2) {
        const int layer = StrokeHeadLayer(log[i]);
        const int arrow = StrokeHeadArrow(log[i]);
        const int node = log[i + 1];
        RoadMesh& mesh = level.layerMeshes[layer];
        if (node < 0) {
            mesh.pointCount = 0;
            continue;
        }
        const RoadNode& n = level.nodes[node];
        mesh.AddPoint({n.x, n.y});
        if (arrow >= 1 && node >= 1)
            mesh.AddRoadArrow({level.nodes[node - 1].x, level.nodes[node - 1].y}, n.inDir, arrow - 1);
    }
    for (RoadMesh& mesh : level.shadowMeshes)
        mesh.Clear();
    for (size_t i = 0; i + 1 < log.size(); i += 2) {
        const int layer = StrokeHeadLayer(log[i]);
        const int node = log[i + 1];
        if (layer < 1)
            continue;
        RoadMesh& shadow = level.shadowMeshes[layer - 1];
        if (node < 0)
            shadow.pointCount = 0;
        else
            shadow.AddPoint({level.nodes[node].x, level.nodes[node].y});
    }
}

// Reads the file's bytes into the freshly built level; false rejects the file.
// The counters are read straight into the level, so a goal reached survives
// a rejected network.
static bool ReadLevelFile(Level& level, FileReader& in, uint32_t* version)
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

    const AreaDef* area = level.area;
    for (int k = 0; k < kRoadSlotCount; ++k) {
        if (!area || area->entries[k].kind == 0)
            continue;
        RoadEnd& road = level.roadEnds[k];
        int32_t inNode = 0, outNode = 0;
        if (!in.I32(&inNode) || !in.I32(&outNode))
            return false;
        for (int j = 0; j < kRoadSlotCount; ++j) {
            if (!in.U8(&road.connected[j]))
                return false;
        }
        int received = 0;
        for (int i = 0; i < kRoadSlotCount; ++i) {
            if (i != k && area->entries[i].kind != 0)
                received += area->entries[i].share[k];
        }
        if (!RoadNodeValid(inNode, road.demandSum != 0, nodeCount) ||
            !RoadNodeValid(outNode, received != 0, nodeCount))
            return false;
        road.inNode = inNode;
        road.outNode = outNode;
    }

    int32_t strokeCount = 0;
    if (!in.I32(&strokeCount))
        strokeCount = 0;
    // Pairs only: an odd count would leave the replay a head without its node.
    if (strokeCount < 1 || strokeCount > kStrokeValuesPerNode * nodeCount || strokeCount % 2 != 0 ||
        (size_t)strokeCount * 2 > in.Left())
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
    FileReader in;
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
