// One tick of a level's traffic: route weights follow the measured travel
// times, touching cars stop, cars reserve the nodes ahead and brake for curves,
// then everything moves and the level checks itself for gridlock.
//
// Sections: constants; list helpers; cost relaxation; interaction pass;
// look-ahead pass; motion pass; jam rule; Level::Update.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "game/CarBoxes.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/CarSpawn.h"
#include "game/SimState.h"
#include "game/Traffic.h"
#include "game/screens/WorldMap.h"
#include "sound/SoundEffects.h"

namespace {

// How far a free car looks ahead for nodes to reserve and curves to brake for,
// in design units; also its starting stop distance, which allows full speed.
const float kFreeLookAhead = 161.25f;
// How far a car that was stopped by a touching car still looks, design units.
const float kBlockedLookAhead = 18.0f;
// Distance ahead of the car at which the curve is judged, design units.
const float kCurveProbe = 64.0f;
// A curve probe closer than this (design units) would divide by almost nothing.
const float kCurveProbeMin = 2.0f;
// Distance ahead of the car it steers toward, design units.
const float kHeadingProbe = 20.0f;
// Below this squared distance (design units²) two cars on one layer are one
// car spawned twice; the older goes.
const float kDuplicateDist2 = 4.0f;
// Boxes 40 long can only touch closer than 44.8 units: the squared distance
// cheaply rules out most pairs before the box test.
const float kTouchDist2 = 2007.04f;
// Cosine of 28°: two cars each facing the other within this are head-on.
const float kHeadOnCos = 0.8829476f;
// Steering rate, radians per tick (3°).
const float kSteerStep = 0.05235988f;
const float kPi = 3.14159265f;
const float kTwoPi = 6.2831853f;
// Braking demands gentler than this (design units per tick²) are ignored.
const float kBrakeThreshold = -0.005f;
// Clearance a blocked car keeps to what blocks it, design units.
const float kStopClearance = 40.0f;
// 1 / 121.25: the stop distance beyond the clearance that allows full speed.
const float kStopSpeedFactor = 0.008247423f;
// Shorter than this a direction is left unnormalised (float epsilon).
const float kMinLength = 1.1920929e-7f;
// Ticks between two reroute attempts of one car.
const int kRerouteTicks = 180;
// Ticks of gridlock that declare a jam, and that clear the level.
const int kJamDeclared = 360;
const int kJamCleared = 600;
// More queued cars than this on one road is gridlock, cars per road.
const int kQueueJam = 100;
// Ticks between two relaxations of one node's link weights.
const int kRelaxPeriod = 60;
// Route weight of a design unit of link: the ticks it takes at 1.5 units per tick.
const float kLengthCostFactor = 0.6666667f;
// Frames before the car-cam takes another car after its car arrived.
const int kFollowCooldown = 90;

// Top speed by car type, design units per tick: the trucks (4) are slow, the
// sports cars (5) fast.
const float kTopSpeed[kCarTypeCount] = {2.0f, 2.0f, 2.0f, 2.0f, 1.1f, 4.0f, 2.0f};

Vec2 NodePos(const Level& level, int node)
{
    const RoadNode& n = level.nodes[node];
    return Vec2{n.x, n.y};
}

// Node path[i] of a car's route, -1 past its end.
int RouteNode(const Car& car, int i)
{
    return i < (int)car.path.size() ? car.path[i] : -1;
}

// Points the car at the node it drives toward, as at a spawn.
void AimAtNextNode(const Level& level, Car& car)
{
    Vec2 target = NodePos(level, car.path[car.pathIndex]);
    car.dir = Vec2{target.x - car.pos.x, target.y - car.pos.y};
    float len = std::sqrt(car.dir.x * car.dir.x + car.dir.y * car.dir.y);
    if (len >= kMinLength) {
        car.dir.x /= len;
        car.dir.y /= len;
        car.distToNext = len;
    } else {
        car.distToNext = 0.0f;
    }
}

// Every relaxation moves a weight one tenth of the way back to the length's.
void RelaxCosts(Level& level, int tick)
{
    int nodeCount = (int)level.nodes.size();
    for (int n = PositiveMod(tick, kRelaxPeriod); n < nodeCount; n += kRelaxPeriod) {
        for (RoadLink& link : level.nodes[n].links)
            link.cost = ((int)(link.length * kLengthCostFactor) + link.cost * 9) / 10;
    }
}

void StopCar(Car& car)
{
    car.blocked = 1;
    car.speed = 0.0f;
    car.stopDist = 0.0f;
}

// Cars on different layers matter to each other only where their routes are
// about to meet.
bool RoutesMeetSoon(const Car& a, const Car& b)
{
    int aNext = RouteNode(a, a.pathIndex);
    int aAfter = RouteNode(a, a.pathIndex + 1);
    int bNext = RouteNode(b, b.pathIndex);
    int bAfter = RouteNode(b, b.pathIndex + 1);
    bool aLast = a.pathIndex == (int)a.path.size() - 1;
    bool bLast = b.pathIndex == (int)b.path.size() - 1;
    return aNext == bNext || aAfter == bNext || aNext == bAfter || aAfter == bAfter || aLast || bLast;
}

// Pair rule for a newer car a and an older car b that may touch.
void ResolveTouch(Car& a, Car& b, float dx, float dy, float d2)
{
    if (!CarBoxesOverlap(a.pos, a.heading, b.pos, b.heading))
        return;
    float len = std::sqrt(d2);
    float ux = dx / len;
    float uy = dy / len;
    // How squarely each lies ahead of the other.
    float fa = a.headingCos * ux + a.headingSin * uy;
    float fb = b.headingCos * -ux + b.headingSin * -uy;
    if (fa < 0.0f && fb < 0.0f)
        return;
    bool headOn = fa > kHeadOnCos && fb > kHeadOnCos;
    if (fa > fb || headOn)
        StopCar(a);
    if (fb >= fa || headOn)
        StopCar(b);
}

// The pair scan reads positions and layers from packed copies in list order:
// they do not change during the scan, and most pairs end at the distance test.
struct PairScan {
    int ids[kCarPoolSize];
    float x[kCarPoolSize];
    float y[kCarPoolSize];
    int layer[kCarPoolSize];
    uint8_t removed[kCarPoolSize];
};
PairScan pairScan;

void InteractionPass(Level& level)
{
    for (RoadNode& node : level.nodes)
        node.reservedBy = -1;
    PairScan& scan = pairScan;
    int count = 0;
    for (int c = level.firstCar; c != -1 && count < kCarPoolSize; c = carPool.cars[c].next) {
        Car& car = carPool.cars[c];
        car.blocked = 0;
        car.stopDist = kFreeLookAhead;
        car.decelLimit = 0.0f;
        scan.ids[count] = c;
        scan.x[count] = car.pos.x;
        scan.y[count] = car.pos.y;
        scan.layer[count] = car.layer;
        scan.removed[count] = 0;
        ++count;
    }
    for (int i = 0; i < count; ++i) {
        if (scan.removed[i])
            continue;
        const float ax = scan.x[i];
        const float ay = scan.y[i];
        const int aLayer = scan.layer[i];
        for (int j = i + 1; j < count; ++j) {
            float dx = scan.x[j] - ax;
            float dy = scan.y[j] - ay;
            float d2 = dx * dx + dy * dy;
            if (d2 >= kTouchDist2 || scan.removed[j])
                continue;
            bool sameLayer = scan.layer[j] == aLayer;
            if (sameLayer && d2 < kDuplicateDist2) {
                // The older car is a second copy of the newer one.
                carPool.Release(level.firstCar, scan.ids[j]);
                scan.removed[j] = 1;
                continue;
            }
            Car& a = carPool.cars[scan.ids[i]];
            Car& b = carPool.cars[scan.ids[j]];
            if (sameLayer || RoutesMeetSoon(a, b))
                ResolveTouch(a, b, dx, dy, d2);
        }
    }
}

// Makes car r stop within dist of where it stands.
void HoldBack(int r, float dist)
{
    Car& held = carPool.cars[r];
    held.blocked = 1;
    held.stopDist = std::min(held.stopDist, dist);
}

// Walks one car's route ahead: braking for curves, the point to steer toward,
// and the nodes it claims before cars farther away.
void LookAhead(Level& level, int c)
{
    Car& car = carPool.cars[c];
    if (car.lastNode != -1) {
        // A car that still holds the node this one just passed must stay behind it.
        int r = level.nodes[car.lastNode].reservedBy;
        if (r != -1 && r != c) {
            Car& held = carPool.cars[r];
            held.blocked = 1;
            float dx = car.pos.x - held.pos.x;
            float dy = car.pos.y - held.pos.y;
            held.stopDist = std::sqrt(dx * dx + dy * dy);
        }
    }
    float budget = car.blocked ? kBlockedLookAhead : kFreeLookAhead;
    float s = car.distToNext;
    Vec2 start = car.pos;
    Vec2 e = car.dir;
    float pathDist = car.distToNext;
    float curveLeft = kCurveProbe;
    float headingLeft = kHeadingProbe;
    int i = car.pathIndex;
    int last = (int)car.path.size() - 1;
    while (budget > 0.0f) {
        if (curveLeft > kCurveProbeMin && s > curveLeft) {
            float qx = start.x + curveLeft * e.x - car.pos.x;
            float qy = start.y + curveLeft * e.y - car.pos.y;
            int turn = (int)(2.0f * (car.dir.x * qx + car.dir.y * qy) + 0.5f);
            turn = std::clamp(turn, 0, kTurnSpeedSteps);
            float limit = TurnSpeedTable[turn];
            float dec = (limit * limit - car.speed * car.speed) / curveLeft * 0.5f;
            car.decelLimit = std::min(car.decelLimit, dec);
        }
        curveLeft -= s;
        if (headingLeft > 0.0f && s > headingLeft) {
            float hx = start.x + headingLeft * e.x - car.pos.x;
            float hy = start.y + headingLeft * e.y - car.pos.y;
            car.targetHeading = std::atan2(hy, hx);
        }
        headingLeft -= s;
        int n = car.path[i];
        RoadNode& node = level.nodes[n];
        if (budget >= s) {
            int r = node.reservedBy;
            if (r != -1 && r != c) {
                if (pathDist >= node.reservedDist) {
                    car.blocked = 1;
                    car.stopDist = std::min(car.stopDist, pathDist);
                    return;
                }
                HoldBack(r, node.reservedDist);
            }
            node.reservedBy = c;
            node.reservedDist = pathDist;
        }
        budget -= s;
        if (i >= last)
            return;
        int following = car.path[i + 1];
        for (const RoadLink& link : node.links) {
            if (link.target == following) {
                s = link.length;
                e = link.dir;
                pathDist += s;
                break;
            }
        }
        start = Vec2{node.x, node.y};
        ++i;
    }
}

void LookAheadPass(Level& level)
{
    for (int c = level.firstCar; c != -1; c = carPool.cars[c].next)
        LookAhead(level, c);
}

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

// The followed car left the map through its destination.
void LoseFollowedCar(const Level& level, int c)
{
    if (level.isActive || worldMap == nullptr)
        return;
    WorldMap& map = *worldMap;
    if (map.carCam <= 0 || map.followCell != level.index || map.followCar != c)
        return;
    map.followCar = -1;
    int row = level.index / map.size;
    int column = level.index % map.size;
    bool outerRing = row == 0 || column == 0 || row == map.size - 1 || column == map.size - 1;
    if (!outerRing)
        map.followCooldown = kFollowCooldown;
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
        car.pos = NodePos(level, n);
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
            LoseFollowedCar(level, c);
            carPool.Release(level.firstCar, c);
            return;
        }
        AimAtNextNode(level, car);
        if (!(r > 0.0f))
            return;
    }
}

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

