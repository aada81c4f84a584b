// The stopwatch: a fixed run of the open level's traffic from a clean start,
// scored from the mean speed, the level's demand and the concrete it took.
#include <climits>
#include <cmath>

#include "base/Utils.h"
#include "game/CarPool.h"
#include "game/CarSpawn.h"
#include "game/Level.h"
#include "game/RoadTool.h"
#include "game/SimState.h"
#include "game/Toolbar.h"

namespace {

// The seed is the cell's own, so one network in one cell always scores the same.
const uint32_t kSeedOffset = 32323;
// Scales of the score: km/h per design unit per tick, and the weights of the product.
const float kKmhPerSpeed = 143000.0f;
const float kComplexityScale = 0.1f;
const float kEfficiencyScale = 0.5f;
const int kComplexityDivisor = 10;
const int kConcreteBase = 50; // no network scores as if it had cost nothing
const float kCarSpeedWeight = 0.5f;

} // namespace

void Level::StartMeasurement()
{
    if (simState == Measuring || !networkComplete)
        return;
    speedSum = 0.0f;
    samples = 0;
    simState = Measuring;
    simTick = 0;
    spawnRateIndex = kOpenSpawnRate;
    strokeActive = false;
    dragging = false;
    // The measurement ends the stroke for good: a release during it, or the
    // one that puts the results away, must not join its end to a road.
    drawNode = -1;
    ClearCars();
    for (RoadEnd& road : roadEnds)
        road.waitingCars = 0;
    // Node claims of the cleared cars need no reset: the first pass that could
    // meet them, the spawn on the 30th tick, comes after the interaction pass
    // has cleared every claim.
    for (RoadNode& node : nodes)
        for (RoadLink& link : node.links)
            link.cost = (int)(link.length * kLinkCostPerUnit);
    fastForward = 1;
    randomState = (uint32_t)index + kSeedOffset;
}

void Level::MeasurementStep()
{
    simTick += 1;
    if (simState != Measuring)
        return;
    for (int c = firstCar; c != -1; c = carPool.cars[c].next) {
        samples += 1;
        speedSum += carPool.cars[c].speed * kCarSpeedWeight;
    }
    for (int k = 0; k < kRoadSlotCount; k++)
        if (HasRoad(k))
            samples += roadEnds[k].waitingCars;
    if (simTick < kMeasurementTicks)
        return;

    int demand = 0;
    for (int k = 0; k < kRoadSlotCount; k++)
        if (HasRoad(k))
            demand += roadEnds[k].demandSum;
    const int complexity = demand / kComplexityDivisor;
    // Single precision, left to right: the score depends on this exact order.
    const float e = (float)complexity * kKmhPerSpeed * speedSum * kComplexityScale / (float)samples /
        (float)(concreteUsed + kConcreteBase) * kEfficiencyScale;
    if (!std::isfinite(e) || e < 0.0f)
        efficiency = 0;
    else if (e >= (float)INT_MAX)
        efficiency = INT_MAX;
    else
        efficiency = (int)e;
    if (targetEfficiency > 0 && efficiency >= targetEfficiency && !goalReached) {
        goalReached = 1;
        goalFrames = 0;
    }
    simState = Results;
    simTick = 0;
    altMenuOpen = true;
    fastForward = 0;
}
