/*
 * Checks how cars enter a level, wait in a road's queue, choose a destination and type, and cross
 * into the neighbouring cell. Tests build small road networks and then run one spawn or hand-over
 * pass, or call SpawnCar directly. Levels share the global car pool, simulation state and random
 * generator, so tests seed the generator, clear cars between rows and put the state back. Where
 * chance is involved, Replay repeats the expected draws on a copy of the generator, and equal
 * states afterwards show that the spawner drew neither more nor less.
 */
#include "LevelFixture.h"
#include "RoadBuilder.h"

#include <set>

#include "base/Utils.h"
#include "game/CarPool.h"
#include "game/CarSpawn.h"
#include "game/SimState.h"

namespace {

class CarSpawnTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // The simulation state is global, so each test starts from Editing, and those that switch
        // to Measuring switch back.
        simState = Editing;
    }

    // Two roads facing each other across the level, road 0 sending all its
    // traffic to road 1 along a straight road of `segments` links.
    Level& TwoRoads(int segments, int cell = 40, int destStyle = 0)
    {
        AreaBuilder b;
        b.Road(0, 0, 4).Shares({0, 100});
        b.Road(1, 15, 4).Shares({40, 0, 60}).Style(destStyle);
        b.Road(2, 5, 0);
        Level& level = Build(b.def, cell);
        // The chain has one node more than it has links, so its last node is first + segments. It
        // is 1024 + 64 = 1088 units long, which the distance checks rely on.
        int first = Chain(level, {-64, 352}, {1024, 352}, segments);
        Connect(level, 0, first, 1, first + segments);
        return level;
    }

    // Road 0 (left) forks to road 1 (right) and road 2 (top); both pairs connected.
    Level& Fork(const AreaBuilder& b)
    {
        Level& level = Build(b.def);
        int in = Chain(level, {-64, 352}, {200, 352}, 4);
        int east = Chain(level, {220, 352}, {1024, 352}, 8);
        int north = Chain(level, {220, 332}, {480, -64}, 8);
        // These two links are the fork itself: the last node of the incoming chain leads to the
        // first node of either branch. Without them no route would reach road 1 or road 2.
        level.AddLink(in + 4, east);
        level.AddLink(in + 4, north);
        Connect(level, 0, in, 1, east + 8);
        Connect(level, 0, in, 2, north + 8);
        return level;
    }
};

// Roads 0..6 along the top edge, road k sending everything to road k + 1.
TEST_F(CarSpawnTest, EvenAndOddRoadsTakeTurnsEvery30Ticks)
{
    AreaBuilder b;
    for (int k = 0; k < 7; ++k) {
        b.Road(k, 1 + 2 * k, 0);
        // The remainder closes the ring, with road 6 sending to road 0, so that each road has
        // somewhere to send a car.
        b.def.entries[k].share[(k + 1) % 7] = 100;
    }
    Level& level = Build(b.def);
    level.isActive = 1;
    for (int k = 0; k < 7; ++k) {
        int first = Chain(level, {60.0f + 130 * k, 100}, {60.0f + 130 * k, 500}, 4);
        Connect(level, k, first, (k + 1) % 7, first + 4);
    }

    struct Row {
        int tick;
        std::set<int> visited;
    };
    // Visits happen on multiples of 30. Even multiples serve the even roads and odd ones the odd
    // roads: tick 90 is 3 * 30, so roads 1, 3 and 5 get their turn. Ticks in between, such as 45,
    // serve none.
    const Row rows[] = {
        {0, {0, 2, 4, 6}},
        {30, {1, 3, 5}},
        {60, {0, 2, 4, 6}},
        {90, {1, 3, 5}},
        {120, {0, 2, 4, 6}},
        {15, {}},
        {45, {}},
        {121, {}},
    };
    for (const Row& row : rows) {
        level.ClearCars();
        // A queued car always enters on a visit, whatever the draw.
        for (RoadEnd& road : level.roadEnds)
            road.waitingCars = 1;
        SpawnPass(level, row.tick);
        std::set<int> visited;
        for (int k = 0; k < 7; ++k) {
            // The one queued car goes in on a visit, so an empty queue marks a visited road.
            if (level.roadEnds[k].waitingCars == 0)
                visited.insert(k);
        }
        EXPECT_EQ(visited, row.visited) << "tick " << row.tick;
        EXPECT_EQ(CarCount(level), (int)row.visited.size()) << "tick " << row.tick;
    }
}

