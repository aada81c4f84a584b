/*
 * Decides which cars of a level have to stop for a neighbour and removes cars stacked on one
 * another. InteractionPass first resets the cars and copies their positions, then walks the pairs;
 * those near enough and on one layer, or with routes that meet, go to ResolveTouch. That calls
 * StopCar on the car facing the other more directly, or on both. List order matters: it settles
 * ties and which stacked car survives.
 */
#pragma once
// The touching-car scan as it was before the cars were bucketed: every pair of
// a level's cars in list order. The tests' reference for identical traffic.
#include <cmath>
#include <cstdint>

#include "game/CarBoxes.h"
#include "game/CarPool.h"
#include "game/Level.h"
#include "game/Traffic.h"

namespace reference {

inline int RouteNode(const Car& car, int i)
{
    return i < (int)car.path.size() ? car.path[i] : -1;
}

inline bool RoutesMeetSoon(const Car& a, const Car& b)
{
    int aNext = RouteNode(a, a.pathIndex);
    int aAfter = RouteNode(a, a.pathIndex + 1);
    int bNext = RouteNode(b, b.pathIndex);
    int bAfter = RouteNode(b, b.pathIndex + 1);
    // Casting before subtracting gives -1 for an empty path, not a wrapped unsigned value. A car
    // at its last node counts as meeting any route.
    bool aLast = a.pathIndex == (int)a.path.size() - 1;
    bool bLast = b.pathIndex == (int)b.path.size() - 1;
    return aNext == bNext || aAfter == bNext || aNext == bAfter || aAfter == bAfter || aLast || bLast;
}

inline void ResolveTouch(Car& a, Car& b, float dx, float dy, float d2)
{
    if (!CarBoxesOverlap(a.pos, a.heading, b.pos, b.heading))
        return;
    float len = std::sqrt(d2);
    float ux = dx / len;
    float uy = dy / len;
    // How squarely each car faces the other, 1 being straight at it. With a right behind b, fa = 1
    // and fb = -1, so only the follower a stops; nose to nose both are 1 and both stop.
    float fa = a.headingCos * ux + a.headingSin * uy;
    float fb = b.headingCos * -ux + b.headingSin * -uy;
    if (fa < 0.0f && fb < 0.0f)
        return;
    bool headOn = fa > 0.8829476f && fb > 0.8829476f;
    if (fa > fb || headOn)
        StopCar(a);
    if (fb >= fa || headOn)
        StopCar(b);
}

inline void InteractionPass(Level& level)
{
    static int ids[kCarPoolSize];
    static float xs[kCarPoolSize];
    static float ys[kCarPoolSize];
    static int layers[kCarPoolSize];
    static uint8_t removed[kCarPoolSize];
    for (RoadNode& node : level.nodes)
        node.reservedBy = -1;
    int count = 0;
    for (int c = level.firstCar; c != -1 && count < kCarPoolSize; c = carPool.cars[c].next) {
        Car& car = carPool.cars[c];
        car.blocked = 0;
        car.stopDist = 161.25f;
        car.decelLimit = 0.0f;
        ids[count] = c;
        xs[count] = car.pos.x;
        ys[count] = car.pos.y;
        layers[count] = car.layer;
        removed[count] = 0;
        ++count;
    }
    for (int i = 0; i < count; ++i) {
        if (removed[i])
            continue;
        const float ax = xs[i];
        const float ay = ys[i];
        const int aLayer = layers[i];
        for (int j = i + 1; j < count; ++j) {
            float dx = xs[j] - ax;
            float dy = ys[j] - ay;
            float d2 = dx * dx + dy * dy;
            // 2007.04 is 44.8 squared, so distant pairs drop out without a square root.
            if (d2 >= 2007.04f || removed[j])
                continue;
            bool sameLayer = layers[j] == aLayer;
            // Within 2 units the later car in the list goes. Release can't upset the loops, which
            // run on the copied ids and not on next.
            if (sameLayer && d2 < 4.0f) {
                carPool.Release(level.firstCar, ids[j]);
                removed[j] = 1;
                continue;
            }
            Car& a = carPool.cars[ids[i]];
            Car& b = carPool.cars[ids[j]];
            if (sameLayer || RoutesMeetSoon(a, b))
                ResolveTouch(a, b, dx, dy, d2);
        }
    }
}

} // namespace reference
