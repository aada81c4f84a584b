// Cars that touch or are about to: the pair scan that stops touching cars,
// and the look-ahead in which each car brakes for curves, picks the point it
// steers toward and reserves the nodes ahead of cars farther away.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/CarBoxes.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/Traffic.h"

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

// The pair scan buckets the cars into square cells, design units. A cell is
// wider than the touching reach (44.8) by far more than the rounding of the
// cell arithmetic, so cars two cells apart always fail the distance test and
// only the 3 x 3 cells around a car need to be visited.
const float kCellSize = 24.0f;
const int kReach = 2; // cells visited on each side: 48 units
const float kCellScale = 1.0f / kCellSize;
// The bucketed region, design units: the level and a quarter of its width around it.
// Cars outside it, or with a position that is not finite, are checked against
// every other car, as the distance test may not rule them out.
const float kGridLeft = -240.0f;
const float kGridTop = -240.0f;
const int kInnerColumns = 60; // to x = 1200
const int kInnerRows = 47; // to y = 888
// An empty ring of cells around the region keeps the 3 x 3 visit in bounds.
const int kBucketColumns = kInnerColumns + 2 * kReach;
const int kBucketRows = kInnerRows + 2 * kReach;
const int kBucketCells = kBucketColumns * kBucketRows;
// Below this many cars the plain scan of every pair beats filling the grid.
const int kGridMinCars = 96;

// The pair scan reads positions and layers from packed copies in list order:
// they do not change during the scan, and most pairs end at the distance test.
// The cell lists hold list positions in ascending order, with copies of their
// positions beside them.
struct PairScan {
    int ids[kCarPoolSize];
    float x[kCarPoolSize];
    float y[kCarPoolSize];
    int layer[kCarPoolSize];
    uint8_t removed[kCarPoolSize];
    int cellOf[kCarPoolSize]; // -1 checked against every car
    int cellStart[kBucketCells + 1];
    int cellHead[kBucketCells]; // first entry after the cars already scanned
    int itemCar[kCarPoolSize];
    float itemX[kCarPoolSize];
    float itemY[kCarPoolSize];
    int itemLayer[kCarPoolSize];
    int routeNext[kCarPoolSize]; // the next two nodes of each car's route
    int routeAfter[kCarPoolSize];
    uint8_t routeLast[kCarPoolSize]; // on the last link of its route
    // Stopped by this scan: as the scan starts every car free, a further StopCar
    // would change nothing.
    uint8_t stopped[kCarPoolSize];
    int near[kCarPoolSize]; // one car's candidates that pass the distance test
    int wide[kCarPoolSize]; // the cars checked against every car
    int duplicates[kCarPoolSize]; // one car's duplicates, released in list order
};
PairScan pairScan;

