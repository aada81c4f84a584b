/*
 * Builds small road layouts by hand, puts cars at exact spots on them, runs Level::Update for one
 * or more ticks and compares the cars, nodes, links and jam counter with worked numbers. Many
 * tests walk a table of rows and build a fresh level for each row. Cars are linked newest first
 * from level.firstCar, so the order in which a test spawns them decides which one counts as older.
 * The car pool, the simulation state and the map are globals shared by the tests, which is why the
 * fixture resets state before each one.
 */
#include "LevelFixture.h"
#include "RoadBuilder.h"

#include <cmath>
#include <cstring>

#include "base/Utils.h"
#include "game/CarPool.h"
#include "game/SimState.h"

namespace {

// Levels whose roads send nothing, so every car on them is placed by the test.
class TrafficTest : public LevelFixture {
protected:
    // simState and fastForward are globals that the jam tests change, so they are put back after
    // the base set-up and before a test builds its level.
    void SetUp() override
    {
        LevelFixture::SetUp();
        simState = Editing;
        fastForward = 0;
    }

    // Roads 0 (left) and 1 (right) joined by a straight road along y = 352
    // with nodes every 10 units, and a second one back from road 1 to road 0
    // on the same line; open unless told otherwise.
    Level& Straight(bool open = true)
    {
        // Chain returns the index of its first node and numbers the rest consecutively, so 96
        // steps give 97 nodes and first + 96 is the far end handed to Connect. The two directions
        // lie on the same line but have their own nodes, so a reservation made eastbound does not
        // touch a westbound node.
        AreaBuilder b;
        b.Road(0, 0, 4).Road(1, 15, 4);
        Level& level = Build(b.def);
        level.isActive = open;
        eastFirst = Chain(level, {0, 352}, {960, 352}, 96);
        Connect(level, 0, eastFirst, 1, eastFirst + 96);
        westFirst = Chain(level, {960, 352}, {0, 352}, 96);
        Connect(level, 1, westFirst, 0, westFirst + 96);
        return level;
    }

    // A car from road `from` whose next node is route index pathIndex, short of it by `shortOf`.
    Car& CarOn(Level& level, int from, int to, int pathIndex, float shortOf = 5.0f)
    {
        // A spawned car starts at its road, so it is moved afterwards. Index 0 is the first node
        // after the start node, because a route leaves out the node it begins on.
        Car* car = level.SpawnCar(from, to, false);
        EXPECT_NE(car, nullptr);
        PlaceOnRoute(level, *car, pathIndex, shortOf);
        return *car;
    }

    // Cars of Straight() at x, eastbound (nodes at x = 10 (i + 1)) or
    // westbound (nodes at x = 950 - 10 i).
    Car& East(Level& level, float x)
    {
        // Rounding down picks the next node ahead: x = 405 gives i = 40, the node at 410, 5 units
        // short. A car exactly on a node aims at the following one: x = 400 also gives i = 40, now
        // 10 units short. x must stay below 960, where the route has no index left.
        int i = (int)(x / 10);
        return CarOn(level, 0, 1, i, 10.0f * (i + 1) - x);
    }
    Car& West(Level& level, float x)
    {
        // Mirror of East: x = 430 gives i = 53, the node at 420, so the car is 10 units short of
        // it.
        int i = (int)((960 - x) / 10);
        return CarOn(level, 1, 0, i, x - (950.0f - 10 * i));
    }

    // Walks the level's own list, where a car's id is its slot in carPool. Pass an id saved before
    // the update, since releasing a car overwrites the id stored in its slot.
    bool Alive(const Level& level, int id)
    {
        for (int c = level.firstCar; c != -1; c = carPool.cars[c].next) {
            if (c == id)
                return true;
        }
        return false;
    }

    // Counts the nodes a car has reserved, which shows how far ahead it looked during the last
    // update.
    int HeldBy(const Level& level, int id)
    {
        int n = 0;
        for (const RoadNode& node : level.nodes)
            n += node.reservedBy == id;
        return n;
    }