TEST_F(CarSpawnTest, MeasurementRunsTheTrafficOnItsOwnTick)
{
    struct Row {
        bool measuring;
        int simTick, tick;
        bool visits;
    };
    // Tick 0 is a visiting tick and 15 is not. While measuring, simTick decides and the tick
    // passed to Update is ignored, so the last row brings no car although its tick is 0.
    const Row rows[] = {{false, 0, 15, false}, {true, 0, 15, true}, {true, 15, 0, false}};
    for (const Row& row : rows) {
        Level& level = TwoRoads(8);
        level.isActive = 1;
        level.roadEnds[0].waitingCars = 1; // enters on any visit
        simState = row.measuring ? Measuring : Editing;
        simTick = row.simTick;
        level.Update(row.tick, 1.0f);
        EXPECT_EQ(CarCount(level), row.visits ? 1 : 0) << row.measuring << " " << row.simTick << " " << row.tick;
        level.ClearCars();
    }
    simState = Editing;
    simTick = 0;
}

TEST_F(CarSpawnTest, OneRoadNeverSpawnsNorDraws)
{
    AreaBuilder b;
    b.Road(0, 0, 4).Shares({0, 100});
    Level& level = Build(b.def);
    level.isActive = 1;
    int first = Chain(level, {-64, 352}, {1024, 352}, 8);
    Connect(level, 0, first, 0, first + 8);
    level.roadEnds[0].waitingCars = 5;
    randomState = 1234;
    // 301 ticks contain eleven multiples of 30, so the road would have had several turns. The
    // unchanged generator shows that the spawner gives up before its first draw.
    for (int tick = 0; tick <= 300; ++tick)
        level.Update(tick, 1.0f);
    EXPECT_EQ(level.firstCar, -1);
    EXPECT_EQ(level.roadEnds[0].waitingCars, 5);
    EXPECT_EQ(randomState, 1234u);
}

TEST_F(CarSpawnTest, RouteLengthsAndStartNodes)
{
    struct Row {
        bool fromNeighbour;
        int routeNodes; // nodes after the start node
        bool spawns;
        int startIndex; // route index of the node the car stands on
    };
    // A route needs at least 3 nodes after the start node, or 7 for a car from a neighbour. Such a
    // car starts at route index 4, further along the road, since it has already driven in from the
    // other cell.
    const Row rows[] = {
        {false, 2, false, 0},
        {false, 3, true, 0},
        {true, 6, false, 0},
        {true, 7, true, 4},
    };
    for (const Row& row : rows) {
        Level& level = TwoRoads(row.routeNodes);
        int start = level.roadEnds[0].inNode;
        Car* car = level.SpawnCar(0, 1, row.fromNeighbour);
        ASSERT_EQ(car != nullptr, row.spawns) << row.routeNodes;
        if (!car)
            continue;
        // The route leaves out the start node, so its index 0 is node start + 1. A car standing on
        // index 4 is on node start + 5 and heads for index 5, which is what pathIndex holds.
        int standOn = start + 1 + row.startIndex;
        EXPECT_EQ(car->pathIndex, row.startIndex + 1);
        EXPECT_EQ((int)car->path.size(), row.routeNodes);
        EXPECT_FLOAT_EQ(car->pos.x, level.nodes[standOn].x);
        EXPECT_FLOAT_EQ(car->pos.y, level.nodes[standOn].y);
        EXPECT_FLOAT_EQ(car->dir.x, 1.0f);
        EXPECT_FLOAT_EQ(car->heading, 0.0f);
        // The nodes are evenly spaced, so the next one is a single link away: 1088 / 7 = 155.4 in
        // the last row.
        EXPECT_FLOAT_EQ(car->distToNext, 1088.0f / row.routeNodes);
        EXPECT_EQ(car->speed, 1.0f);
        EXPECT_EQ(car->lastNode, -1);
        EXPECT_EQ(level.firstCar, car->id);
        level.ClearCars();
    }
}

