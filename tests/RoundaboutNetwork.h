#pragma once
// A player-sized network for any level: each road's lanes run on up onto a
// roundabout of 48 nodes on layer 1 around the level's centre, so every road
// reaches every other. About 250 nodes, as a finished level has.
#include <cmath>

#include "game/Level.h"

namespace roundabout {

const int kRingNodes = 48; // the roundabout of every level
const float kRingRadius = 170.0f; // design units around the level's centre
const float kChainStep = 20.0f; // design units between the nodes of a connecting road

// A road of nodes every kChainStep from a to b on one layer, logged so that it
// has a mesh; returns its first node.
inline int LayRoad(Level& level, Vec2 a, Vec2 b, int layer)
{
    float length = std::hypot(b.x - a.x, b.y - a.y);
    int steps = (int)(length / kChainStep) + 1;
    int first = (int)level.nodes.size();
    for (int i = 0; i <= steps; i++) {
        float t = (float)i / (float)steps;
        int node = level.AddNode(Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, layer);
        if (i > 0)
            level.AddLink(node - 1, node);
        level.StrokePoint(layer, node, 0);
    }
    level.StrokePenUp(layer);
    return first;
}

inline int LaneEnd(const Level& level, int node)
{
    while (node >= 0 && !level.nodes[(size_t)node].links.empty())
        node = level.nodes[(size_t)node].links[0].target;
    return node;
}

inline int LaneFirst(const Level& level, int k)
{
    for (size_t n = 0; n < level.nodes.size(); n++)
        if (level.nodes[n].inDegree == 0 && LaneEnd(level, (int)n) == level.roadEnds[k].outNode)
            return (int)n;
    return -1;
}

// The ring node nearest to a point.
inline int NearestOnRing(const Level& level, int ring, Vec2 p)
{
    int best = ring;
    float bestDist = 1e30f;
    for (int i = 0; i < kRingNodes; i++) {
        const RoadNode& n = level.nodes[(size_t)(ring + i)];
        float d = (n.x - p.x) * (n.x - p.x) + (n.y - p.y) * (n.y - p.y);
        if (d < bestDist) {
            bestDist = d;
            best = ring + i;
        }
    }
    return best;
}

inline void LayRoundabout(Level& level)
{
    if (level.roadCount < 2)
        return;
    // The lanes' ends, found before the roundabout closes a loop for the walk to run round.
    int deadEnds[kRoadSlotCount], mouths[kRoadSlotCount];
    for (int k = 0; k < kRoadSlotCount; k++) {
        deadEnds[k] = level.HasRoad(k) ? LaneEnd(level, level.roadEnds[k].inNode) : -1;
        mouths[k] = level.HasRoad(k) ? LaneFirst(level, k) : -1;
    }
    const Vec2 centre = {480.0f, 320.0f};
    int ring = (int)level.nodes.size();
    for (int i = 0; i < kRingNodes; i++) {
        float angle = 6.2831853f * (float)i / (float)kRingNodes;
        level.AddNode(Vec2{centre.x + kRingRadius * std::cos(angle), centre.y + kRingRadius * std::sin(angle)}, 1);
    }
    for (int i = 0; i <= kRingNodes; i++) {
        if (i > 0)
            level.AddLink(ring + i - 1, ring + i % kRingNodes);
        level.StrokePoint(1, ring + i % kRingNodes, 0);
    }
    level.StrokePenUp(1);

    for (int k = 0; k < kRoadSlotCount; k++) {
        int deadEnd = deadEnds[k];
        if (deadEnd >= 0) {
            const RoadNode& d = level.nodes[(size_t)deadEnd];
            int onto = NearestOnRing(level, ring, Vec2{d.x, d.y});
            const RoadNode& r = level.nodes[(size_t)onto];
            int first = LayRoad(level, Vec2{d.x, d.y}, Vec2{r.x, r.y}, 1);
            level.AddLink(deadEnd, first);
            level.AddLink((int)level.nodes.size() - 1, onto);
        }
        int mouth = mouths[k];
        if (mouth >= 0) {
            const RoadNode& m = level.nodes[(size_t)mouth];
            int from = NearestOnRing(level, ring, Vec2{m.x, m.y});
            const RoadNode& r = level.nodes[(size_t)from];
            int first = LayRoad(level, Vec2{r.x, r.y}, Vec2{m.x, m.y}, 1);
            level.AddLink(from, first);
            level.AddLink((int)level.nodes.size() - 1, mouth);
        }
    }
    for (int i = 0; i < kRoadSlotCount; i++)
        for (int j = 0; j < kRoadSlotCount; j++)
            if (i != j && level.HasRoad(i) && level.HasRoad(j))
                level.roadEnds[i].connected[j] =
                    !level.FindPath(level.roadEnds[i].inNode, level.roadEnds[j].outNode).empty();
    level.concreteUsed = (int)level.nodes.size();
}

} // namespace roundabout

using roundabout::LayRoundabout;
