// The fast pair scan, route search and synthesizer loop against the code they
// replaced (tests/reference/), side by side on generated inputs: every output
// must be the same, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "base/Paths.h"
#include "game/CarPool.h"
#include "game/Traffic.h"
#include "platform/FileSystem.h"
#include "reference/ReferenceCarInteraction.h"
#include "reference/ReferenceFindPath.h"
#include "reference/ReferenceSoundSynth.h"
#include "sound/SoundEffects.h"

namespace {

// ---- Route search ----

// A network of count nodes; each link's weight is drawn by weight().
template <typename Weight> void RandomLinks(Level& level, std::mt19937& rng, int count, int linksPerNode, Weight weight)
{
    // Replaces the previous network. Targets are drawn freely, so a node may link to itself, link
    // twice to the same node or have no links at all.
    level.nodes.assign((size_t)count, RoadNode{});
    std::uniform_int_distribution<int> node(0, count - 1);
    for (int n = 0; n < count; ++n) {
        int links = std::uniform_int_distribution<int>(0, linksPerNode)(rng);
        for (int k = 0; k < links; ++k) {
            RoadLink link;
            link.target = node(rng);
            link.cost = weight();
            level.nodes[(size_t)n].links.push_back(link);
        }
    }
}

// A street grid of rows x columns nodes, links right and down and, two-way,
// also left and up, every weight drawn by weight().
template <typename Weight> void GridLinks(Level& level, int rows, int columns, bool twoWay, Weight weight)
{
    // Nodes are numbered row by row. In a grid of 11 columns, row 2, column 3 is node 25, linked
    // to 26 and 36 and, two-way, also to 24 and 14. Links are added in that order, which can
    // matter when routes tie.
    level.nodes.assign((size_t)(rows * columns), RoadNode{});
    auto link = [&](int from, int to) {
        RoadLink l;
        l.target = to;
        l.cost = weight();
        level.nodes[(size_t)from].links.push_back(l);
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            int at = r * columns + c;
            if (c + 1 < columns)
                link(at, at + 1);
            if (r + 1 < rows)
                link(at, at + columns);
            if (twoWay && c > 0)
                link(at, at - 1);
            if (twoWay && r > 0)
                link(at, at - columns);
        }
    }
}

void ExpectSameRoutes(const Level& level, std::mt19937& rng, int queries, const char* what)
{
    const int count = (int)level.nodes.size();
    // Draws from -1 to count, one past the valid nodes at either end, so both searches must also
    // agree on nodes that do not exist.
    std::uniform_int_distribution<int> node(-1, count);
    for (int q = 0; q < queries; ++q) {
        // The first query is fixed from the first node to the last: corner to corner in a grid,
        // and from the ring to its centre in the ring road.
        int start = q == 0 ? 0 : node(rng);
        int goal = q == 0 ? count - 1 : node(rng);
        // Compares the whole result, not just its cost, so the two searches must also settle ties
        // the same way. A failure leaves only this helper; the calling test goes on with its next
        // network.
        ASSERT_EQ(level.FindPath(start, goal), reference::FindPath(level.nodes, start, goal))
            << what << ": " << start << " -> " << goal;
    }
}

class RouteDifferential : public LevelFixture { };

TEST_F(RouteDifferential, RandomNetworksWithCyclesAndTies)
{
    std::mt19937 rng(7);
    Level& level = BuildEmpty();
    struct Case {
        const char* what;
        int minCost, maxCost; // drawn per link
        int zeroPercent; // links of weight 0
        // Every other link in that case costs at least 1, so a cycle through the negative one adds
        // up to at least -1 + 1 = 0 and shortest routes still exist.
        bool oneNegative; // one link of weight -1 (no cycle below 0)
    };
    const Case cases[] = {
        {"ties everywhere", 1, 2, 0, false},
        {"few ties", 1, 1000, 0, false},
        {"free links", 1, 3, 10, false},
        {"a negative link", 1, 3, 0, true},
        {"beyond the unreachable cost", 20000, 60000, 0, false},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 60; ++round) {
            // A count of 1 is included: its only links lead back to the node itself.
            int count = std::uniform_int_distribution<int>(1, 80)(rng);
            std::uniform_int_distribution<int> cost(c.minCost, c.maxCost);
            std::uniform_int_distribution<int> percent(0, 99);
            RandomLinks(level, rng, count, 4, [&] { return percent(rng) < c.zeroPercent ? 0 : cost(rng); });
            // Not a loop onto itself, which would be a cycle below 0.
            if (c.oneNegative && !level.nodes[0].links.empty() && level.nodes[0].links[0].target != 0)
                level.nodes[0].links[0].cost = -1;
            ExpectSameRoutes(level, rng, 25, c.what);
        }
    }
}