TEST_F(CarSpawnTest, ReservedEntryNodesRefuseASpawn)
{
    for (int held = 0; held < 3; ++held) {
        Level& level = TwoRoads(6);
        int start = level.roadEnds[0].inNode;
        // path[i] is node start + 1 + i; path[1] and path[2] must be free.
        level.nodes[start + 1 + held].reservedBy = 7;
        // A reservation on the node where the car would appear does not matter. One on either of
        // the two nodes ahead refuses the spawn, and SpawnCar then returns null.
        bool refused = held >= 1;
        EXPECT_EQ(level.SpawnCar(0, 1, false) == nullptr, refused) << held;
        level.ClearCars();
    }
}

TEST_F(CarSpawnTest, FullPoolQueuesArrivalsOnTheOpenLevelOnly)
{
    Level& open = TwoRoads(8);
    open.isActive = 1;
    Level& thumb = TwoRoads(8, 41);
    thumb.roadEnds[0].waitingCars = 2; // left from when it was open
    // Empties the pool, which the two levels share, so that no later spawn can succeed.
    while (carPool.Take() != -1) {
    }
    // Two roads with all traffic between them: every visit is an arrival.
    for (int tick : {0, 60, 120}) {
        SpawnPass(open, tick);
        SpawnPass(thumb, tick);
    }
    EXPECT_EQ(open.firstCar, -1);
    // Three arrivals found no car and were queued. A thumbnail keeps no queue: the 2 cars left
    // over are dropped, and its own failed arrivals are not added.
    EXPECT_EQ(open.roadEnds[0].waitingCars, 3);
    EXPECT_EQ(thumb.roadEnds[0].waitingCars, 0);
}

TEST_F(CarSpawnTest, QueuedCarEntersOnceRoomIsFree)
{
    Level& level = TwoRoads(8);
    level.isActive = 1;
    level.roadEnds[0].waitingCars = 2;
    // One visit lets in one car at most, so the second keeps waiting.
    SpawnPass(level, 0);
    EXPECT_EQ(CarCount(level), 1);
    EXPECT_EQ(level.roadEnds[0].waitingCars, 1);
    EXPECT_EQ(level.spawnRateIndex, 5);
}

TEST_F(CarSpawnTest, UnconnectedDestinationChangesNothing)
{
    Level& level = TwoRoads(8);
    level.isActive = 1;
    // The road still has traffic for road 1 but no way to get there. The visit neither brings in a
    // car nor touches the queue.
    level.roadEnds[0].connected[1] = 0;
    level.roadEnds[0].waitingCars = 2;
    SpawnPass(level, 0);
    EXPECT_EQ(level.firstCar, -1);
    EXPECT_EQ(level.roadEnds[0].waitingCars, 2);
}

// Replays the spawner's draws on a copy of the generator.
struct Replay {
    uint32_t state;
    uint32_t Draw(uint32_t n)
    {
        // Random works on the global generator, so this lends it the copy's state for one draw and
        // then puts the real one back. The code under test notices nothing.
        uint32_t saved = randomState;
        randomState = state;
        uint32_t v = Random(n);
        state = randomState;
        randomState = saved;
        return v;
    }
};

