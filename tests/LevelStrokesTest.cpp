/*
 * Checks how a level's road network starts out and how strokes are recorded. A network reset lays
 * a chain of linked nodes for each lane that the roads' shares call for, and the tests follow
 * these chains from each road's inNode and outNode. A point that is stroked goes into the stroke
 * log, into the mesh of its layer and, off the ground, into a shadow mesh as well, so the three
 * are compared with each other. Arrows come one point late: a point with an arrow code puts the
 * arrow on the node before it.
 */
#include <cmath>

#include "LevelFixture.h"
#include "game/StrokeLog.h"

using LevelStrokesTest = LevelFixture;

namespace {

float Distance(const RoadNode& a, Vec2 b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// An arrow is stored at the node's coordinates rounded down, with its direction scaled to 0.25.
// The position is therefore compared exactly and the direction within 1e-5: a node at (328, 48)
// with direction (0, 1) needs c = 0 and s = 0.25.
bool HasArrowAt(const RoadMesh& mesh, const RoadNode& at, Vec2 dir)
{
    for (const RoadArrow& arrow : mesh.arrows) {
        if (arrow.x == std::floor(at.x) && arrow.y == std::floor(at.y) && std::fabs(arrow.c - dir.x * 0.25f) < 1e-5f &&
            std::fabs(arrow.s - dir.y * 0.25f) < 1e-5f && arrow.variant == 0)
            return true;
    }
    return false;
}

} // namespace

TEST_F(LevelStrokesTest, LaneStubsPerRoadKind)
{
    AreaBuilder b;
    b.Road(0, 5, 0).Shares({0, 50}); // top edge: sends to 1, receives from 2
    b.Road(1, 0, 9).Shares({0, 0, 50}); // bottom-left corner
    b.InteriorRoad(2, 6, 4, 2, 2, 1, 3).Shares({50});
    b.Road(3, 15, 4).Shares({0, 0, 30}); // right edge: sends only
    Level& level = Build(b.def);
    // Leftovers of an earlier network. The reset has to clear them all except goalReached, which
    // must still be 1 at the end.
    level.goalReached = 1;
    level.concreteUsed = 80;
    level.roadEnds[0].connected[1] = 1;
    level.roadEnds[3].waitingCars = 4;
    level.ResetNetwork();

    struct Case {
        int road, lane;
        int nodes; // 0: the lane is not laid
        float step; // design units between its nodes
    } cases[] = {
        {0, 0, 9, 16.0f},
        {0, 1, 9, 16.0f},
        {1, 0, 9, 176.0f * std::sqrt(2.0f) / 8.0f},
        {1, 1, 9, 176.0f * std::sqrt(2.0f) / 8.0f},
        {2, 0, 5, 16.0f},
        {2, 1, 5, 16.0f},
        {3, 0, 9, 16.0f},
        {3, 1, 0, 0.0f},
    };
    int total = 0;
    for (const Case& c : cases) {
        const RoadEnd& road = level.roadEnds[c.road];
        total += c.nodes;
        if (c.nodes == 0) {
            EXPECT_EQ(c.lane == 0 ? road.inNode : road.outNode, -1) << c.road;
            continue;
        }
        // inNode is the first node of lane 0, but outNode is the last node of lane 1, so the start
        // of lane 1 is found by counting back: with nine nodes it is outNode - 8.
        const int first = c.lane == 0 ? road.inNode : road.outNode - (c.nodes - 1);
        const int last = first + c.nodes - 1;
        ASSERT_GE(first, 0) << c.road << "/" << c.lane;
        ASSERT_LT(last, (int)level.nodes.size()) << c.road << "/" << c.lane;
        EXPECT_LT(Distance(level.nodes[first], road.laneStart[c.lane]), 1e-3f) << c.road << "/" << c.lane;
        EXPECT_LT(Distance(level.nodes[last], road.laneEnd[c.lane]), 1e-3f) << c.road << "/" << c.lane;
        for (int n = first; n < last; ++n) {
            const RoadNode& node = level.nodes[n];
            EXPECT_EQ(node.layer, 0);
            ASSERT_EQ(node.links.size(), 1u) << c.road << "/" << c.lane << " node " << n;
            EXPECT_EQ(node.links[0].target, n + 1);
            EXPECT_NEAR(node.links[0].length, c.step, 1e-3f) << c.road << "/" << c.lane;
        }
        EXPECT_TRUE(level.nodes[last].links.empty());
        // Lane 0's arrow stands on its second-to-last node, lane 1's on its second.
        const int arrowNode = c.lane == 0 ? last : first + 2;
        // The later node gives the direction and the node before it the place. In a nine-node lane
        // 0, the arrow stands on node 7 and points along the inDir of node 8.
        EXPECT_TRUE(HasArrowAt(level.layerMeshes[0], level.nodes[arrowNode - 1], level.nodes[arrowNode].inDir))
            << c.road << "/" << c.lane;
    }
    // The seven stubs add up to 55 nodes, so this also proves that nothing else was laid.
    EXPECT_EQ((int)level.nodes.size(), total);
    EXPECT_EQ(level.layerMeshes[0].arrows.size(), 7u);
    // One pen-up and one point per node, two values each.
    EXPECT_EQ((int)level.strokeLog.size(), 2 * (7 + total));
    EXPECT_TRUE(level.layerMeshes[1].vertices.empty() && level.shadowMeshes[0].vertices.empty());

    // One pair for each share above zero: 0 to 1, 1 to 2, 2 to 0 and 3 to 2.
    EXPECT_EQ(level.pairsLeft, 4);
    EXPECT_EQ(level.roadEnds[0].connected[1], 0);
    EXPECT_EQ(level.roadEnds[3].waitingCars, 0);
    EXPECT_EQ(level.networkComplete, 0);
    EXPECT_EQ(level.concreteUsed, 0);
    EXPECT_EQ(level.efficiency, -1);
    EXPECT_EQ(level.goalReached, 1);
}

TEST_F(LevelStrokesTest, RoadsWithoutSharesGetNoStubs)
{
    AreaBuilder b;
    b.Road(0, 5, 0).Road(1, 0, 4);
    Level& level = Build(b.def);
    level.ResetNetwork();
    EXPECT_TRUE(level.nodes.empty());
    EXPECT_TRUE(level.strokeLog.empty());
    EXPECT_EQ(level.pairsLeft, 0);
    EXPECT_EQ(level.roadEnds[0].inNode, -1);
    EXPECT_EQ(level.roadEnds[1].outNode, -1);
}

TEST_F(LevelStrokesTest, StrokesFeedTheLayerAndItsShadow)
{
    Level& level = BuildEmpty();
    const int a = level.AddNode({100, 100}, 1);
    const int b = level.AddNode({150, 100}, 1);
    const int c = level.AddNode({200, 100}, 1);
    level.AddLink(a, b);
    level.AddLink(b, c);
    level.StrokePoint(1, a, 3); // node 0: logged, but no node before it to carry the arrow
    level.StrokePoint(1, b, 0);
    level.StrokePoint(1, c, 3);
    // Each point is logged as a head, made from layer and arrow code, followed by the node index.
    // The plain 1 in third place is the head of layer 1 without an arrow.
    const std::vector<int16_t> expected = {StrokeHead(1, 3), 0, 1, 1, StrokeHead(1, 3), 2};
    EXPECT_EQ(level.strokeLog, expected);
    EXPECT_EQ(level.layerMeshes[1].vertices.size(), 6u);
    EXPECT_EQ(level.shadowMeshes[0].vertices.size(), 6u);
    // Code 3 on the third point puts variant 2 on the second node, at x 150. The same code on the
    // first point leaves no arrow, hence one in all.
    ASSERT_EQ(level.layerMeshes[1].arrows.size(), 1u);
    EXPECT_FLOAT_EQ(level.layerMeshes[1].arrows[0].x, 150);
    EXPECT_EQ(level.layerMeshes[1].arrows[0].variant, 2);
    EXPECT_TRUE(level.shadowMeshes[0].arrows.empty());

    level.StrokePenUp(1);
    EXPECT_EQ(level.layerMeshes[1].pointCount, 0);
    EXPECT_EQ(level.shadowMeshes[0].pointCount, 0);
    EXPECT_EQ(level.strokeLog.back(), kStrokePenUp);
    // Ground strokes leave the shadows alone.
    level.StrokePoint(0, a, 0);
    EXPECT_EQ(level.layerMeshes[0].pointCount, 1);
    EXPECT_EQ(level.shadowMeshes[0].pointCount, 0);
}
