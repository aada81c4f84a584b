/*
 * Checks the timed measurement that scores a finished network. Starting it clears queues, sums and
 * route costs and sets the random generator to a fixed value; each step then gathers speeds and
 * counts until the last tick turns them into an efficiency and the state changes to Results. The
 * tests share process-wide variables such as simState, simTick, speedSum and samples, so they set
 * these after the network has been built and entered. Long runs go through Tick and Measure, while
 * the scoring tests jump straight to the last tick with sums set by hand.
 */
#include "LevelFixture.h"
#include "RoadBuilder.h"
#include "ToolStateGuard.h"

#include <climits>

#include "game/CarPool.h"

namespace {

// Eight links join nine nodes, so a 128-unit edge lane has a node every 16 units.
const int kLaneLinks = 8;

class MeasurementTest : public LevelFixture {
protected:
    void TearDown() override
    {
        // A test may build several levels, one per case, so the cars of all of them are cleared
        // and not just those of the latest.
        for (auto& level : levels)
            level->ClearCars();
        LevelFixture::TearDown();
    }

    // A left and a right edge road, each lane stub joined straight across to
    // the other road's: two one-way roads that never meet. Demand 131, so a
    // complexity of 13.
    Level& Network()
    {
        Level& level = Build(AreaBuilder().Road(0, 0, 4).Shares({0, 73}).Road(1, 15, 4).Shares({58, 0}).def);
        int inLast[2], outFirst[2];
        for (int k = 0; k < 2; ++k) {
            RoadEnd& road = level.roadEnds[k];
            // Chain returns the index of its first node, and the rest follow in sequence, so the
            // last one is found by adding the number of links.
            road.inNode = Chain(level, road.laneStart[0], road.laneEnd[0], kLaneLinks);
            inLast[k] = road.inNode + kLaneLinks;
            outFirst[k] = Chain(level, road.laneStart[1], road.laneEnd[1], kLaneLinks);
            road.outNode = outFirst[k] + kLaneLinks;
        }
        for (int k = 0; k < 2; ++k) {
            const RoadNode& a = level.nodes[inLast[k]];
            const RoadNode& b = level.nodes[outFirst[1 - k]];
            const int first = Chain(level, {a.x, a.y}, {b.x, b.y}, 40);
            // The chain's two end nodes lie on the same spots as the stub ends. The joins
            // therefore go to its second and second-to-last nodes, which avoids links of length
            // zero.
            Join(level, inLast[k], first + 1);
            Join(level, first + 39, outFirst[1 - k]);
            level.roadEnds[k].connected[1 - k] = 1;
        }
        level.networkComplete = 1;
        level.concreteUsed = 150;
        level.Enter(false);
        return level;
    }

    // One update of the open level; the step runs here unless the level's own update ran it.
    static void Tick(Level& level)
    {
        // A step changes simTick in every state: it adds one, or returns to 0 from the last tick.
        // An unchanged value therefore means that Update did not run the step, and comparing the
        // two keeps a tick from being counted twice or not at all.
        const int before = simTick;
        level.Update(simTick, 1.0f);
        if (simTick == before)
            level.MeasurementStep();
    }

    // The stopwatch pressed, then updates until the measurement ends; the updates it took.
    static int Measure(Level& level)
    {
        level.StartMeasurement();
        level.MeasurementStep(); // the rest of the update the stopwatch was pressed in
        int updates = 1;
        // The limit ends the loop if a measurement never finishes. The caller then sees a count
        // other than kMeasurementTicks and the test does not hang.
        while (simState == Measuring && updates < 2 * kMeasurementTicks) {
            Tick(level);
            ++updates;
        }
        return updates;
    }

