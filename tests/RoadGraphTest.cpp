/*
 * Exercises a level's road network: nodes joined by directed links, the route bookkeeping between
 * road ends, and the node lookup, link splitting, road drawing and path search built on them. The
 * level tests build a level through the fixture, add nodes by coordinates, call an operation and
 * inspect the public node and link data. Node indices follow insertion order, so a bare 2, 4 or 5
 * in an expectation means the next node created. Drawing also depends on drawNode and
 * junctionNode, which live outside the level: ExtendRoad starts from the first and reports a
 * junction through the second.
 */
#include "LevelFixture.h"

#include <cmath>

#include "game/RoadTool.h"

class RoadGraphTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // Building a new level does not stand in for this reset; -1 means no node, so each test
        // starts with no stroke in progress.
        drawNode = -1;
        junctionNode = -1;
    }
    int Node(Level& level, float x, float y, int layer = 0) { return level.AddNode(Vec2{x, y}, layer); }
    // Counts parallel links too, so an expected 1 proves both that the link exists and that it was
    // not added twice.
    static int LinkCount(const Level& level, int from, int to)
    {
        int n = 0;
        for (const RoadLink& link : level.nodes[from].links)
            n += link.target == to;
        return n;
    }
};

TEST_F(RoadGraphTest, LinkGeometry)
{
    Level& level = BuildEmpty();
    // a to b is a 3-4-5 triangle: length 5, direction (0.6, 0.8).
    int a = Node(level, 100, 100), b = Node(level, 103, 104), c = Node(level, 100, 100);
    level.AddLink(a, b);
    // Repeating a link leaves the existing one alone, hence the single entry below.
    level.AddLink(a, b);
    ASSERT_EQ(level.nodes[a].links.size(), 1u);
    const RoadLink& ab = level.nodes[a].links[0];
    EXPECT_FLOAT_EQ(ab.length, 5.0f);
    EXPECT_EQ(ab.cost, 3);
    EXPECT_FLOAT_EQ(ab.dir.x, 0.6f);
    EXPECT_FLOAT_EQ(ab.angle, std::atan2(0.8f, 0.6f));
    EXPECT_EQ(level.nodes[b].inDegree, 1);
    EXPECT_FLOAT_EQ(level.nodes[b].inDir.y, 0.8f);

    level.AddLink(b, c);
    level.AddLink(c, a); // same spot as a
    // Coinciding nodes still get a link, so code using links cannot assume a positive length.
    EXPECT_EQ(level.nodes[c].links[0].length, 0.0f);
    EXPECT_EQ(level.nodes[c].links[0].cost, 0);

    // Only the first link to arrive gives a node its incoming direction.
    level.AddLink(Node(level, 103, 124), b);
    // The second link arrives straight up, direction (0, -1), yet inDir stays at the (0.6, 0.8)
    // set by a.
    EXPECT_EQ(level.nodes[b].inDegree, 2);
    EXPECT_FLOAT_EQ(level.nodes[b].inDir.x, 0.6f);
    EXPECT_FLOAT_EQ(level.nodes[b].inDir.y, 0.8f);
}

TEST_F(RoadGraphTest, LayerRuleKeepsClimbingMainLinks)
{
    struct Case {
        const char* name;
        int toLayer;
        size_t links;
        bool replacesMain;
    } cases[] = {
        {"down to the ground: refused", 0, 1, false},
        {"same layer as the main link: appended", 1, 2, false},
        {"higher than the main link: replaces it", 2, 1, true},
    };
    for (const Case& c : cases) {
        Level& level = Build(AreaBuilder().Road(0, 5, 0).Shares({0, 50}).Road(1, 0, 4).def);
        // The main link climbs from layer 0 to layer 1, so each case is judged against a target
        // layer of 1.
        int from = Node(level, 100, 100, 0), main = Node(level, 120, 100, 1), end = Node(level, 140, 100, 1);
        int to = Node(level, 100, 120, c.toLayer);
        level.AddLink(from, main);
        level.AddLink(main, end);
        // Road 0 reaches road 1 over the main link.
        level.roadEnds[0].inNode = from;
        // The connected state is set by hand, so any change seen after the next AddLink comes from
        // that call.
        level.roadEnds[1].outNode = end;
        level.roadEnds[0].connected[1] = 1;
        level.networkComplete = 1;

        level.AddLink(from, to);
        const RoadNode& f = level.nodes[from];
        EXPECT_EQ(f.links.size(), c.links) << c.name;
        // A refused link leaves main as the last target; an appended or replacing link puts the
        // new node there.
        EXPECT_EQ(f.links.back().target, c.toLayer == 0 ? main : to) << c.name;
        EXPECT_EQ(level.nodes[to].inDegree, c.toLayer == 0 ? 0 : 1) << c.name;
        // Replacing a link must also withdraw it from its old target's count, not just from the
        // source's list.
        EXPECT_EQ(level.nodes[main].inDegree, c.replacesMain ? 0 : 1) << c.name;
        // The replaced link took the route with it, and the level noticed.
        EXPECT_EQ(level.roadEnds[0].connected[1], c.replacesMain ? 0 : 1) << c.name;
        EXPECT_EQ(level.pairsLeft, c.replacesMain ? 1 : 0) << c.name;
        EXPECT_EQ(level.networkComplete, c.replacesMain ? 0 : 1) << c.name;
    }
}