TEST_F(CarSpawnTest, CarTypeFollowsTheDestination)
{
    // Road 1's shares: 40 toward road 0, 60 toward road 2.
    enum Expect { DestIndex, SevenWay, ByShares };
    struct Row {
        const char* what;
        int style;
        bool open;
        Expect expect;
    };
    // On the open level a plain destination gives the car its index as type, without a draw. The
    // two special styles draw instead, from seven types or by the destination's own shares. A
    // thumbnail draws from seven whatever the style.
    const Row rows[] = {
        {"open, plain destination", 5, true, DestIndex},
        {"open, style 32", 32, true, SevenWay},
        {"open, style 13", 13, true, ByShares},
        {"thumbnail, style 13", 13, false, SevenWay},
        {"thumbnail, plain destination", 0, false, SevenWay},
    };
    for (const Row& row : rows) {
        for (uint32_t seed = 0; seed < 12; ++seed) {
            Level& level = TwoRoads(8, 40, row.style);
            level.isActive = row.open;
            randomState = seed;
            Replay replay{seed};
            Car* car = level.SpawnCar(0, 1, false);
            ASSERT_NE(car, nullptr);
            int expected = 1;
            if (row.expect == SevenWay)
                expected = (int)replay.Draw(7);
            // A draw below 40 falls in road 1's share for road 0, and 40 to 99 in its share for
            // road 2. Road 1 itself has a share of 0 and is never the result.
            if (row.expect == ByShares)
                expected = replay.Draw(100) < 40 ? 0 : 2;
            EXPECT_EQ(car->type, expected) << row.what << " seed " << seed;
            EXPECT_EQ(randomState, replay.state) << row.what << ": draws";
            EXPECT_EQ(car->destRoad, 1);
            level.ClearCars();
        }
    }
}

TEST_F(CarSpawnTest, FailedQueuedArrivalLeavesTheQueue)
{
    // The quiet half of rush hour: p = 100 * 10 / 2 = 500 per 10,000.
    Level& level = TwoRoads(8);
    level.isActive = 1;
    level.rushHour = 1;
    // With the pool empty a queued car cannot enter, so only the queue's length can change.
    while (carPool.Take() != -1) {
    }
    int misses = 0;
    for (uint32_t seed = 0; seed < 20; ++seed) {
        level.roadEnds[0].waitingCars = 2;
        randomState = seed;
        Replay replay{seed};
        bool arrival = replay.Draw(10000) < 500;
        SpawnPass(level, 960);
        // A new arrival joins the queue and makes it 3. On a miss the two waiting cars stay,
        // although the attempt to let one in has failed.
        EXPECT_EQ(level.roadEnds[0].waitingCars, arrival ? 3 : 2) << "seed " << seed;
        misses += !arrival;
    }
    // Guards against a run of seeds that contains only arrivals, in which the miss would go
    // untested.
    EXPECT_GT(misses, 0);
}

TEST_F(CarSpawnTest, SpawnerCallsTheMapsSoundAndCarCamHooks)
{
    struct Row {
        const char* what;
        bool open, measuring, fromNeighbour;
        bool sound, carCam;
    };
    // A car spawned on a thumbnail is both heard and offered to the camera. On the open level it
    // is heard only while measuring and never offered, and a car from a neighbour triggers
    // neither, as it is not new to the map.
    const Row rows[] = {
        {"thumbnail", false, false, false, true, true},
        {"open level", true, false, false, false, false},
        {"open level, measuring", true, true, false, true, false},
        {"thumbnail, from a neighbour", false, false, true, false, false},
    };
    // Far out, where the map counts the spawn sounds it plays.
    map.zoom = map.targetZoom = 9.0f;
    for (const Row& row : rows) {
        Level& level = TwoRoads(8);
        level.isActive = row.open;
        simState = row.measuring ? Measuring : Editing;
        for (int& count : map.spawnSoundCount)
            count = 0;
        // The camera is armed, free and not cooling down in each row, so only the spawner's
        // decision to call the hook makes a difference.
        map.carCam = 1;
        map.followCell = map.followCar = -1;
        map.followCooldown = 0;
        Car* car = level.SpawnCar(0, 1, row.fromNeighbour);
        ASSERT_NE(car, nullptr) << row.what;
        int sounds = 0;
        // The counts are summed over the types because a thumbnail draws the type at random.
        for (int count : map.spawnSoundCount)
            sounds += count;
        EXPECT_EQ(sounds, row.sound ? 1 : 0) << row.what;
        EXPECT_EQ(map.followCar, row.carCam ? car->id : -1) << row.what;
        EXPECT_EQ(map.followCell, row.carCam ? level.index : -1) << row.what;
        level.ClearCars();
    }
    simState = Editing;
}

