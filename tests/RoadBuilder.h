#pragma once
// Hand-laid roads and whole test worlds for the traffic tests and benchmarks.
// No test framework here, so the benchmarks can use it too.
//
//   int first = Chain(level, {0, 352}, {960, 352}, 12);   // 13 nodes, 12 links
//   level.roadEnds[0].inNode = first;
#include <cmath>
#include <functional>

#include "game/AreaDef.h"
#include "game/CarPool.h"
#include "game/Level.h"
#include "game/screens/WorldMap.h"

// A straight road of segments links from a to b on one layer; returns its
// first node, the last being first + segments.
inline int Chain(Level& level, Vec2 a, Vec2 b, int segments, int layer = 0)
{
    int first = level.AddNode(a, layer);
    for (int i = 1; i <= segments; ++i) {
        float t = (float)i / (float)segments;
        Vec2 p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        level.AddNode(p, layer);
        level.AddLink(first + i - 1, first + i);
    }
    return first;
}

// Joins the end of one road to the start of another.
inline void Join(Level& level, int from, int to)
{
    level.AddLink(from, to);
}

// Road k's cars start at inNode and reach road j at outNode.
inline void Connect(Level& level, int k, int inNode, int j, int outNode)
{
    level.roadEnds[k].inNode = inNode;
    level.roadEnds[j].outNode = outNode;
    level.roadEnds[k].connected[j] = 1;
}

// Moves a car to a point along the link path[pathIndex - 1] -> path[pathIndex]
// of its route, shortOfNode design units short of that link's end.
inline void PlaceOnRoute(const Level& level, Car& car, int pathIndex, float shortOfNode)
{
    const RoadNode& a = level.nodes[car.path[pathIndex - 1]];
    const RoadNode& b = level.nodes[car.path[pathIndex]];
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    car.pathIndex = pathIndex;
    car.dir = Vec2{dx / len, dy / len};
    car.pos = Vec2{b.x - car.dir.x * shortOfNode, b.y - car.dir.y * shortOfNode};
    car.distToNext = shortOfNode;
    car.heading = car.targetHeading = std::atan2(car.dir.y, car.dir.x);
    car.headingCos = car.dir.x;
    car.headingSin = car.dir.y;
    car.lastNode = car.path[pathIndex - 1];
}

// Cars in a level's list, newest first.
inline int CarCount(const Level& level)
{
    int n = 0;
    for (int c = level.firstCar; c != -1; c = carPool.cars[c].next)
        ++n;
    return n;
}

// A whole 9 x 9 world held by its own WorldMap, made the global worldMap for
// its lifetime. makeCell fills a cell's layout; lay then lays that cell's roads.
class TestWorld {
public:
    TestWorld(const std::function<void(int cell, AreaDef& def)>& makeCell, const std::function<void(Level& level)>& lay)
    {
        saved = worldMap;
        worldMap = &map;
        map.size = kSide;
        map.cellCount = kSide * kSide;
        map.areas = new AreaDef[map.cellCount]();
        map.levels = new Level*[map.cellCount];
        for (int c = 0; c < map.cellCount; ++c) {
            if (makeCell)
                makeCell(c, map.areas[c]);
            map.levels[c] = new Level(c, &map.areas[c]);
            if (lay)
                lay(*map.levels[c]);
        }
    }
    ~TestWorld()
    {
        for (int c = 0; c < map.cellCount; ++c)
            map.levels[c]->ClearCars();
        worldMap = saved;
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    Level& operator[](int cell) { return *map.levels[cell]; }

    static const int kSide = 9;
    WorldMap map{LayoutOnly{}};
    WorldMap* saved = nullptr;
};

// Lays lanes of 8 links at every present road end, as the stubs lie, and joins
// every road's inbound lane through one hub node to every other road's
// outbound lane; every pair of present roads is connected.
inline void LayHub(Level& level, Vec2 hub = {480, 320})
{
    const int kLaneLinks = 8;
    int hubNode = level.AddNode(hub, 0);
    int inLast[kRoadSlotCount];
    int outFirst[kRoadSlotCount];
    for (int k = 0; k < kRoadSlotCount; ++k) {
        inLast[k] = outFirst[k] = -1;
        if (level.area->entries[k].kind == 0)
            continue;
        RoadEnd& road = level.roadEnds[k];
        int in = Chain(level, road.laneStart[0], road.laneEnd[0], kLaneLinks);
        road.inNode = in;
        inLast[k] = in + kLaneLinks;
        int out = Chain(level, road.laneStart[1], road.laneEnd[1], kLaneLinks);
        road.outNode = out + kLaneLinks;
        outFirst[k] = out;
    }
    for (int k = 0; k < kRoadSlotCount; ++k) {
        if (inLast[k] == -1)
            continue;
        level.AddLink(inLast[k], hubNode);
        level.AddLink(hubNode, outFirst[k]);
        for (int j = 0; j < kRoadSlotCount; ++j)
            level.roadEnds[k].connected[j] = (uint8_t)(j != k && inLast[j] != -1);
    }
}