TEST_F(RoadGraphTest, RecheckCountsOnlyPairsThatSendTraffic)
{
    Level& level = Build(AreaBuilder().Road(0, 5, 0).Shares({0, 0}).Road(1, 0, 4).Shares({50}).def);
    level.roadEnds[0].connected[1] = 1; // no route, no share
    level.roadEnds[1].connected[0] = 1; // no route, share 50
    // Both flags claim routes that no nodes support, so both are cleared, but only the pair from
    // road 1 to road 0 has a share and counts as left.
    level.RecheckConnections();
    EXPECT_EQ(level.roadEnds[0].connected[1], 0);
    EXPECT_EQ(level.roadEnds[1].connected[0], 0);
    EXPECT_EQ(level.pairsLeft, 1);
}

TEST_F(RoadGraphTest, FindNodeNearPrefersHigherLayersByOrder)
{
    for (bool groundFirst : {true, false}) {
        Level& level = BuildEmpty();
        int ground = -1, raised = -1;
        if (groundFirst) {
            ground = Node(level, 105, 100, 0);
            raised = Node(level, 110, 100, 1);
        } else {
            raised = Node(level, 110, 100, 1);
            ground = Node(level, 105, 100, 0);
        }
        // The ground node is 5 away and the raised one 10. Added last, the raised node wins by its
        // layer despite the distance; added first, it loses to the nearer ground node.
        EXPECT_EQ(level.FindNodeNear(Vec2{100, 100}, 20, false, -1, -1), groundFirst ? raised : ground);
        EXPECT_EQ(level.FindNodeNear(Vec2{100, 100}, 20, false, 0, -1), ground);
        // A radius of 7 leaves out the raised node at 10 before its layer can matter.
        EXPECT_EQ(level.FindNodeNear(Vec2{100, 100}, 7, false, -1, -1), ground);
        EXPECT_EQ(level.FindNodeNear(Vec2{100, 100}, 5, false, -1, -1), -1); // strictly inside the radius
    }
    Level& level = BuildEmpty();
    int a = Node(level, 100, 100), b = Node(level, 101, 100), c = Node(level, 102, 100);
    // a sits exactly on the search point, but excluding index 1 drops index 0 as well, leaving c
    // at distance 2.
    EXPECT_EQ(level.FindNodeNear(Vec2{100, 100}, 20, false, -1, b), c); // exclude and the one before it
    level.AddLink(a, b);
    // With the flag set, b is passed over although it is at distance 0: only a has an outgoing
    // link.
    EXPECT_EQ(level.FindNodeNear(Vec2{101, 100}, 20, true, -1, -1), a);
}