void JamRule(Level& level, bool allBlocked)
{
    bool gridlock = allBlocked;
    for (int k = 0; k < kRoadSlotCount; ++k) {
        if (RoadPresent(level, k) && level.roadEnds[k].waitingCars > kQueueJam)
            gridlock = true;
    }
    if (level.firstCar == -1) {
        level.jamFrames = 0;
        return;
    }
    if (!gridlock && level.jamFrames < kJamDeclared) {
        level.jamFrames = 0;
        return;
    }
    level.jamFrames += 1;
    if (level.jamFrames == kJamDeclared && level.isActive) {
        PlaySample(kSoundJam, 100, 1.0f, 0);
        if (simState == Measuring) {
            simState = Editing;
            level.efficiency = -1;
            fastForward = 0;
        }
    }
    if (level.jamFrames >= kJamCleared)
        level.ClearCars();
}

} // namespace

int TrafficTick(int tick)
{
    return simState == Measuring ? simTick : tick;
}

bool RoadPresent(const Level& level, int k)
{
    return level.area->entries[k].kind != 0;
}

int PositiveMod(int a, int n)
{
    int m = a % n;
    return m < 0 ? m + n : m;
}

bool RunsInteraction(const Level& level, int tick, float scale)
{
    if (level.isActive || !(scale > 3.0f))
        return true;
    // Zooms never go near this; it only keeps the conversion defined.
    const float kMaxScale = 1.0e6f;
    int stride = (int)std::min(scale, kMaxScale) / 2;
    return PositiveMod(tick, stride) == 0;
}

void Level::Update(int tick, float scale)
{
    tick = TrafficTick(tick);
    SpawnPass(*this, tick);
    RelaxCosts(*this, tick);
    if (RunsInteraction(*this, tick, scale)) {
        InteractionPass(*this);
        LookAheadPass(*this);
    }
    if (!isActive)
        HandOverPass(*this);
    bool allBlocked = MotionPass(*this);
    JamRule(*this, allBlocked);
    if (!isActive)
        return;
    // The open level goes on with the road editing, the toolbar and keys and
    // the measurement step.
}