// Node path[i] of a car's route, -1 outside it.
int RouteNode(const Car& car, int i)
{
    return i >= 0 && i < (int)car.path.size() ? car.path[i] : -1;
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
            // Clamped before the conversion, which a damaged network's far-off
            // positions would otherwise leave undefined.
            float scaled = 2.0f * (car.dir.x * qx + car.dir.y * qy) + 0.5f;
            int turn = scaled >= (float)kTurnSpeedSteps ? kTurnSpeedSteps : (scaled > 0.0f ? (int)scaled : 0);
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

// Cars on different layers matter to each other only where their routes are
// about to meet.
bool RoutesMeetSoon(const PairScan& scan, int a, int b)
{
    int aNext = scan.routeNext[a];
    int aAfter = scan.routeAfter[a];
    int bNext = scan.routeNext[b];
    int bAfter = scan.routeAfter[b];
    return aNext == bNext || aAfter == bNext || aNext == bAfter || aAfter == bAfter || scan.routeLast[a] ||
        scan.routeLast[b];
}

// Pair rule for a newer car i and an older car j that may touch.
void ResolveTouch(PairScan& scan, int i, int j, float dx, float dy, float d2)
{
    Car& a = carPool.cars[scan.ids[i]];
    Car& b = carPool.cars[scan.ids[j]];
    float len = std::sqrt(d2);
    float ux = dx / len;
    float uy = dy / len;
    // How squarely each lies ahead of the other.
    float fa = a.headingCos * ux + a.headingSin * uy;
    float fb = b.headingCos * -ux + b.headingSin * -uy;
    if (fa < 0.0f && fb < 0.0f)
        return;
    bool headOn = fa > kHeadOnCos && fb > kHeadOnCos;
    bool stopA = fa > fb || headOn;
    bool stopB = fb >= fa || headOn;
    // The box test is what a crowded scan spends most on: skip it where stopping
    // would change nothing.
    if ((!stopA || scan.stopped[i]) && (!stopB || scan.stopped[j]))
        return;
    if (!CarBoxesOverlap(a.pos, a.heading, b.pos, b.heading))
        return;
    if (stopA) {
        StopCar(a);
        scan.stopped[i] = 1;
    }
    if (stopB) {
        StopCar(b);
        scan.stopped[j] = 1;
    }
}

// Fills the cell lists in list order; cars outside the bucketed region and
// every car of a small level go on the wide list, whose length it returns.
int BucketCars(PairScan& scan, int count)
{
    if (count < kGridMinCars) {
        for (int i = 0; i < count; ++i) {
            scan.cellOf[i] = -1;
            scan.wide[i] = i;
        }
        return count;
    }
    std::fill(scan.cellStart, scan.cellStart + kBucketCells + 1, 0);
    int wideCount = 0;
    for (int i = 0; i < count; ++i) {
        const float fx = (scan.x[i] - kGridLeft) * kCellScale;
        const float fy = (scan.y[i] - kGridTop) * kCellScale;
        // Written so that NaN fails too.
        const bool inside = fx >= 0.0f && fx < (float)kInnerColumns && fy >= 0.0f && fy < (float)kInnerRows;
        if (!inside) {
            scan.cellOf[i] = -1;
            scan.wide[wideCount++] = i;
            continue;
        }
        const int cell = (kReach + (int)fy) * kBucketColumns + kReach + (int)fx;
        scan.cellOf[i] = cell;
        scan.cellStart[cell] += 1;
    }
    // Each cell's end, then filled from there backwards, which leaves
    // cellStart[n] at the start of cell n and the lists in list order.
    for (int n = 1; n < kBucketCells; ++n)
        scan.cellStart[n] += scan.cellStart[n - 1];
    scan.cellStart[kBucketCells] = scan.cellStart[kBucketCells - 1];
    for (int i = count - 1; i >= 0; --i) {
        const int cell = scan.cellOf[i];
        if (cell < 0)
            continue;
        const int k = --scan.cellStart[cell];
        scan.itemCar[k] = i;
        scan.itemX[k] = scan.x[i];
        scan.itemY[k] = scan.y[i];
        scan.itemLayer[k] = scan.layer[i];
    }
    std::copy(scan.cellStart, scan.cellStart + kBucketCells, scan.cellHead);
    return wideCount;
}

// The pairs of one newer car i with the older cars j > i.
struct PairRow {
    Level& level;
    PairScan& scan;
    int i = 0;
    float ax = scan.x[i];
    float ay = scan.y[i];
    int aLayer = scan.layer[i];
    int duplicateCount = 0;

    void Visit(int j, float bx, float by, int bLayer)
    {
        float dx = bx - ax;
        float dy = by - ay;
        float d2 = dx * dx + dy * dy;
        if (d2 >= kTouchDist2 || scan.removed[j])
            return;
        bool sameLayer = bLayer == aLayer;
        if (sameLayer && d2 < kDuplicateDist2) {
            // The older car is a second copy of the newer one.
            scan.removed[j] = 1;
            scan.duplicates[duplicateCount++] = j;
            return;
        }
        // Two cars this scan has stopped already stay as they are.
        if (scan.stopped[i] && scan.stopped[j])
            return;
        if (sameLayer || RoutesMeetSoon(scan, i, j))
            ResolveTouch(scan, i, j, dx, dy, d2);
    }
};

} // namespace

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
        scan.stopped[count] = 0;
        scan.routeNext[count] = RouteNode(car, car.pathIndex);
        scan.routeAfter[count] = RouteNode(car, car.pathIndex + 1);
        scan.routeLast[count] = car.pathIndex == (int)car.path.size() - 1;
        ++count;
    }
    const int wideCount = BucketCars(scan, count);

    // Pairs are taken as the plain scan of every pair takes them: the newer car
    // of each in list order, each dropping the older copies of itself before
    // anything later sees them. Pairs left out only fail the distance test.
    int wideHead = 0;
    for (int i = 0; i < count; ++i) {
        const int cell = scan.cellOf[i];
        // The lists ascend, so car i is the first entry left in its own.
        if (cell >= 0)
            scan.cellHead[cell] += 1;
        else
            wideHead += 1;
        if (scan.removed[i])
            continue;
        PairRow row{level, scan, i};
        if (cell < 0) {
            for (int j = i + 1; j < count; ++j)
                row.Visit(j, scan.x[j], scan.y[j], scan.layer[j]);
        } else {
            // The distance test first, without branches, over the cells around.
            int nearCount = 0;
            for (int dr = -kReach * kBucketColumns; dr <= kReach * kBucketColumns; dr += kBucketColumns) {
                for (int n = cell + dr - kReach; n <= cell + dr + kReach; ++n) {
                    const int end = scan.cellStart[n + 1];
                    for (int k = scan.cellHead[n]; k < end; ++k) {
                        float dx = scan.itemX[k] - row.ax;
                        float dy = scan.itemY[k] - row.ay;
                        scan.near[nearCount] = k;
                        nearCount += !(dx * dx + dy * dy >= kTouchDist2);
                    }
                }
            }
            for (int h = 0; h < nearCount; ++h) {
                const int k = scan.near[h];
                row.Visit(scan.itemCar[k], scan.itemX[k], scan.itemY[k], scan.itemLayer[k]);
            }
            for (int k = wideHead; k < wideCount; ++k) {
                const int j = scan.wide[k];
                row.Visit(j, scan.x[j], scan.y[j], scan.layer[j]);
            }
        }
        // The plain scan releases a car's duplicates in list order.
        std::sort(scan.duplicates, scan.duplicates + row.duplicateCount);
        for (int d = 0; d < row.duplicateCount; ++d)
            carPool.Release(level.firstCar, scan.ids[scan.duplicates[d]]);
    }
}

void LookAheadPass(Level& level)
{
    for (int c = level.firstCar; c != -1; c = carPool.cars[c].next)
        LookAhead(level, c);
}