TEST_F(RoadGraphTest, SplitLinkAtCrossing)
{
    struct Case {
        const char* name;
        float crossX;
        int layer;
        // Index of the node returned: 0 or 1 reuses an end of the link, 2 is a new node, -1 means
        // no crossing. A layer of -1 matches any layer.
        int expected;
    } cases[] = {
        // The link runs from node 0 at x 100 to node 1 at x 200, on layer 0.
        {"3 units from the target", 197, -1, 1},
        {"3 units from the source", 103, 0, 0},
        {"in the middle", 150, 0, 2},
        {"another layer", 150, 1, -1},
        {"beside the link", 250, -1, -1},
    };
    for (const Case& c : cases) {
        Level& level = BuildEmpty();
        int n = Node(level, 100, 100), t = Node(level, 200, 100);
        level.AddLink(n, t);
        EXPECT_EQ(level.SplitLinkAtCrossing(c.layer, Vec2{c.crossX, 80}, Vec2{c.crossX, 130}), c.expected) << c.name;
        if (c.expected != 2) {
            EXPECT_EQ(level.nodes.size(), 2u) << c.name;
            continue;
        }
        // The crossed link keeps its place, now ending at the new node.
        const RoadNode& m = level.nodes[2];
        EXPECT_FLOAT_EQ(m.x, 150.0f);
        EXPECT_FLOAT_EQ(m.y, 100.0f);
        EXPECT_EQ(level.nodes[n].links[0].target, 2);
        EXPECT_FLOAT_EQ(level.nodes[n].links[0].length, 50.0f);
        ASSERT_EQ(m.links.size(), 1u);
        EXPECT_EQ(m.links[0].target, t);
        EXPECT_EQ(m.inDegree, 1);
        // The half from the new node takes over the old arrival, so the target's count stays at 1
        // instead of growing.
        EXPECT_EQ(level.nodes[t].inDegree, 1);
    }
    // Of two crossings, the one nearest the segment's start.
    Level& level = BuildEmpty();
    // C++ does not fix which argument is evaluated first, so either end may get the lower index;
    // the checks below use only the new nodes.
    level.AddLink(Node(level, 100, 100), Node(level, 200, 100));
    level.AddLink(Node(level, 100, 120), Node(level, 200, 120));
    EXPECT_EQ(level.SplitLinkAtCrossing(-1, Vec2{150, 130}, Vec2{150, 80}), 4);
    EXPECT_FLOAT_EQ(level.nodes[4].y, 120.0f);
    // A segment that starts on a link does not cross it there.
    EXPECT_EQ(level.SplitLinkAtCrossing(-1, Vec2{170, 120}, Vec2{170, 90}), 5);
    EXPECT_FLOAT_EQ(level.nodes[5].y, 100.0f);
}

TEST_F(RoadGraphTest, ExtendRoadRespectsLotsAndLevelBounds)
{
    struct Case {
        const char* name;
        int style;
        int layer;
        Vec2 from, to;
        bool laid;
    } cases[] = {
        // The object covers 300..360 x 256..320.
        {"outside the level", 7, 0, {900, 100}, {960, 100}, false},
        {"above the level", 7, 0, {900, 100}, {900, -1}, false},
        {"over a bridgeable lot on layer 1", 30, 1, {280, 290}, {380, 290}, true},
        {"over a bridgeable lot on the ground", 30, 0, {280, 290}, {380, 290}, false},
        {"over a building lot on layer 1", 7, 1, {280, 290}, {380, 290}, false},
        {"over the toolbar on layer 2", 7, 2, {100, 560}, {100, 600}, false},
        {"beside the lot", 7, 0, {280, 200}, {380, 200}, true},
    };
    // The strokes at y 290 start and end outside the object, so the whole segment has to be
    // tested, not just its ends. Passing over needs both a bridgeable lot and a raised layer;
    // either alone is refused.
    for (const Case& c : cases) {
        Level& level = Build(AreaBuilder().Object(7, 5, 4, 1, 1, c.style).def);
        drawNode = Node(level, c.from.x, c.from.y, c.layer);
        int m = level.ExtendRoad(c.layer, c.to);
        EXPECT_EQ(m != -1, c.laid) << c.name;
        if (m == -1)
            continue;
        EXPECT_EQ(level.nodes[m].layer, c.layer) << c.name;
        EXPECT_EQ(LinkCount(level, drawNode, m), 1) << c.name;
    }
    Level& level = BuildEmpty();
    drawNode = -1;
    // With no node to extend from, nothing is added, not even an unconnected node at the target.
    EXPECT_EQ(level.ExtendRoad(0, Vec2{100, 100}), -1);
    EXPECT_TRUE(level.nodes.empty());

    // A stroke turning back past its own last link meets it only at the node it
    // extends from, which is no junction.
    drawNode = Node(level, 100, 100);
    // ExtendRoad leaves drawNode unchanged, so the caller must store the result to continue the
    // stroke.
    drawNode = level.ExtendRoad(0, Vec2{120, 100});
    drawNode = level.ExtendRoad(0, Vec2{110, 120});
    EXPECT_EQ(drawNode, 2);
    EXPECT_EQ(level.nodes.size(), 3u);
    EXPECT_EQ(junctionNode, -1);
}