    // Node indices of the x = 0 end of the eastbound chain and the x = 960 end of the westbound
    // one, set by Straight. The eastbound node at x = 10 k is eastFirst + k.
    int eastFirst = -1;
    int westFirst = -1;
};

TEST_F(TrafficTest, OlderCarOnTheSameSpotVanishes)
{
    struct Row {
        float gap;
        int olderLayer;
        bool olderSurvives;
    };
    // The limit lies between 1.5 and 2.5 units and holds within one layer only: with no gap at
    // all, but on another layer, the older car stays.
    const Row rows[] = {{1.5f, 0, false}, {2.5f, 0, true}, {0.0f, 1, true}};
    for (const Row& row : rows) {
        Level& level = Straight();
        Car& older = East(level, 405);
        older.layer = row.olderLayer;
        Car& newer = East(level, 405 - row.gap);
        // Copied before the update because the older car may be released in it, and its slot then
        // no longer holds this id.
        int olderId = older.id;
        int newerId = newer.id;
        level.Update(1, 1.0f);
        EXPECT_TRUE(Alive(level, newerId)) << row.gap;
        EXPECT_EQ(Alive(level, olderId), row.olderSurvives) << row.gap;
    }
}

// a is always the newer car; offsets along x from a.
TEST_F(TrafficTest, TouchingCarsStopByWhoFacesWhom)
{
    enum Stops { None, A, B, Both };
    struct Row {
        const char* what;
        bool aEast;
        bool bEast;
        // Positive puts b to the east of a. With a facing east and b facing west, +30 makes them
        // face each other; with a facing west and b facing east, the same offset puts them back to
        // back.
        float bOffset;
        Stops stops;
    };
    const Row rows[] = {
        {"head-on", true, false, 30, Both},
        {"a behind b", true, true, 30, A},
        {"b behind a", true, true, -30, B},
        {"back to back", false, true, 30, None},
        {"head-on, apart", true, false, 45, None},
    };
    for (const Row& row : rows) {
        Level& level = Straight();
        float bx = 400 + row.bOffset;
        Car& b = row.bEast ? East(level, bx) : West(level, bx);
        Car& a = row.aEast ? East(level, 400) : West(level, 400);
        ASSERT_NEAR(a.pos.x, 400, 0.01f) << row.what;
        ASSERT_NEAR(b.pos.x, bx, 0.01f) << row.what;
        // The table's outcomes rest on a being the newer car, and the newest car is the head of
        // the list.
        ASSERT_EQ(level.firstCar, a.id);
        level.Update(1, 1.0f);
        // Being blocked does not mean standing still, since a blocked car with enough room creeps
        // on. A stop therefore needs a speed of zero as well.
        bool aStopped = a.blocked && a.speed == 0.0f;
        bool bStopped = b.blocked && b.speed == 0.0f;
        EXPECT_EQ(aStopped, row.stops == A || row.stops == Both) << row.what;
        EXPECT_EQ(bStopped, row.stops == B || row.stops == Both) << row.what;
    }
}

// Touching cars that face each other equally squarely, not head-on: only the
// older one stops.
TEST_F(TrafficTest, TieStopsOnlyTheOlderCar)
{
    struct Row {
        const char* what;
        bool bEast;
        float bX, bY;
    };
    // Side by side, each car has the other at a right angle to its heading. In the oncoming row
    // both see the other 28.07 degrees off their heading, at sqrt(30 * 30 + 16 * 16) = 34 units.
    // The angles are equal in both rows, so age has to decide.
    const Row rows[] = {
        {"side by side, scraping", true, 400, 371},
        {"oncoming, just off head-on", false, 430, 368}, // 30 along, 16 across: 28.07 degrees
    };
    for (const Row& row : rows) {
        Level& level = Straight();
        Car& b = row.bEast ? East(level, row.bX) : West(level, row.bX);
        // Shifted after placement, because West and East put the car on the road's line. Its route
        // and heading stay as they were.
        b.pos.y = row.bY;
        Car& a = East(level, 400);
        level.Update(1, 1.0f);
        EXPECT_FALSE(a.blocked && a.speed == 0.0f) << row.what;
        EXPECT_TRUE(b.blocked && b.speed == 0.0f) << row.what;
    }
}

TEST_F(TrafficTest, LayersKeepApartUnlessTheirRoutesMeet)
{
    // The cars are on different layers in both rounds and equally near each other, so the shared
    // route ahead is what makes them react.
    for (bool routesMeet : {false, true}) {
        AreaBuilder b;
        b.Road(0, 0, 4).Road(1, 15, 4).Road(2, 7, 0).Road(3, 7, 9);
        Level& level = Build(b.def);
        level.isActive = 1;
        int east = Chain(level, {0, 352}, {960, 352}, 96);
        Connect(level, 0, east, 1, east + 96);
        // A bridge crossing the road at x = 480, or one joining it there.
        int south = Chain(level, {480, 0}, {480, routesMeet ? 342.0f : 640.0f}, routesMeet ? 34 : 64, 1);
        if (routesMeet)
            level.AddLink(south + 34, east + 48);
        Connect(level, 2, south, routesMeet ? 1 : 3, routesMeet ? east + 96 : south + 64);

        Car& ground = CarOn(level, 0, 1, 47, 6.0f); // x 474, next node x 480
        // Index 34 is the joint at y = 352 when the routes meet, and the bridge node at y = 350
        // when they cross. The car thus stands at y 346 or 344, about 8.5 or 10 units from the
        // ground car, which is close enough to collide if layers were ignored.
        Car& bridge = CarOn(level, 2, routesMeet ? 1 : 3, 34, 6.0f); // 6 short of its node, heading down
        bridge.layer = 1;
        level.Update(1, 1.0f);
        EXPECT_EQ(ground.blocked || bridge.blocked, routesMeet) << routesMeet;
    }
}

TEST_F(TrafficTest, CarYieldsToACloserReservation)
{
    struct Row {
        bool farIsNewer;
        float farShortOf;
        float expectSpeed;
    };
    // 0.3299 = (60 - 40) * 2 * 0.008247423: it creeps; at 35 it may not move.
    const Row rows[] = {{false, 60, 0.32989692f}, {true, 60, 0.32989692f}, {true, 35, 0.0f}};
    for (const Row& row : rows) {
        AreaBuilder b;
        b.Road(0, 0, 4).Road(1, 15, 4).Road(2, 7, 0);
        Level& level = Build(b.def);
        level.isActive = 1;
        int east = Chain(level, {0, 352}, {960, 352}, 96);
        Connect(level, 0, east, 1, east + 96);
        int merge = east + 48; // x 480
        // Three long steps of 84 units, then a link of 100 from y = 252 to the merge. The far car
        // can stand 60 or 35 units short and still have the merge as its next node, at route index
        // 3.
        int south = Chain(level, {480, 0}, {480, 252}, 3);
        level.AddLink(south + 3, merge);
        Connect(level, 2, south, 1, east + 96);

        Car* nearCar = nullptr;
        Car* farCar = nullptr;
        // The near car stands at x 460, 20 units before the merge.
        if (row.farIsNewer)
            nearCar = &CarOn(level, 0, 1, 46, 10.0f);
        farCar = &CarOn(level, 2, 1, 3, row.farShortOf);
        if (!row.farIsNewer)
            nearCar = &CarOn(level, 0, 1, 46, 10.0f);
        ASSERT_EQ(farCar->path[3], merge);
        ASSERT_EQ(nearCar->path[47], merge);

        level.Update(1, 1.0f);
        EXPECT_EQ(level.nodes[merge].reservedBy, nearCar->id);
        EXPECT_EQ(nearCar->blocked, 0);
        EXPECT_EQ(farCar->blocked, 1);
        // The room left is measured to the contested node, not to the car holding it, which is
        // sqrt(20 * 20 + 60 * 60) = 63.2 units away in the 60 rows.
        EXPECT_FLOAT_EQ(farCar->stopDist, row.farShortOf);
        EXPECT_FLOAT_EQ(farCar->speed, row.expectSpeed);
    }
}

// A newer car behind holds the node an older car just passed: it must keep
// behind that car, at the straight distance between them.
TEST_F(TrafficTest, CarHoldingTheNodeJustPassedStaysBehind)
{
    struct Row {
        const char* what;
        int aheadIndex; // route index the car ahead drives toward
        float behindShort; // the car behind stands this short of the fork
        bool held;
    };
    // Both rows keep the cars 42 units apart: 205 - 163 in the first, 215 - 173 in the second.
    // What changes is the last node the car ahead passed, which is the fork at x 200 in the first
    // and the node at x 210 in the second.
    const Row rows[] = {
        {"ahead just passed the fork", 20, 37.0f, true},
        {"ahead one node past it", 21, 27.0f, false},
    };
    for (const Row& row : rows) {
        AreaBuilder b;
        b.Road(0, 0, 4).Road(1, 15, 4).Road(2, 7, 0);
        Level& level = Build(b.def);
        level.isActive = 1;
        int east = Chain(level, {0, 352}, {960, 352}, 96);
        Connect(level, 0, east, 1, east + 96);
        int fork = east + 20; // x 200
        int north = Chain(level, {200, 342}, {200, 2}, 34);
        level.AddLink(fork, north);
        Connect(level, 0, east, 2, north + 34);

        Car& ahead = CarOn(level, 0, 1, row.aheadIndex, 5.0f);
        // Spawned second, so it is the newer car. Its route parts from the other car's at the
        // fork, which makes the fork the last node they share.
        Car& behind = CarOn(level, 0, 2, 19, row.behindShort); // turning north at the fork
        ASSERT_EQ(behind.path[19], fork);
        ASSERT_NEAR(ahead.pos.x - behind.pos.x, 42.0f, 1e-3f) << row.what;

        level.Update(1, 1.0f);
        EXPECT_EQ(ahead.blocked, 0) << row.what;
        EXPECT_EQ(behind.blocked, row.held ? 1 : 0) << row.what;
        if (row.held) {
            EXPECT_NEAR(behind.stopDist, 42.0f, 1e-3f) << row.what;
            // Two units of room beyond the 40 that are kept free give a speed of about 0.033, so
            // the car is blocked but still creeps.
            EXPECT_FLOAT_EQ(behind.speed, (42.0f - 40.0f) * 2.0f * 0.008247423f) << row.what;
        }
    }
}

TEST_F(TrafficTest, BlockedCarLooksOnly18Ahead)
{
    Level& level = Straight();
    // The 30 units between the cars are within touching distance, so the rear car is blocked while
    // the front one has a free road.
    Car& front = East(level, 440);
    Car& rear = East(level, 410); // the newer
    level.Update(1, 1.0f);
    ASSERT_EQ(rear.blocked, 1);
    ASSERT_EQ(front.blocked, 0);
    // Nodes 10 apart from 10 ahead: 18 reaches one, 161.25 reaches sixteen.
    EXPECT_EQ(HeldBy(level, rear.id), 1);
    EXPECT_EQ(HeldBy(level, front.id), 16);
}

TEST_F(TrafficTest, SpeedClasses)
{
    struct Row {
        int type;
        float afterOneTick; // from 1.0: 1 + top * 0.0025
        float highest; // bound over the first 600 ticks
        float lowestTop; // it gets at least this fast
    };
    // The first column gives the top speed of each type: 2 for type 0, 1.1 for type 4 and 4 for
    // type 5. Type 5 therefore gains the most per tick, 4 * 0.0025 = 0.01, yet is held near 2 by
    // the road.
    const Row rows[] = {
        {0, 1.005f, 2.0f, 1.999f},
        {4, 1.00275f, 1.1f, 1.099f},
        // The straight road's limit of 2.0 ahead brakes it just above 2.
        {5, 1.01f, 2.1f, 2.001f},
    };
    for (const Row& row : rows) {
        AreaBuilder b;
        b.Road(0, 0, 4).Road(1, 15, 4);
        Level& level = Build(b.def);
        level.isActive = 1;
        // Long enough for 600 ticks of the fastest car.
        int first = Chain(level, {0, 352}, {4000, 352}, 400);
        Connect(level, 0, first, 1, first + 400);
        Car& car = CarOn(level, 0, 1, 1, 5.0f);
        // Set after spawning so that the row and not the spawn decides the speed class.
        car.type = row.type;
        level.Update(1, 1.0f);
        EXPECT_FLOAT_EQ(car.speed, row.afterOneTick) << row.type;
        // The peak is bounded from both sides: a car that overshoots breaks the first limit, and
        // one that stops accelerating too early breaks the second.
        float highest = car.speed;
        for (int tick = 2; tick < 600; ++tick) {
            level.Update(tick, 1.0f);
            highest = std::max(highest, car.speed);
        }
        EXPECT_LE(highest, row.highest) << row.type;
        EXPECT_GE(highest, row.lowestTop) << row.type;
    }
}

TEST_F(TrafficTest, CurveBrakesAtOnceAndSteersAlong)
{
    AreaBuilder b;
    b.Road(0, 0, 4).Road(1, 7, 0);
    Level& level = Build(b.def);
    level.isActive = 1;
    // East to x 480, then a right angle north.
    int east = Chain(level, {0, 352}, {480, 352}, 48);
    int north = Chain(level, {480, 342}, {480, 0}, 34);
    level.AddLink(east + 48, north);
    Connect(level, 0, east, 1, north + 34);
    Car& car = CarOn(level, 0, 1, 45, 8.0f); // x 452, 28 units before the corner
    car.speed = 2.0f;
    level.Update(1, 1.0f);
    // decelLimit is a change of speed per tick, negative when braking, and is added to the speed
    // unscaled in the same update that computes it.
    EXPECT_LT(car.decelLimit, -0.005f);
    EXPECT_FLOAT_EQ(car.speed, 2.0f + car.decelLimit) << "braking takes effect in full";
    EXPECT_NEAR(car.targetHeading, 0.0f, 1e-6f) << "20 ahead is still before the corner";
    for (int tick = 2; tick < 60; ++tick)
        level.Update(tick, 1.0f);
    // y grows downward, so north is minus a quarter turn. After 59 ticks at no more than about 2
    // units each, the car is past the corner and still on the 342 units of road beyond it.
    EXPECT_NEAR(car.heading, -1.5707964f, 1e-5f);
    EXPECT_FLOAT_EQ(car.headingSin, std::sin(car.heading));
}

TEST_F(TrafficTest, SteeringTakesTheShortWayRound)
{
    const float kStep = 0.05235988f; // 3 degrees a tick
    struct Row {
        const char* what;
        float heading, target, after;
    };
    // From 3.0 to -3.0 the plain difference is -6, but across the back it is only about 0.283 the
    // other way, so the heading grows. A target nearer than one step is taken exactly, which keeps
    // the car from swinging around it.
    const Row rows[] = {
        {"across the back, left to right", 3.0f, -3.0f, 3.0f + kStep},
        {"across the back, right to left", -3.0f, 3.0f, -3.0f - kStep},
        {"a wide turn", 0.0f, -1.0f, -kStep},
        {"within one step", 0.0f, 0.04f, 0.04f},
    };
    for (const Row& row : rows) {
        // A far thumbnail on a tick without the look-ahead, which would aim the car anew.
        Level& level = Straight(false);
        Car& car = CarOn(level, 0, 1, 10);
        car.heading = row.heading;
        car.targetHeading = row.target;
        // At scale 9 a closed level runs the look-ahead on every fourth tick, and tick 1 is not
        // one of them. Steering still runs, toward the target set above.
        level.Update(1, 9.0f);
        EXPECT_FLOAT_EQ(car.heading, row.after) << row.what;
        EXPECT_FLOAT_EQ(car.headingCos, std::cos(row.after)) << row.what;
        EXPECT_FLOAT_EQ(car.headingSin, std::sin(row.after)) << row.what;
    }
}

// Ground from x 0 to 480, a bridge on layer 1 from 490 to 700, ground again to
// 960; nodes every 10 units, so the node at x has route index x / 10 - 1.
TEST_F(TrafficTest, CarTakesTheHighestLayerOfTheNodesAround)
{
    struct Row {
        int nodeX; // the node the car reaches
        int layer;
    };
    // These nodes mark the reach of the check. The bridge begins at 490: two nodes ahead, at 470,
    // it already lifts the car, but three ahead, at 460, it does not. Behind the car it no longer
    // counts, so the car is down again at 710, one node after the bridge's last.
    const Row rows[] = {{460, 0}, {470, 1}, {700, 1}, {710, 0}};
    for (const Row& row : rows) {
        AreaBuilder b;
        b.Road(0, 0, 4).Road(1, 15, 4);
        Level& level = Build(b.def);
        level.isActive = 1;
        int ground = Chain(level, {0, 352}, {480, 352}, 48);
        int bridge = Chain(level, {490, 352}, {700, 352}, 21, 1);
        int down = Chain(level, {710, 352}, {960, 352}, 25);
        level.AddLink(ground + 48, bridge);
        level.AddLink(bridge + 21, down);
        Connect(level, 0, ground, 1, down + 25);

        Car& car = CarOn(level, 0, 1, row.nodeX / 10 - 1, 0.5f);
        // Starts on the wrong layer, so the expected value can only come from the update.
        car.layer = 1 - row.layer;
        level.Update(1, 1.0f);
        ASSERT_EQ(car.lastNode, car.path[row.nodeX / 10 - 1]) << row.nodeX;
        EXPECT_EQ(car.layer, row.layer) << row.nodeX;
    }
}

TEST_F(TrafficTest, LinkCostIsTheTicksTheLastCarTook)
{
    Level& level = Straight();
    Car& car = CarOn(level, 0, 1, 3, 0.5f);
    // The tick that reaches the node counts too, so the link from index 2 to index 3 costs 24 + 1
    // = 25.
    car.ticksOnLink = 24;
    int from = car.path[2];
    int reached = car.path[3];
    level.Update(1, 1.0f);
    EXPECT_EQ(level.nodes[from].links[0].cost, 25);
    EXPECT_EQ(car.lastNode, reached);
    EXPECT_EQ(car.ticksOnLink, 0);
    EXPECT_EQ(car.pathIndex, 4);
}

TEST_F(TrafficTest, CostRelaxesOncePer60Ticks)
{
    Level& level = BuildEmpty();
    level.isActive = 1;
    int a = Chain(level, {100, 100}, {130, 100}, 1);
    RoadLink& link = level.nodes[a].links[0];
    ASSERT_EQ(link.cost, 20);
    link.cost = 25;
    for (int tick = 1; tick < 60; ++tick)
        level.Update(tick, 1.0f);
    EXPECT_EQ(link.cost, 25);
    level.Update(60, 1.0f);
    // One tenth of the base cost and nine tenths of the current one, in whole numbers: 24.5
    // becomes 24. Rounding down also lets the last step finish, as 21 gives (20 + 189) / 10 = 20.
    EXPECT_EQ(link.cost, 24) << "(20 + 225) / 10";
}

TEST_F(TrafficTest, RerouteOnlyAtABranchAndAfter180Ticks)
{
    struct Row {
        const char* what;
        int ageBefore;
        int lastReroute;
        bool atBranch;
        bool reroutes;
        bool noWayOn; // every link on from the branch costs the search's infinity
    };
    // The age goes up by one before the test, so 179 is compared as 180 and 180 as 181. More than
    // 180 ticks must have passed since lastReroute.
    const Row rows[] = {
        {"180 ticks since", 179, 0, true, false, false},
        {"181 ticks since", 180, 0, true, true, false},
        {"181 since the last attempt", 280, 100, true, true, false},
        {"180 since the last attempt", 279, 100, true, false, false},
        {"no branch ahead", 1000, 0, false, false, false},
        {"no route found keeps the old one", 180, 0, true, false, true},
    };
    for (const Row& row : rows) {
        AreaBuilder b;
        b.Road(0, 0, 4).Road(1, 15, 4);
        Level& level = Build(b.def);
        level.isActive = 1;
        int s = level.AddNode({0, 352}, 0);
        int s2 = level.AddNode({50, 352}, 0);
        int a = level.AddNode({100, 352}, 0);
        int x = level.AddNode({200, 352}, 0);
        int up = level.AddNode({300, 300}, 0);
        int down = level.AddNode({300, 400}, 0);
        int g = level.AddNode({400, 352}, 0);
        int h = level.AddNode({500, 352}, 0);
        // x is the only node with two ways on. By way of down the length is about 221.9 units and
        // by way of up about 225.4, so the first route takes down.
        const std::pair<int, int> links[] = {{s, s2}, {s2, a}, {a, x}, {x, up}, {x, down}, {up, g}, {down, g}, {g, h}};
        for (auto [p, q] : links)
            level.AddLink(p, q);
        Connect(level, 0, s, 1, h);
        Car* car = level.SpawnCar(0, 1, false);
        ASSERT_NE(car, nullptr);
        ASSERT_EQ(car->path, (std::vector<int>{s2, a, x, down, g, h})) << "the cheaper side";
        // Now the lower side is slow.
        for (RoadLink& link : level.nodes[x].links) {
            if (link.target == down || row.noWayOn)
                link.cost = row.noWayOn ? 100000 : 500;
        }
        // Half a unit short, so the node is reached in this update. Reaching a (index 1) leaves
        // the branch x as the next node; reaching x itself (index 2) leaves a node with a single
        // link.
        PlaceOnRoute(level, *car, row.atBranch ? 1 : 2, 0.5f);
        car->age = row.ageBefore;
        car->lastReroute = row.lastReroute;
        level.Update(1, 1.0f);
        if (row.reroutes) {
            // The new route begins at the node the car is now heading for, which is why the index
            // starts again at 0.
            EXPECT_EQ(car->path, (std::vector<int>{x, up, g, h})) << row.what;
            EXPECT_EQ(car->pathIndex, 0) << row.what;
            EXPECT_EQ(car->lastReroute, row.ageBefore + 1) << row.what;
        } else {
            EXPECT_EQ(car->path, (std::vector<int>{s2, a, x, down, g, h})) << row.what;
            // The attempt counts even when it found nothing.
            EXPECT_EQ(car->lastReroute, row.noWayOn ? row.ageBefore + 1 : row.lastReroute) << row.what;
        }
    }
}

TEST_F(TrafficTest, CarLeavesAtTheEndOfItsRoute)
{
    Level& level = Straight();
    // Index 95 is the last node of the 96 on the route, so reaching it ends the trip. The freed
    // slot gets the id -1 and becomes the head of the free list.
    Car& car = CarOn(level, 0, 1, 95, 0.5f);
    int id = car.id;
    level.Update(1, 1.0f);
    EXPECT_EQ(level.firstCar, -1);
    EXPECT_EQ(carPool.cars[id].id, -1);
    EXPECT_EQ(carPool.freeCarHead, id);
}

TEST_F(TrafficTest, ArrivalEndsTheCarCamOutsideTheOuterRing)
{
    struct Row {
        int cell;
        int cooldown;
    };
    // Following ends in each row. The cell decides only whether a wait of 90 comes after it: cells
    // 8 and 76 belong to the outer ring and get none.
    const Row rows[] = {{40, 90}, {8, 0}, {76, 0}};
    for (const Row& row : rows) {
        AreaBuilder b;
        b.Road(0, 0, 4).Road(1, 15, 4);
        Level& level = Build(b.def, row.cell);
        int first = Chain(level, {0, 352}, {960, 352}, 96);
        Connect(level, 0, first, 1, first + 96);
        Car& car = CarOn(level, 0, 1, 95, 0.5f);
        map.carCam = 2;
        map.followCell = row.cell;
        map.followCar = car.id;
        map.followCooldown = 0;
        level.Update(1, 1.0f);
        EXPECT_EQ(map.followCar, -1) << row.cell;
        EXPECT_EQ(map.followCooldown, row.cooldown) << row.cell;
        EXPECT_EQ(map.carCam, 2);
    }
}

class JamTest : public TrafficTest {
protected:
    // Two cars facing each other nose to nose: they never move again.
    Level& Deadlock(bool open)
    {
        // The same 30 units head-on at which both cars stop, so neither can make room for the
        // other.
        Level& level = Straight(open);
        East(level, 400);
        West(level, 430);
        return level;
    }
};

TEST_F(JamTest, OpenLevelJamsAt360AbortingTheMeasurementAndClearsAt600)
{
    Level& level = Deadlock(true);
    simState = Measuring;
    fastForward = 1;
    level.efficiency = 50;
    // The counter rises by one per update, so 359 updates stay one short of the jam. The tick
    // number passed in does not matter for it.
    for (int i = 0; i < 359; ++i)
        level.Update(i, 1.0f);
    EXPECT_EQ(level.jamFrames, 359);
    EXPECT_EQ(simState, Measuring);
    level.Update(359, 1.0f);
    EXPECT_EQ(level.jamFrames, 360);
    EXPECT_EQ(simState, Editing);
    EXPECT_EQ(level.efficiency, -1);
    EXPECT_EQ(fastForward, 0);
    // Once declared the jam runs on even when a car gets free.
    carPool.Release(level.firstCar, level.firstCar);
    for (int i = 360; i < 599; ++i)
        level.Update(i, 1.0f);
    EXPECT_EQ(level.jamFrames, 599);
    EXPECT_EQ(CarCount(level), 1);
    // The 600th update in a row removes the car that is left, although it was free to move, and
    // starts the counter again from zero.
    level.Update(599, 1.0f);
    EXPECT_EQ(level.firstCar, -1);
    EXPECT_EQ(level.jamFrames, 0);
}

TEST_F(JamTest, ThumbnailJamLeavesTheMeasurementAlone)
{
    Level& level = Deadlock(false);
    simState = Measuring;
    fastForward = 1;
    level.efficiency = 50;
    for (int i = 0; i < 360; ++i)
        level.Update(i, 1.0f);
    EXPECT_EQ(level.jamFrames, 360);
    EXPECT_EQ(simState, Measuring);
    EXPECT_EQ(level.efficiency, 50);
    EXPECT_EQ(fastForward, 1);
    // A thumbnail's jam clears its cars all the same.
    for (int i = 360; i < 600; ++i)
        level.Update(i, 1.0f);
    EXPECT_EQ(level.firstCar, -1);
    EXPECT_EQ(level.jamFrames, 0);
    simState = Editing;
}

TEST_F(JamTest, CounterDropsWhenTrafficMovesBeforeTheJam)
{
    Level& level = Deadlock(true);
    for (int i = 0; i < 100; ++i)
        level.Update(i, 1.0f);
    EXPECT_EQ(level.jamFrames, 100);
    // Takes away the newer car, so the other has a free road. The counter then falls to zero in
    // one update instead of running down.
    carPool.Release(level.firstCar, level.firstCar);
    level.Update(100, 1.0f);
    EXPECT_EQ(level.jamFrames, 0);
}

TEST_F(JamTest, DrainedLevelResetsTheCounterAndAnEmptyOneNeverJams)
{
    Level& level = Deadlock(true);
    for (int i = 0; i < 400; ++i)
        level.Update(i, 1.0f);
    // Past 360 the jam is declared and would outlast a car getting free, but it does not outlast
    // the last car.
    ASSERT_EQ(level.jamFrames, 400);
    // Release moves level.firstCar on to the next car, which is what ends this loop.
    while (level.firstCar != -1)
        carPool.Release(level.firstCar, level.firstCar);
    level.Update(400, 1.0f);
    EXPECT_EQ(level.jamFrames, 0);

    // No car is no gridlock, however long it lasts.
    simState = Measuring;
    for (int i = 401; i < 800; ++i)
        level.Update(i, 1.0f);
    EXPECT_EQ(level.jamFrames, 0);
    EXPECT_EQ(simState, Measuring);
    simState = Editing;
}

TEST_F(JamTest, LongQueueJamsWhileCarsMove)
{
    // The limit is more than 100 cars waiting at one road: 100 does not count as a jam and 101
    // does, even with the only car on the level moving freely.
    for (int queue : {100, 101}) {
        Level& level = Straight();
        Car& car = CarOn(level, 0, 1, 10);
        level.roadEnds[1].waitingCars = queue;
        level.Update(1, 1.0f);
        EXPECT_EQ(car.blocked, 0);
        EXPECT_EQ(level.jamFrames, queue > 100 ? 1 : 0) << queue;
    }
}

TEST_F(TrafficTest, FarZoomThinsTheInteractionPasses)
{
    struct Row {
        bool open;
        float scale;
        int stride;
    };
    // For closed levels these strides equal half the scale rounded down, as in 7.9 / 2 = 3.95,
    // which gives 3. An open level runs the pass on each tick at any scale listed here.
    const Row rows[] = {
        {false, 3.0f, 1}, {false, 3.5f, 1}, {false, 5.0f, 2}, {false, 7.9f, 3}, {false, 9.0f, 4}, {true, 9.0f, 1}};
    for (const Row& row : rows) {
        Level& level = Straight(row.open);
        Car& car = CarOn(level, 0, 1, 10);
        // Twelve ticks hold a whole number of rounds for strides 1, 2, 3 and 4.
        for (int tick = 100; tick < 112; ++tick) {
            // A mark the interaction pass overwrites.
            car.stopDist = 55.0f;
            car.blocked = 1;
            level.Update(tick, row.scale);
            bool ran = car.stopDist != 55.0f;
            EXPECT_EQ(ran, tick % row.stride == 0) << "scale " << row.scale << " tick " << tick;
        }
    }
}

// Everything a car carries, compared bit for bit.
struct CarState {
    int id, age, layer, pathIndex, lastNode, type, destRoad, lastReroute, ticksOnLink;
    float pos[2], dir[2], headingCos, headingSin, heading, targetHeading, speed, stopDist, decelLimit, distToNext;
    uint8_t blocked;
    std::vector<int> path;
};

std::vector<CarState> Snapshot(const Level& level)
{
    // Values are copied because the pool reuses its slots. The list order is kept, so two runs
    // must also agree on the order of their cars.
    std::vector<CarState> cars;
    for (int c = level.firstCar; c != -1; c = carPool.cars[c].next) {
        const Car& k = carPool.cars[c];
        // Filled by position, so a field added to CarState needs its value at the same place here,
        // and SameBits must compare it as well.
        cars.push_back(CarState{k.id, k.age, k.layer, k.pathIndex, k.lastNode, k.type, k.destRoad, k.lastReroute,
            k.ticksOnLink, {k.pos.x, k.pos.y}, {k.dir.x, k.dir.y}, k.headingCos, k.headingSin, k.heading,
            k.targetHeading, k.speed, k.stopDist, k.decelLimit, k.distToNext, k.blocked, k.path});
    }
    return cars;
}

bool SameBits(const CarState& a, const CarState& b)
{
    // Comparing floats with == would take 0.0 and -0.0 as equal and a NaN as different from
    // itself; the raw bits avoid both.
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    const float fa[] = {a.pos[0], a.pos[1], a.dir[0], a.dir[1], a.headingCos, a.headingSin, a.heading, a.targetHeading,
        a.speed, a.stopDist, a.decelLimit, a.distToNext};
    const float fb[] = {b.pos[0], b.pos[1], b.dir[0], b.dir[1], b.headingCos, b.headingSin, b.heading, b.targetHeading,
        b.speed, b.stopDist, b.decelLimit, b.distToNext};
    for (size_t i = 0; i < sizeof fa / sizeof fa[0]; ++i) {
        if (bits(fa[i]) != bits(fb[i]))
            return false;
    }
    return a.id == b.id && a.age == b.age && a.layer == b.layer && a.pathIndex == b.pathIndex &&
        a.lastNode == b.lastNode && a.type == b.type && a.destRoad == b.destRoad && a.lastReroute == b.lastReroute &&
        a.ticksOnLink == b.ticksOnLink && a.blocked == b.blocked && a.path == b.path;
}

TEST_F(TrafficTest, SameLevelSeedAndTicksGiveTheSameTraffic)
{
    // One complete run from tables to last tick. The random state is set after the level is laid
    // out, so both runs enter the first tick with the same value whatever building it used. Cars
    // are recorded every 100 ticks, 30 times in all, and link costs, queues, jam counter and
    // random state once at the end.
    auto run = [&](std::vector<std::vector<CarState>>& frames, std::vector<int>& costs) {
        InitGameTables();
        AreaBuilder b;
        // These roads do send cars. Each road's shares add up to 100, with 0 at its own index.
        b.Road(0, 0, 4).Shares({0, 40, 30, 30});
        b.Road(1, 15, 4).Shares({50, 0, 25, 25});
        b.Road(2, 7, 0).Shares({30, 30, 0, 40}).Style(13);
        b.Road(3, 7, 9).Shares({20, 40, 40, 0});
        Level& level = Build(b.def);
        level.isActive = 1;
        level.busyRoads = 1;
        LayHub(level);
        randomState = 40 + 32323;
        for (int tick = 1; tick <= 3000; ++tick) {
            level.Update(tick, 1.0f);
            if (tick % 100 == 0)
                frames.push_back(Snapshot(level));
        }
        for (const RoadNode& node : level.nodes) {
            for (const RoadLink& link : node.links)
                costs.push_back(link.cost);
        }
        for (const RoadEnd& road : level.roadEnds)
            costs.push_back(road.waitingCars);
        costs.push_back(level.jamFrames);
        costs.push_back((int)randomState);
    };
    std::vector<std::vector<CarState>> first, second;
    std::vector<int> firstCosts, secondCosts;
    run(first, firstCosts);
    run(second, secondCosts);
    size_t most = 0;
    ASSERT_EQ(first.size(), second.size());
    for (size_t f = 0; f < first.size(); ++f) {
        ASSERT_EQ(first[f].size(), second[f].size()) << "frame " << f;
        most = std::max(most, first[f].size());
        for (size_t c = 0; c < first[f].size(); ++c)
            EXPECT_TRUE(SameBits(first[f][c], second[f][c])) << "frame " << f << " car " << c;
    }
    EXPECT_EQ(firstCosts, secondCosts);
    // Two empty levels would match as well, so the comparison means something only if cars were
    // there.
    EXPECT_GT(most, 5u) << "the level carried traffic";
}

} // namespace
