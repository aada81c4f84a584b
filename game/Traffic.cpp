// One tick of a level's traffic, pass by pass: route weights follow the
// measured travel times, then spawning, touching cars, the look-ahead, the
// hand-over and the motion, and the level checks itself for gridlock.
#include <algorithm>
#include <cmath>

#include "game/CarPool.h"
#include "game/CarSpawn.h"
#include "game/Direction.h"
#include "game/Level.h"
#include "game/SimState.h"
#include "game/Traffic.h"
#include "sound/SoundEffects.h"

namespace {

// Ticks of gridlock that declare a jam, and that clear the level.
const int kJamDeclared = 360;
const int kJamCleared = 600;
// More queued cars than this on one road is gridlock, cars per road.
const int kQueueJam = 100;
// Ticks between two relaxations of one node's link weights.
const int kRelaxPeriod = 60;

// Every relaxation moves a weight one tenth of the way back to the length's.
void RelaxCosts(Level& level, int tick)
{
    int nodeCount = (int)level.nodes.size();
    for (int n = PositiveMod(tick, kRelaxPeriod); n < nodeCount; n += kRelaxPeriod) {
        for (RoadLink& link : level.nodes[n].links)
            link.cost = ((int)(link.length * kLinkCostPerUnit) + link.cost * 9) / 10;
    }
}

void JamRule(Level& level, bool allBlocked)
{
    bool gridlock = allBlocked;
    for (int k = 0; k < kRoadSlotCount; ++k) {
        if (level.HasRoad(k) && level.roadEnds[k].waitingCars > kQueueJam)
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
    UpdateOpenLevel(tick);
}

int TrafficTick(int tick)
{
    return simState == Measuring ? simTick : tick;
}

int PositiveMod(int a, int n)
{
    int m = a % n;
    return m < 0 ? m + n : m;
}

void AimAtNode(const Level& level, Car& car, int node)
{
    Vec2 target = NodePos(level.nodes[node]);
    car.dir = UnitDirection(Vec2{target.x - car.pos.x, target.y - car.pos.y}, &car.distToNext);
}

void StopCar(Car& car)
{
    car.blocked = 1;
    car.speed = 0.0f;
    car.stopDist = 0.0f;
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