    ToolStateGuard guard;
};

TEST_F(MeasurementTest, CompletesAfterExactly10800UpdatesAndThenCountsTheResults)
{
    Level& level = Network();
    // Everything from here to the start call is put in a state that a new measurement must not
    // inherit.
    strokeActive = dragging = true;
    simTick = 321;
    speedSum = 9.0f;
    samples = 4;
    level.spawnRateIndex = 0;
    level.roadEnds[1].waitingCars = 6;
    level.roadEnds[5].waitingCars = 2; // no road there: cleared all the same
    for (RoadNode& node : level.nodes)
        for (RoadLink& link : node.links)
            link.cost += 50;
    // A claim of a car now gone stays until the next interaction pass clears it.
    level.nodes[3].reservedBy = 9;
    level.StartMeasurement();
    EXPECT_EQ(simState, Measuring);
    EXPECT_EQ(fastForward, 1);
    EXPECT_FALSE(strokeActive || dragging);
    // The generator starts from a fixed value whatever it held before, which is what makes
    // repeated measurements comparable.
    EXPECT_EQ(randomState, 40u + 32323u);
    EXPECT_EQ(simTick, 0);
    EXPECT_EQ(speedSum, 0.0f);
    EXPECT_EQ(samples, 0);
    EXPECT_EQ(level.spawnRateIndex, 5);
    for (const RoadEnd& road : level.roadEnds)
        EXPECT_EQ(road.waitingCars, 0);
    // Costs return to two thirds of the length, cut to a whole number. A 16-unit link goes back to
    // 10, from the 60 it had after the extra 50.
    for (const RoadNode& node : level.nodes)
        for (const RoadLink& link : node.links)
            EXPECT_EQ(link.cost, (int)(link.length * 0.6666667f));
    EXPECT_EQ(level.nodes[3].reservedBy, 9);
    level.MeasurementStep();
    EXPECT_EQ(simTick, 1);
    // One step has already run, so counting from 2 stops at tick 10799, one short of the end.
    for (int i = 2; i < kMeasurementTicks; ++i)
        Tick(level);
    EXPECT_EQ(simState, Measuring);
    EXPECT_EQ(simTick, kMeasurementTicks - 1);
    EXPECT_GT(samples, 0);
    EXPECT_GT(speedSum, 0.0f);

    Tick(level);
    EXPECT_EQ(simState, Results);
    EXPECT_EQ(simTick, 0);
    EXPECT_TRUE(altMenuOpen);
    EXPECT_EQ(fastForward, 0);
    EXPECT_GT(level.efficiency, 0);
    // In the Results state simTick goes on counting, from 0 to 2 here, but the speed sum has to
    // stay as it was.
    const float sum = speedSum;
    Tick(level);
    Tick(level);
    EXPECT_EQ(simTick, 2);
    EXPECT_EQ(simState, Results);
    EXPECT_EQ(speedSum, sum); // nothing more is gathered
}

TEST_F(MeasurementTest, EveryMeasuredUpdateCountsCarsAndTheQueuesOfPresentRoads)
{
    // Each car adds half its speed to the sum and one to the count; a queued car adds only to the
    // count. With 1.5 and 0.25 the sum grows by 0.75 + 0.125, values a float holds exactly, so
    // they can be compared without a tolerance.
    struct Case {
        const char* name;
        int32_t state;
        float sum;
        int count;
    } cases[] = {
        // Two cars at 1.5 and 0.25, 6 queued at road 1; road 5's queue is no road's.
        {"measuring", Measuring, 1.0f + 0.75f + 0.125f, 3 + 2 + 6},
        {"editing", Editing, 1.0f, 3},
        {"results", Results, 1.0f, 3},
    };
    for (const Case& c : cases) {
        Level& level = Network();
        Car* a = level.SpawnCar(0, 1, false);
        Car* b = level.SpawnCar(1, 0, false);
        ASSERT_TRUE(a && b) << c.name;
        a->speed = 1.5f;
        b->speed = 0.25f;
        level.roadEnds[1].waitingCars = 6;
        level.roadEnds[5].waitingCars = 2;
        simState = c.state;
        simTick = 10;
        speedSum = 1.0f;
        samples = 3;
        // The step is called directly, without Update, so that the cars keep the speeds set above.
        level.MeasurementStep();
        EXPECT_EQ(simTick, 11) << c.name; // in every state
        EXPECT_EQ(speedSum, c.sum) << c.name;
        EXPECT_EQ(samples, c.count) << c.name;
        EXPECT_EQ(simState, c.state) << c.name;
        level.ClearCars();
    }
}

TEST_F(MeasurementTest, StartsOnlyOnACompleteNetworkNotAlreadyMeasured)
{
    struct Case {
        const char* name;
        uint8_t complete;
        int32_t state;
    } cases[] = {
        {"incomplete network", 0, Editing},
        {"already measuring", 1, Measuring},
    };
    for (const Case& c : cases) {
        Level& level = Network();
        level.networkComplete = c.complete;
        simState = c.state;
        simTick = 500;
        speedSum = 3.0f;
        // Read just before the call, because a refused start must leave the generator alone along
        // with the clock, the sum and the fast-forward flag.
        const uint32_t seed = randomState;
        level.StartMeasurement();
        EXPECT_EQ(simState, c.state) << c.name;
        EXPECT_EQ(simTick, 500) << c.name;
        EXPECT_EQ(speedSum, 3.0f) << c.name;
        EXPECT_EQ(fastForward, 0) << c.name;
        EXPECT_EQ(randomState, seed) << c.name;
    }
}

TEST_F(MeasurementTest, SameNetworkScoresTheSameWhateverCameBefore)
{
    Level& level = Network();
    EXPECT_EQ(Measure(level), kMeasurementTicks);
    const int first = level.efficiency;
    ASSERT_GT(first, 0);

    // Traffic left on the roads, queues, worn route weights and the generator elsewhere.
    simState = Editing;
    // Lets ordinary traffic build up after the first score. The check on firstCar makes sure that
    // cars really are on the road, as the comparison would prove less without them.
    for (int i = 0; i < 700; ++i)
        Tick(level);
    ASSERT_NE(level.firstCar, -1);
    level.roadEnds[1].waitingCars = 7;
    for (RoadNode& node : level.nodes)
        for (RoadLink& link : node.links)
            link.cost += 50;
    randomState = 987654321u;
    speedSum = 1.0e6f;
    samples = 3;
    EXPECT_EQ(Measure(level), kMeasurementTicks);
    EXPECT_EQ(level.efficiency, first);
}

TEST_F(MeasurementTest, JamAbortsWithoutAScore)
{
    Level& level = Network();
    level.efficiency = 50;
    level.StartMeasurement();
    level.MeasurementStep();
    // A queue past any road's capacity is gridlock from the first car on.
    level.roadEnds[0].waitingCars = 1000;
    int updates = 1;
    while (simState == Measuring && updates < kMeasurementTicks) {
        Tick(level);
        ++updates;
    }
    // The jam has to end the run long before its 10800 ticks are over, and the earlier score of 50
    // gives way to -1.
    EXPECT_LT(updates, 400);
    EXPECT_EQ(simState, Editing);
    EXPECT_EQ(level.efficiency, -1);
    EXPECT_EQ(fastForward, 0);
}

// The last measured update on sums set by hand: no cars, nothing queued.
class ScoreTest : public MeasurementTest {
protected:
    // Puts the level one tick before the end, so a single step completes the measurement. With no
    // cars and no queues that step adds nothing, and the score comes from the given sum and count
    // alone. The 77 in goalFrames is a marker that shows whether the step changed it.
    Level& Complete(float sum, int count, int concrete, int target = 0, uint8_t reached = 0)
    {
        Level& level = Network();
        level.concreteUsed = concrete;
        level.targetEfficiency = target;
        level.goalReached = reached;
        level.goalFrames = 77;
        simState = Measuring;
        simTick = kMeasurementTicks - 1;
        speedSum = sum;
        samples = count;
        level.MeasurementStep();
        EXPECT_EQ(simState, Results);
        return level;
    }
};

TEST_F(ScoreTest, EfficiencyInSinglePrecisionLeftToRight)
{
    // The divisor is the concrete used plus 50. The plain case gives 13 x 143000 x 1000 x 0.1 /
    // 2000 = 92950, then / 200 x 0.5 = 232.375, cut to 232. A count of zero or a negative sum
    // scores 0, and a result too large for an int is held at INT_MAX.
    struct Case {
        const char* name;
        float sum;
        int count;
        int concrete;
        int efficiency;
    } cases[] = {
        // 13 x 143000 x 3333 x 0.1 / 1313 / 150 x 0.5 is 1573 exactly; single
        // precision in this order falls just short.
        {"rounding in the order of the formula", 3333.0f, 1313, 100, 1572},
        {"a plain case", 1000.0f, 2000, 150, 232},
        {"no samples", 0.0f, 0, 100, 0},
        {"speed without samples", 10.0f, 0, 100, 0},
        {"negative speeds", -500.0f, 100, 100, 0},
        {"beyond the int range", 3.0e30f, 1, 100, INT_MAX},
    };
    for (const Case& c : cases) {
        Level& level = Complete(c.sum, c.count, c.concrete);
        EXPECT_EQ(level.efficiency, c.efficiency) << c.name;
        level.efficiency = -1;
    }
}

TEST_F(ScoreTest, GoalIsReachedOnlyAgainstATargetAndStaysReached)
{
    // Every case scores 1572, so the targets lie at, just above and well to either side of it. A
    // target of 0 means there is none, although 1572 would exceed it. goalFrames goes to 0 only
    // when the goal is reached for the first time; a goal reached earlier keeps both its flag and
    // the 77, even if the new score misses the target.
    struct Case {
        const char* name;
        int target;
        uint8_t before;
        uint8_t after;
        int frames;
    } cases[] = {
        {"no target", 0, 0, 0, 77},
        {"target met exactly", 1572, 0, 1, 0},
        {"target missed by one", 1573, 0, 0, 77},
        {"already reached, met again", 1000, 1, 1, 77},
        {"already reached, missed", 2000, 1, 1, 77},
    };
    for (const Case& c : cases) {
        Level& level = Complete(3333.0f, 1313, 100, c.target, c.before);
        ASSERT_EQ(level.efficiency, 1572) << c.name;
        EXPECT_EQ(level.goalReached, c.after) << c.name;
        EXPECT_EQ(level.goalFrames, c.frames) << c.name;
    }
}

} // namespace