TEST_F(RouteDifferential, StreetGridsAndRingRoads)
{
    std::mt19937 rng(11);
    Level& level = BuildEmpty();
    std::uniform_int_distribution<int> jitter(10, 14);
    auto flat = [] { return 12; };
    auto rough = [&] { return jitter(rng); };
    // Equal weights make ties the rule. From corner to corner each shortest route takes 8 + 10 =
    // 18 links at a cost of 216, and there are 43758 of them.
    GridLinks(level, 9, 11, true, flat);
    ExpectSameRoutes(level, rng, 60, "two-way grid, equal weights");
    // Without links left or up, any goal above or to the left of the start has no route, so the
    // grid also compares the failing case.
    GridLinks(level, 9, 11, false, flat);
    ExpectSameRoutes(level, rng, 60, "one-way grid, equal weights");
    GridLinks(level, 12, 12, true, rough);
    ExpectSameRoutes(level, rng, 60, "two-way grid, uneven weights");
    // A ring of two opposed carriageways with spokes to a centre.
    const int ring = 40;
    // Nodes 0 to 39 run forwards, 40 to 79 run backwards beside them, and 80 is the centre.
    // Crossing is possible only from the first carriageway to the second, and nothing leads back,
    // so many queries have no route. From 0 to 60, going round costs 20 x 12 + 3 = 243 whether the
    // crossing comes first or last, while the spokes through the centre cost 60 + 60 = 120.
    level.nodes.assign(ring * 2 + 1, RoadNode{});
    auto link = [&](int from, int to, int cost) {
        RoadLink l;
        l.target = to;
        l.cost = cost;
        level.nodes[(size_t)from].links.push_back(l);
    };
    for (int i = 0; i < ring; ++i) {
        link(i, (i + 1) % ring, 12);
        link(ring + (i + 1) % ring, ring + i, 12);
        link(i, ring + i, 3);
        if (i % 10 == 0) {
            link(i, 2 * ring, 60);
            link(2 * ring, ring + i, 60);
        }
    }
    ExpectSameRoutes(level, rng, 80, "ring road");
}

// ---- Pair scan ----

// The pool as it was, put back after each test.
class PairScanDifferential : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        saved = std::make_unique<CarPool>(carPool);
    }
    void TearDown() override
    {
        // Comes before the base class takes the level down, so that step meets the pool SetUp
        // found and not the cars of this test.
        carPool = *saved;
        LevelFixture::TearDown();
    }

    // count cars in clusters of the touching size, some exactly on top of each
    // other, some far out or not finite.
    void PlaceCars(Level& level, std::mt19937& rng, int count, float spread, int oddPercent)
    {
        carPool.FreeAll();
        // The list's head lives in the level and its links in the pool, so both are cleared
        // together; an old head would lead into freed cars.
        level.firstCar = -1;
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::uniform_int_distribution<int> percent(0, 99);
        const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity(), 1.0e30f, -700.0f, 2000.0f};
        Vec2 last{480.0f, 320.0f};
        for (int i = 0; i < count; ++i) {
            int c = carPool.Take();
            ASSERT_NE(c, -1);
            Car& car = carPool.cars[c];
            car = Car{};
            // The reset above wipes the id as well, so it is set again. The list links are filled
            // in by LinkAtHead at the end.
            car.id = c;
            // Of 100 cars about 8 land within 1.5 units of the one before, 32 within 30 units on
            // each axis, and 60 anywhere in the area. With a spread of 400 that area is x from
            // -100 to 300 and y from -100 to 180.
            int roll = percent(rng);
            if (roll < 8) {
                car.pos = last; // a copy, or nearly
                car.pos.x += unit(rng) * 1.5f;
            } else if (roll < 40) {
                car.pos = Vec2{last.x + (unit(rng) - 0.5f) * 60.0f, last.y + (unit(rng) - 0.5f) * 60.0f};
            } else {
                car.pos = Vec2{-100.0f + unit(rng) * spread, -100.0f + unit(rng) * spread * 0.7f};
            }
            if (percent(rng) < oddPercent)
                (percent(rng) < 50 ? car.pos.x : car.pos.y) = odd[percent(rng) % 6];
            // Taken after the odd coordinate went in, so a following copy inherits it and the
            // scans also meet close pairs at infinite, undefined or far-off positions.
            last = car.pos;
            car.heading = (unit(rng) - 0.5f) * 6.4f;
            // Cosine and sine are stored beside the heading and must be set with it, or the car
            // would describe two directions. The range of 3.2 either way covers the full circle.
            car.headingCos = std::cos(car.heading);
            car.headingSin = std::sin(car.heading);
            car.layer = percent(rng) % 3;
            car.speed = 1.5f;
            int length = percent(rng) % 5;
            // Entries run from 0 to 5, which is why the test gives its level six nodes. The index
            // stays below the length, and an empty path takes 0 because a remainder by zero is
            // undefined.
            for (int k = 0; k < length; ++k)
                car.path.push_back(percent(rng) % 6);
            car.pathIndex = length == 0 ? 0 : percent(rng) % length;
            carPool.LinkAtHead(level.firstCar, c);
        }
    }

    std::unique_ptr<CarPool> saved;
};

