#pragma once
// Levels with roads on all three layers, saved and read back by the level file
// tests and written as the seed corpus of the level file fuzzer. No gtest here.
#include <vector>

#include "AreaBuilder.h"
#include "game/Level.h"

// Road 0 on the top edge, road 1 on the left edge, road 2 an interior road;
// every road sends to another, so every road has both lanes but road 2.
inline AreaDef RoundTripArea()
{
    AreaBuilder b;
    b.Road(0, 5, 0).Shares({0, 50, 50}).Road(1, 0, 4).Shares({40});
    b.InteriorRoad(2, 10, 4, 2, 2, 3, 3, 4); // only receives
    return b.def;
}

struct DrawnPoint {
    float x, y;
    int layer;
    int arrow;
};

// Lays the lane stubs, then a road from road 0's inbound lane that climbs to
// layer 2 and comes down into road 1's outbound lane, logged as the drawing
// tool logs it; plus counters the save file keeps.
inline void DrawRoundTripNetwork(Level& level)
{
    level.ResetNetwork();
    static const DrawnPoint kRoute[] = {
        {330, 100, 0, 0},
        {330, 120, 0, 0},
        {320, 140, 1, 0},
        {300, 160, 1, 0},
        {280, 180, 1, 3},
        {260, 200, 1, 0},
        {240, 230, 2, 0},
        {200, 250, 2, 0},
        {160, 270, 2, 4},
        {120, 290, 1, 0},
        {100, 300, 0, 0},
    };
    int prev = level.roadEnds[0].inNode + 8; // the lane's last node
    int layer = 0;
    level.StrokePenUp(0);
    level.StrokePoint(0, prev, 0);
    for (const DrawnPoint& p : kRoute) {
        if (p.layer != layer) {
            // A new layer starts a new strip through the node before.
            level.StrokePenUp(p.layer);
            level.StrokePoint(p.layer, prev, 0);
            layer = p.layer;
        }
        int node = level.AddNode({p.x, p.y}, p.layer);
        level.AddLink(prev, node);
        level.StrokePoint(p.layer, node, p.arrow);
        prev = node;
    }
    int laneStart = level.roadEnds[1].outNode - 8;
    level.AddLink(prev, laneStart);
    level.StrokePoint(0, laneStart, 0);
    level.StrokePenUp(0);

    level.concreteUsed = 37;
    level.efficiency = 212;
    level.goalReached = 1;
    level.roadEnds[0].connected[1] = 1;
    level.pairsLeft = 2;
    // A measured cost, which the file does not keep.
    level.nodes[prev].links[0].cost = 999;
}