TEST_F(CarSpawnTest, IntroLevelCarsComeInEveryColour)
{
    std::set<int> types;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        Level& level = TwoRoads(8, 31);
        level.isActive = 1;
        randomState = seed;
        Replay replay{seed};
        SpawnPass(level, 0);
        ASSERT_EQ(CarCount(level), 1);
        // The order matters: chance, then destination, then type. The type is drawn even though
        // the level is open and the destination plain, which sets this cell apart from cell 40.
        replay.Draw(10000); // the chance
        replay.Draw(100); // the destination
        int expected = (int)replay.Draw(7);
        EXPECT_EQ(carPool.cars[level.firstCar].type, expected);
        EXPECT_EQ(randomState, replay.state);
        types.insert(expected);
        level.ClearCars();
    }
    EXPECT_GT(types.size(), 1u);
}

TEST_F(CarSpawnTest, ChanceWithBusyRoadsAndRushHour)
{
    // Road 0 sends 60 to roads 1 and 2; three roads, so p = 60 * T * 2 / 2.
    struct Row {
        const char* what;
        bool open, busy, rush;
        int tick;
        int p; // per 10,000
    };
    // All ticks are even multiples of 30, such as 2760 = 92 * 30, so road 0 is visited in each
    // row. The thumbnail has both flags set and still gets 60 * 45 = 2700, so neither flag affects
    // it.
    const Row rows[] = {
        {"open", true, false, false, 0, 6000},
        {"busy roads", true, true, false, 0, 8000},
        {"rush hour, busy half", true, false, true, 900, 8000},
        {"busy roads in the busy half", true, true, true, 0, 9000},
        {"rush hour, quiet half", true, false, true, 960, 500},
        {"quiet half of busy roads", true, true, true, 2760, 500},
        {"thumbnail", false, true, true, 0, 2700},
    };
    for (const Row& row : rows) {
        AreaBuilder b;
        b.Road(0, 0, 4).Shares({0, 30, 30});
        b.Road(1, 15, 4);
        b.Road(2, 7, 0);
        Level& level = Fork(b);
        level.isActive = row.open;
        level.busyRoads = row.busy;
        level.rushHour = row.rush;
        int arrivals = 0;
        for (uint32_t seed = 0; seed < 60; ++seed) {
            level.ClearCars();
            randomState = seed;
            Replay replay{seed};
            bool expected = (int)replay.Draw(10000) < row.p;
            SpawnPass(level, row.tick);
            EXPECT_EQ(CarCount(level), expected ? 1 : 0) << row.what << " seed " << seed;
            // A miss draws nothing more; an arrival its destination, and on a
            // thumbnail the car's type.
            if (expected) {
                // The destination is drawn from the sum of the shares, 30 + 30, and not from 100.
                replay.Draw(60);
                if (!row.open)
                    replay.Draw(7);
            }
            EXPECT_EQ(randomState, replay.state) << row.what << " seed " << seed << ": draws";
            arrivals += expected;
        }
        EXPECT_GT(arrivals, 0) << row.what;
    }
}