void ExpectSamePool(const CarPool& a, int aFirst, const CarPool& b, int bFirst, const char* what)
{
    ASSERT_EQ(aFirst, bFirst) << what;
    ASSERT_EQ(a.freeCarHead, b.freeCarHead) << what;
    // Goes through the whole pool, free cars included, so a write to a car outside the list shows
    // as well.
    for (int c = 0; c < kCarPoolSize; ++c) {
        const Car& x = a.cars[c];
        const Car& y = b.cars[c];
        ASSERT_EQ(x.id, y.id) << what << " car " << c;
        ASSERT_EQ(x.nextFree, y.nextFree) << what << " car " << c;
        ASSERT_EQ(x.next, y.next) << what << " car " << c;
        ASSERT_EQ(x.prev, y.prev) << what << " car " << c;
        ASSERT_EQ(x.blocked, y.blocked) << what << " car " << c;
        // Floats are compared by their bytes: a NaN then equals the same NaN, which == would deny,
        // and 0 differs from -0, which == would hide.
        ASSERT_EQ(0, std::memcmp(&x.speed, &y.speed, sizeof(float))) << what << " car " << c;
        ASSERT_EQ(0, std::memcmp(&x.stopDist, &y.stopDist, sizeof(float))) << what << " car " << c;
        ASSERT_EQ(0, std::memcmp(&x.decelLimit, &y.decelLimit, sizeof(float))) << what << " car " << c;
    }
}

TEST_F(PairScanDifferential, RandomCarsIncludingCopiesAndNonFinitePositions)
{
    std::mt19937 rng(3);
    Level& level = BuildEmpty();
    level.nodes.assign(6, RoadNode{});
    struct Case {
        const char* what;
        int count;
        float spread; // design units the free cars scatter over
        int oddPercent; // cars with a non-finite or far-off coordinate
    };
    // The counts 95 and 96 sit on either side of the switch from the plain scan to the bucketed
    // one, so both methods are held to the reference at nearly the same load.
    const Case cases[] = {
        {"few cars", 20, 960.0f, 0},
        {"at the plain scan's limit", 95, 400.0f, 0},
        {"just bucketed", 96, 400.0f, 0},
        {"a level's worth", 500, 1100.0f, 0},
        {"crowded", 900, 500.0f, 0},
        {"non-finite and far off", 300, 1100.0f, 10},
        {"beyond the grid", 400, 3000.0f, 2},
        {"the whole pool", kCarPoolSize, 1100.0f, 1},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            PlaceCars(level, rng, c.count, c.spread, c.oddPercent);
            auto before = std::make_unique<CarPool>(carPool);
            // Both passes change the shared pool and the level in place. The starting state is
            // therefore kept in two parts, the pool and the list's head, and both are put back
            // before the second pass; otherwise it would start from the reference's results.
            const int first = level.firstCar;
            reference::InteractionPass(level);
            auto expected = std::make_unique<CarPool>(carPool);
            const int expectedFirst = level.firstCar;
            carPool = *before;
            level.firstCar = first;
            InteractionPass(level);
            ExpectSamePool(*expected, expectedFirst, carPool, level.firstCar, c.what);
        }
    }
}

