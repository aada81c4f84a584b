// Moving the cars: steering, speed by type, braking, driving along the route
// through its nodes, rerouting at junctions and leaving at the destination.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Math.h"
#include "game/CarPool.h"
#include "game/Level.h"
#include "game/Traffic.h"
#include "game/WorldLink.h"

namespace {

// Steering rate, radians per tick (3°).
const float kSteerStep = 0.05235988f;
const float kTwoPi = 6.2831853f;
// Braking demands gentler than this (design units per tick²) are ignored.
const float kBrakeThreshold = -0.005f;
// Clearance a blocked car keeps to what blocks it, design units.
const float kStopClearance = 40.0f;
// 1 / 121.25: the stop distance beyond the clearance that allows full speed.
const float kStopSpeedFactor = 0.008247423f;
// Ticks between two reroute attempts of one car.
const int kRerouteTicks = 180;

// Top speed by car type, design units per tick: the trucks (4) are slow, the
// sports cars (5) fast.
const float kTopSpeed[kCarTypeCount] = {2.0f, 2.0f, 2.0f, 2.0f, 1.1f, 4.0f, 2.0f};

void Steer(Car& car)
{
    if (car.heading == car.targetHeading)
        return;
    float delta = car.targetHeading - car.heading;
    if (delta > kPi)
        delta -= kTwoPi;
    else if (delta < -kPi)
        delta += kTwoPi;
    if (delta < -kSteerStep)
        car.heading -= kSteerStep;
    else if (delta > kSteerStep)
        car.heading += kSteerStep;
    else
        car.heading = car.targetHeading;
    car.headingCos = std::cos(car.heading);
    car.headingSin = std::sin(car.heading);
}

void ChangeSpeed(Car& car)
{
    float top = kTopSpeed[car.type >= 0 && car.type < kCarTypeCount ? car.type : 0];
    float target = top;
    if (car.decelLimit < kBrakeThreshold)
        target = car.speed + car.decelLimit;
    if (car.blocked)
        target = std::min(target, std::max(car.stopDist - kStopClearance, 0.0f) * top * kStopSpeedFactor);
    float accel = top * 0.5f * 0.005f * 1.25f / (car.speed * car.speed + 0.25f);
    if (target > car.speed)
        car.speed = std::min(car.speed + accel, target);
    else if (target < car.speed)
        car.speed = target;
}

// At a node whose continuation branches, an old enough car looks for a
// quicker way to its destination.
void MaybeReroute(Level& level, Car& car)
{
    int x = car.path[car.pathIndex];
    if (car.age <= car.lastReroute + kRerouteTicks || level.nodes[x].links.size() <= 1)
        return;
    car.lastReroute = car.age;
    int goal = level.roadEnds[car.destRoad].outNode;
    if (goal < 0)
        return;
    std::vector<int> route = level.FindPath(x, goal);
    if (route.empty())
        return;
    car.path.clear();
    car.path.push_back(x);
    car.path.insert(car.path.end(), route.begin(), route.end());
    car.pathIndex = 0;
}

// Moves one car by its speed along its route; it leaves the level on arrival.
void Drive(Level& level, int c)
{
    Car& car = carPool.cars[c];
    float r = car.speed;
    if (!(r > 0.0f))
        return;
    for (;;) {
        if (r < car.distToNext) {
            car.pos.x += r * car.dir.x;
            car.pos.y += r * car.dir.y;
            car.distToNext -= r;
            return;
        }
        int n = car.path[car.pathIndex];
        if (car.pathIndex > 0) {
            for (RoadLink& link : level.nodes[car.path[car.pathIndex - 1]].links) {
                if (link.target == n)
                    link.cost = car.ticksOnLink;
            }
        }
        r -= car.distToNext;
        car.pos = NodePos(level.nodes[n]);
        car.pathIndex += 1;
        car.lastNode = n;
        car.ticksOnLink = 0;
        if (car.pathIndex < (int)car.path.size() - 2) {
            MaybeReroute(level, car);
            int layer = level.nodes[n].layer;
            layer = std::max(layer, level.nodes[car.path[car.pathIndex]].layer);
            layer = std::max(layer, level.nodes[car.path[car.pathIndex + 1]].layer);
            car.layer = layer;
        }
        if (car.pathIndex >= (int)car.path.size()) {
            WorldCarArrived(level, c);
            carPool.Release(level.firstCar, c);
            return;
        }
        AimAtNode(level, car, car.path[car.pathIndex]);
        if (!(r > 0.0f))
            return;
    }
}

} // namespace

// Moves every car; true when every car was blocked this tick.
bool MotionPass(Level& level)
{
    bool allBlocked = true;
    int c = level.firstCar;
    while (c != -1) {
        Car& car = carPool.cars[c];
        int after = car.next;
        car.age += 1;
        car.ticksOnLink += 1;
        Steer(car);
        ChangeSpeed(car);
        if (car.blocked == 0)
            allBlocked = false;
        Drive(level, c);
        c = after;
    }
    return allBlocked;
}