TEST_F(CarSpawnTest, ThumbnailSkipsRoadsFedByABuiltNeighbour)
{
    TestWorld world(
        [](int cell, AreaDef& def) {
            if (cell != 40)
                return;
            AreaBuilder b;
            // The last argument ties this road to road 1 of the neighbouring cell, which the check
            // on neighbourCell below finds to be 39.
            b.Road(0, 0, 4, 1).Shares({0, 100});
            b.Road(1, 15, 4);
            def = b.def;
        },
        nullptr);
    Level& level = world[40];
    int first = Chain(level, {-64, 352}, {1024, 352}, 8);
    Connect(level, 0, first, 1, first + 8);
    ASSERT_EQ(level.roadEnds[0].neighbourCell, 39);

    // Any concrete used makes the neighbour count as built. Its own cars will then arrive over the
    // border, so spawning more here would double the traffic.
    world[39].concreteUsed = 10;
    SpawnPass(level, 0);
    EXPECT_EQ(level.firstCar, -1) << "the built neighbour hands its cars over";

    world[39].concreteUsed = 0;
    int spawned = 0;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        randomState = seed;
        level.ClearCars();
        SpawnPass(level, 0);
        spawned += CarCount(level);
    }
    // A thumbnail's chance here is 100 * 45 * 2 / 1 per 10,000.
    EXPECT_GT(spawned, 165);
    EXPECT_LT(spawned, 195);
    EXPECT_EQ(level.spawnRateIndex, 2);
}

TEST_F(CarSpawnTest, ClearCarsReturnsEveryCarAndResetsTheCounters)
{
    Level& level = TwoRoads(8);
    // Five spawns in a row succeed on the same spot, so spawning does not itself reserve the nodes
    // ahead.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(level.SpawnCar(0, 1, false), nullptr);
    level.roadEnds[0].waitingCars = 4;
    level.jamFrames = 400;
    level.ClearCars();
    EXPECT_EQ(level.firstCar, -1);
    EXPECT_EQ(level.roadEnds[0].waitingCars, 0);
    EXPECT_EQ(level.jamFrames, 0);
    int free = 0;
    // Walks the free list to its end. Reaching the full pool size shows that each car came back; a
    // lost one would make the count too small.
    for (int c = carPool.freeCarHead; c != -1; c = carPool.cars[c].nextFree)
        ++free;
    EXPECT_EQ(free, kCarPoolSize);
}

TEST_F(CarSpawnTest, CarListRunsNewestFirstAndJoinsOnRemoval)
{
    Level& level = TwoRoads(8);
    int ids[3];
    for (int& id : ids)
        id = level.SpawnCar(0, 1, false)->id;
    EXPECT_EQ(level.firstCar, ids[2]);
    EXPECT_EQ(carPool.cars[ids[2]].next, ids[1]);
    EXPECT_EQ(carPool.cars[ids[1]].next, ids[0]);
    // The middle car is removed, so the links on both sides must be joined while the head stays.
    // The freed slot gets the id -1 and goes to the front of the free list.
    carPool.Release(level.firstCar, ids[1]);
    EXPECT_EQ(carPool.cars[ids[2]].next, ids[0]);
    EXPECT_EQ(carPool.cars[ids[0]].prev, ids[2]);
    EXPECT_EQ(carPool.cars[ids[1]].id, -1);
    EXPECT_EQ(carPool.freeCarHead, ids[1]);
}