// ---- Synthesizer ----

class SynthDifferential : public ::testing::Test {
protected:
    // The noise state is global, so it is put back after each test and the renders here do not
    // shift the noise of later ones.
    void SetUp() override { savedNoise = noiseState; }
    void TearDown() override { noiseState = savedNoise; }

    // Renders params both ways from the same noise state; same samples, same count
    // and the same noise drawn.
    void ExpectSamePcm(const SynthParams& params, const std::string& what)
    {
        static int16_t expected[kSynthMaxSamples];
        static int16_t actual[kSynthMaxSamples];
        // The first render moves the noise on, so the second has to be given the same starting
        // point. Each also gets a new synthesizer, which leaves the parameters and the noise as
        // the only input.
        const uint32_t noise = noiseState;
        auto a = std::make_unique<SoundSynth>();
        a->params = params;
        int expectedCount = reference::GenerateSample(*a, expected);
        const uint32_t noiseAfter = noiseState;
        noiseState = noise;
        auto b = std::make_unique<SoundSynth>();
        b->params = params;
        int count = b->GenerateSample(actual);
        ASSERT_EQ(expectedCount, count) << what;
        // Equal samples are not enough: drawing one noise value more or less would change every
        // noise sound played afterwards.
        ASSERT_EQ(noiseAfter, noiseState) << what;
        // The buffers are static and keep older renders, so only the counted samples are compared.
        // The count was checked first for that reason.
        ASSERT_EQ(0, std::memcmp(expected, actual, sizeof(int16_t) * (size_t)count)) << what;
    }
    uint32_t savedNoise = 0;
};

TEST_F(SynthDifferential, EveryShippedEffect)
{
    exeDir = PlatformExecutableDir();
    SoundSynth synth;
    for (const SoundEffect& effect : SoundTable) {
        // One synthesizer loads the whole table, so fields that an older file version lacks keep
        // the value of the effect before. Both renders receive the same parameters, whatever those
        // are.
        ASSERT_TRUE(synth.LoadSettings((std::string(effect.name) + ".sfs").c_str())) << effect.name;
        ExpectSamePcm(synth.params, effect.name);
    }
}

TEST_F(SynthDifferential, RandomParameters)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> slide(-1.0f, 1.0f);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int round = 0; round < 40; ++round) {
        SynthParams p;
        p.waveType = percent(rng) % 5; // 4 is no wave at all
        p.soundVol = unit(rng);
        p.baseFreq = unit(rng);
        // Half the rounds have no frequency limit and play out their envelope; in the others a
        // falling pitch may end the sound early.
        p.freqLimit = percent(rng) < 50 ? 0.0f : unit(rng) * 0.3f;
        p.freqRamp = slide(rng);
        p.freqDramp = slide(rng);
        p.duty = unit(rng);
        p.dutyRamp = slide(rng);
        p.vibStrength = unit(rng);
        p.vibSpeed = unit(rng);
        // Stage lengths grow with the square of the parameter: these limits allow up to 16000
        // samples for attack and sustain and 25000 for the decay.
        p.envAttack = unit(rng) * 0.4f;
        p.envSustain = unit(rng) * 0.4f;
        p.envDecay = unit(rng) * 0.5f;
        p.envPunch = unit(rng);
        p.lpfResonance = unit(rng);
        // The value 1.0 leaves the low-pass open, a separate case that a random draw would hardly
        // ever hit.
        p.lpfFreq = percent(rng) < 20 ? 1.0f : unit(rng);
        p.lpfRamp = slide(rng);
        p.hpfFreq = unit(rng);
        p.hpfRamp = slide(rng);
        p.phaOffset = slide(rng);
        p.phaRamp = slide(rng);
        p.repeatSpeed = unit(rng);
        p.arpSpeed = unit(rng);
        p.arpMod = slide(rng);
        // Rounds 9, 19, 29 and 39: comparisons with NaN are false, so a rewritten limit check that
        // swaps its branches could give other samples.
        if (round % 10 == 9)
            p.lpfRamp = std::numeric_limits<float>::quiet_NaN(); // as a damaged file may carry
        ExpectSamePcm(p, "random parameters " + std::to_string(round));
    }
}

} // namespace