TEST_F(RoadGraphTest, ExtendRoadMakesJunctionsOnItsOwnLayer)
{
    // A ramp climbing from the ground at x 200 to layer 1 at x 300, crossed at x 250.
    struct Case {
        const char* name;
        int drawLayer;
        bool junction;
    } cases[] = {
        {"drawing on the ramp's upper layer", 1, true},
        {"drawing on the ground", 0, false},
    };
    for (const Case& c : cases) {
        Level& level = BuildEmpty();
        int rampFoot = Node(level, 200, 100, 0), rampTop = Node(level, 300, 100, 1);
        level.AddLink(rampFoot, rampTop);
        drawNode = Node(level, 250, 50, c.drawLayer);
        // SetUp runs once per test, not once per case, so a junction from the previous case has to
        // be cleared here.
        junctionNode = -1;
        int m = level.ExtendRoad(c.drawLayer, Vec2{250, 150});
        ASSERT_NE(m, -1) << c.name;
        const RoadNode& node = level.nodes[m];
        // A junction ends the stroke at the crossing, y 100, short of the requested 150. The ramp
        // counts as its upper layer here, so a ground stroke passes beneath it.
        EXPECT_FLOAT_EQ(node.y, c.junction ? 100.0f : 150.0f) << c.name;
        EXPECT_EQ(node.layer, c.drawLayer) << c.name;
        EXPECT_EQ(junctionNode, c.junction ? m : -1) << c.name;
        EXPECT_EQ(LinkCount(level, drawNode, m), 1) << c.name;
        EXPECT_EQ(level.nodes[rampFoot].links[0].target, c.junction ? m : rampTop) << c.name;
        if (c.junction) {
            EXPECT_EQ(LinkCount(level, m, rampTop), 1) << c.name;
            // One arrival is the lower half of the ramp, the other is the drawn stroke.
            EXPECT_EQ(node.inDegree, 2) << c.name;
            EXPECT_EQ(level.nodes[rampTop].inDegree, 1) << c.name;
        }
    }
}

TEST_F(RoadGraphTest, FindPath)
{
    // S links to A then B; both reach G at the same cost. The last link is followed
    // first, so the tie goes to B.
    Level& level = BuildEmpty();
    // A and B mirror each other across y 0, so all four links have equal length and the two routes
    // tie.
    int S = Node(level, 0, 0), A = Node(level, 30, -30), B = Node(level, 30, 30), G = Node(level, 60, 0);
    int lone = Node(level, 500, 500);
    level.AddLink(S, A);
    level.AddLink(S, B);
    level.AddLink(A, G);
    level.AddLink(B, G);
    // The path leaves out the start and includes the goal.
    EXPECT_EQ(level.FindPath(S, G), (std::vector<int>{B, G}));
    // An empty path covers several cases: already there, unreachable, against the link direction,
    // or an invalid start.
    EXPECT_TRUE(level.FindPath(S, S).empty());
    EXPECT_TRUE(level.FindPath(S, lone).empty());
    EXPECT_TRUE(level.FindPath(G, S).empty());
    EXPECT_TRUE(level.FindPath(-1, G).empty());

    // A cheaper route found later replaces the first one.
    level.nodes[S].links[1].cost = 50;
    EXPECT_EQ(level.FindPath(S, G), (std::vector<int>{A, G}));
    // Routes that cost the search's infinity or more do not exist.
    level.nodes[S].links[0].cost = 100000;
    level.nodes[S].links[1].cost = 100000;
    EXPECT_TRUE(level.FindPath(S, G).empty());
}

TEST_F(RoadGraphTest, SegmentCrossesRect)
{
    // The lot spans x 100..150 and y 100..140.
    Lot lot;
    lot.x = 100;
    lot.y = 100;
    lot.w = 50;
    lot.h = 40;
    struct Case {
        const char* name;
        Vec2 a, b;
        bool crosses;
    } cases[] = {
        {"through", {90, 120}, {160, 120}, true},
        {"into", {120, 90}, {120, 110}, true},
        {"wholly inside", {110, 110}, {130, 130}, false},
        {"left of it", {50, 90}, {99, 160}, false},
        {"along the right edge and beyond", {150, 90}, {150, 150}, false},
        {"corner cut", {95, 110}, {110, 95}, true},
    };
    // Only crossing an edge counts: a segment wholly inside gives false, as does one running along
    // the edge at x 150. The corner cut has both ends outside but passes through (100, 105) and
    // (105, 100).
    for (const Case& c : cases)
        EXPECT_EQ(SegmentCrossesRect(c.a, c.b, lot), c.crosses) << c.name;
}