TEST_F(CarSpawnTest, ArrivingCarTakesItsDestinationFromTheSharesOrTheConnectedRoads)
{
    // Road 0 of a thumbnail receives a car; roads 1 and 2 are present, road 3 is not.
    enum Dest { Road1, Road2, EitherByDraw };
    struct Row {
        const char* what;
        int shareTo1, shareTo3;
        bool connected1;
        Dest dest;
        int candidateCount; // 0: the shares decide, no second draw
    };
    // The shares are tried first. If they pick a road that is absent or not connected, a second
    // draw chooses among the connected ones, and it is made even when there is just one candidate.
    const Row rows[] = {
        {"shares pick a connected road", 100, 0, true, Road1, 0},
        {"shares pick an unconnected road", 100, 0, false, Road2, 1},
        {"shares lead to no present road", 0, 100, true, EitherByDraw, 2},
        // Only a damaged save flags a connection on a road that sends nothing.
        {"a road that sends nothing", 0, 0, true, EitherByDraw, 2},
    };
    for (const Row& row : rows) {
        for (uint32_t seed = 0; seed < 8; ++seed) {
            AreaBuilder b;
            b.Road(0, 0, 4).Shares({0, row.shareTo1, 0, row.shareTo3});
            b.Road(1, 15, 4);
            b.Road(2, 7, 0);
            Level& level = Fork(b);
            // Overwrites the connection made by Fork. The one to road 2 stays, so there is always
            // somewhere to go.
            level.roadEnds[0].connected[1] = row.connected1;
            Car source;
            source.id = 9;
            randomState = seed;
            Replay replay{seed};
            ASSERT_TRUE(level.SpawnCarFromNeighbour(0, 39, source));
            ASSERT_EQ(CarCount(level), 1) << row.what;
            // With no shares at all there is nothing to weigh, so the first draw is skipped.
            if (row.shareTo1 + row.shareTo3 > 0)
                replay.Draw(100);
            int expected = row.dest == Road1 ? 1 : 2;
            if (row.candidateCount > 0) {
                uint32_t pick = replay.Draw((uint32_t)row.candidateCount);
                // The candidates are roads 1 and 2 in that order, so a pick of 0 means road 1.
                if (row.dest == EitherByDraw)
                    expected = 1 + (int)pick;
            }
            replay.Draw(7); // the thumbnail's type, replaced by the source's
            EXPECT_EQ(carPool.cars[level.firstCar].destRoad, expected) << row.what << " seed " << seed;
            EXPECT_EQ(randomState, replay.state) << row.what << " seed " << seed << ": draws";
            level.ClearCars();
        }
    }
}

// Cell 40 hands its cars for road 1 over to road 0 of cell 41.
class HandOverTest : public CarSpawnTest {
protected:
    void SetUp() override
    {
        CarSpawnTest::SetUp();
        world = std::make_unique<TestWorld>(
            [](int cell, AreaDef& def) {
                AreaBuilder b;
                if (cell == 40) {
                    b.Road(0, 0, 4).Shares({0, 100});
                    // The last argument names road 0 of cell 41 as the other side of this border,
                    // and road 0 of cell 41 points back to road 1 in the same way. The hand-over
                    // needs this pair to know where a car comes out.
                    b.Road(1, 15, 4, 0);
                } else if (cell == 41) {
                    b.Road(0, 0, 4, 1).Shares({0, 100});
                    b.Road(1, 15, 4);
                } else {
                    return;
                }
                def = b.def;
            },
            [](Level& level) {
                if (level.index != 40 && level.index != 41)
                    return;
                int first = Chain(level, {-64, 352}, {1024, 352}, 10);
                Connect(level, 0, first, 1, first + 10);
            });
        // Both pointers refer into world and are valid only as long as it lives.
        from = &(*world)[40];
        to = &(*world)[41];
    }

    // A car of cell 40 three nodes from the end of its route.
    Car& CarAtBorder()
    {
        Car* car = from->SpawnCar(0, 1, false);
        EXPECT_NE(car, nullptr);
        // The route has 10 nodes, so the car heads for index 7. That is just near enough to be
        // handed over; index 6 is not.
        PlaceOnRoute(*from, *car, (int)car->path.size() - 3, 20.0f);
        return *car;
    }

    std::unique_ptr<TestWorld> world;
    Level* from = nullptr;
    Level* to = nullptr;
};

TEST_F(HandOverTest, CarKeepsTypeSpeedAndHeadingAndTheCameraFollows)
{
    Car& car = CarAtBorder();
    // These values differ from those of a fresh car, which has speed 1, heading 0 and direction
    // (1, 0). If they were not carried over, the checks below would see the defaults.
    car.type = 5;
    car.speed = 1.75f;
    car.heading = 0.25f;
    car.dir = Vec2{0.96f, 0.28f};
    world->map.carCam = 2;
    world->map.followCell = 40;
    world->map.followCar = car.id;

    HandOverPass(*from);

    EXPECT_EQ(from->firstCar, -1);
    ASSERT_EQ(CarCount(*to), 1);
    const Car& moved = carPool.cars[to->firstCar];
    EXPECT_EQ(moved.type, 5);
    EXPECT_EQ(moved.speed, 1.75f);
    EXPECT_EQ(moved.heading, 0.25f);
    EXPECT_EQ(moved.dir.x, 0.96f);
    EXPECT_EQ(moved.dir.y, 0.28f);
    // Its own geometry otherwise: the road in cell 41 runs along x.
    EXPECT_EQ(moved.headingCos, 1.0f);
    EXPECT_EQ(moved.targetHeading, 0.0f);
    // The car stands on route index 4 like any arrival from a neighbour and heads for index 5.
    EXPECT_EQ(moved.pathIndex, 5);
    EXPECT_EQ(world->map.followCell, 41);
    // The car has a new id in the new cell, so the camera must change both fields or it would
    // follow a freed slot.
    EXPECT_EQ(world->map.followCar, moved.id);
}

TEST_F(HandOverTest, OneCarPerUpdate)
{
    CarAtBorder();
    // Both cars are near enough to cross, so the one left behind shows the limit and not a
    // refusal.
    CarAtBorder().pos.y += 100; // apart, so no pass sees them as one
    HandOverPass(*from);
    EXPECT_EQ(CarCount(*from), 1);
    EXPECT_EQ(CarCount(*to), 1);
}

TEST_F(HandOverTest, RefusedCarStopsAtTheBorderAndIsOfferedAgain)
{
    Car& car = CarAtBorder();
    // This is the node right ahead of an arriving car: start + 1 + 5. Reserving it makes the other
    // cell turn the car away.
    int entry = to->roadEnds[0].inNode + 6; // path[5] of the arriving route
    to->nodes[entry].reservedBy = 3;
    HandOverPass(*from);
    EXPECT_EQ(CarCount(*from), 1);
    EXPECT_EQ(to->firstCar, -1);
    EXPECT_EQ(car.blocked, 1);
    EXPECT_EQ(car.speed, 0.0f);
    EXPECT_EQ(car.stopDist, 0.0f);

    HandOverPass(*from);
    EXPECT_EQ(CarCount(*from), 1) << "a blocked car is not offered";

    to->nodes[entry].reservedBy = -1;
    // The hand-over pass does not unblock a car itself, so the test clears the flag, after which
    // the car is offered again and crosses.
    car.blocked = 0;
    HandOverPass(*from);
    EXPECT_EQ(from->firstCar, -1);
    EXPECT_EQ(CarCount(*to), 1);
}

TEST_F(HandOverTest, CellWithoutConnectionsDropsTheCar)
{
    CarAtBorder();
    to->roadEnds[0].connected[1] = 0;
    // Read after the car was created, so that only draws made by the hand-over would show.
    uint32_t before = randomState;
    HandOverPass(*from);
    EXPECT_EQ(from->firstCar, -1);
    EXPECT_EQ(to->firstCar, -1);
    EXPECT_EQ(randomState, before) << "dropped before any draw";
}

TEST_F(HandOverTest, CarFarFromTheBorderStays)
{
    Car* car = from->SpawnCar(0, 1, false);
    ASSERT_NE(car, nullptr);
    // One node further back than CarAtBorder, at index 6 of 10, which fixes the distance at which
    // the hand-over begins.
    PlaceOnRoute(*from, *car, (int)car->path.size() - 4, 20.0f);
    HandOverPass(*from);
    EXPECT_EQ(CarCount(*from), 1);
    EXPECT_EQ(to->firstCar, -1);
}

} // namespace
