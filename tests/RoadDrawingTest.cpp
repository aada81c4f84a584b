/*
 * Drives a level's road tool through pointer presses, drag steps and releases, and checks the
 * nodes, links, concrete, sounds and stroke log that result. A typical case enters a fresh level,
 * lays existing roads with Chain, then calls Press, Drag and Release in that order. The stroke's
 * state sits in globals such as drawNode, strokeActive, dragging and currentLayer, so tests read
 * or set them directly, and entering a level is what stops one case's stroke from reaching the
 * next. The stroke log is a flat list of pairs, a head and a node number, where node -1 lifts the
 * pen. The final test saves a drawn network and expects the loaded log to rebuild the same meshes.
 */
#include "LevelFixture.h"
#include "RoadBuilder.h"
#include "TempDir.h"
#include "ToolStateGuard.h"

#include <SDL.h>

#include <cstring>
#include <functional>

#include "base/Paths.h"
#include "game/LevelFile.h"
#include "game/StrokeLog.h"

namespace {

using Log = std::vector<int16_t>;

// Splits pointer handling into single steps, so a case can stop between the press, a drag step and
// the release and look at the globals. Node numbers in the expectations follow from laying order:
// roads laid by Chain before the press take the low numbers, and the stroke's own nodes come after
// them.
class RoadDrawingTest : public LevelFixture {
protected:
    void TearDown() override
    {
        // Cars sit in the shared carPool and a level only links them into its list, so each level
        // gives its cars back here, while the fixture still holds the levels.
        for (auto& level : levels)
            level->ClearCars();
        LevelFixture::TearDown();
    }

    // Entering resets the drawing globals (drawNode, strokeActive, dragging, currentLayer,
    // lastPaveTick), which lets table cases run one after another in a single test. It leaves
    // junctionNode and nodesThisPress as they were, so a case must not expect those to start from
    // a fixed value.
    Level& Open(Level& level)
    {
        level.Enter(false);
        return level;
    }
    Level& OpenEmpty() { return Open(BuildEmpty()); }

    // The pointer goes down at q on this tick, as the toolbar's dispatch passes it on.
    void Press(Level& level, Vec2 q)
    {
        input.pointerX[0] = q.x;
        input.pointerY[0] = q.y;
        // TrackPointer must see the pressed flag: on a press it puts smoothedPointer right on q,
        // while without it the pointer would only move a third of the way from its previous spot,
        // and PressField would get the wrong position.
        input.pointerPressed[0] = 1;
        input.pointerDown[0] = 1;
        level.TrackPointer();
        level.PressField(smoothedPointer);
        // A press lasts one tick, so the flag is dropped here, while pointerDown stays set until
        // Release.
        input.pointerPressed[0] = 0;
    }
    // Drag ticks move the dozer to the given spot at once (the pointer already smoothed).
    void Drag(Level& level, Vec2 dozer, int tick = 100)
    {
        // Adding dragOffset cancels the gap between pointer and dozer that the press left, so the
        // argument is where the dozer goes. After a press at x 162 that picked up a node at 160,
        // the offset is 2 and a dozer at 200 needs the pointer at 202.
        smoothedPointer = Vec2{dozer.x + dragOffset.x, dozer.y + dragOffset.y};
        level.DragStroke(tick);
    }
    void Release(Level& level, Vec2 dozer, int tick = 100)
    {
        // The release tick runs a drag step before ReleaseField, with pointerReleased already set.
        // That flag changes what the drag lays: a single node at the dozer instead of one every 20
        // units. Only then does ReleaseField look for a road to join, starting from that last
        // node.
        input.pointerDown[0] = 0;
        input.pointerReleased[0] = 1;
        Drag(level, dozer, tick);
        level.ReleaseField();
        input.pointerReleased[0] = 0;
    }

    // The log written since `from` entries.
    static Log Since(const Level& level, size_t from)
    {
        // Take `from` as strokeLog.size() before the action under test; it counts single entries,
        // two for each logged point, and must not exceed the current size.
        return Log(level.strokeLog.begin() + (long)from, level.strokeLog.end());
    }
    static void ExpectAt(const Level& level, int n, float x, float y, int layer, const char* what = "")
    {
        // A failed ASSERT leaves only this helper, not the calling test. That is enough to keep
        // the lines below from indexing past the nodes.
        ASSERT_LT(n, (int)level.nodes.size()) << what;
        EXPECT_FLOAT_EQ(level.nodes[n].x, x) << what << " node " << n;
        EXPECT_FLOAT_EQ(level.nodes[n].y, y) << what << " node " << n;
        EXPECT_EQ(level.nodes[n].layer, layer) << what << " node " << n;
    }

    // guard.spy records the sounds played. Tests clear spy.played after their set-up, so that
    // counts cover just the action being checked.
    ToolStateGuard guard;
};

// The last node of a lane stub, walking its main links.
int LaneLast(const Level& level, int node)
{
    // Follows links[0] alone and stops at a node without links. It would not end on a ring, and
    // once the lane has been joined to another road it walks on into that road, so call it while
    // the lane is still a stub.
    while (!level.nodes[node].links.empty())
        node = level.nodes[node].links[0].target;
    return node;
}

// The first node of the lane that ends at road k's outbound node.
int LaneFirst(const Level& level, int k)
{
    // Roads store their outbound lane's last node but not its first, so this tries each node
    // without an incoming link and walks forward to see where it ends. Once something links into
    // the lane's start its inDegree is no longer 0 and the search gives -1.
    for (int n = 0; n < (int)level.nodes.size(); ++n)
        if (level.nodes[n].inDegree == 0 && LaneLast(level, n) == level.roadEnds[k].outNode)
            return n;
    return -1;
}

// The drag to x 350 lays 300, 320 and 340 and leaves the last 10 units open. The release at 390 is
// then 50 units on, yet adds one node, not two at 360 and 380 plus a remainder; at 343 the 3 units
// left are too short for a node.
TEST_F(RoadDrawingTest, DragLaysANodeEvery20UnitsAndReleaseLaysTheLastAtTheDozer)
{
    struct Case {
        const char* name;
        float releaseX;
        size_t nodes;
    } cases[] = {
        {"50 units on: one node at the dozer", 390, 4},
        {"3 units on: nothing", 343, 3},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        Press(level, {300, 300});
        Drag(level, {350, 300});
        ASSERT_EQ(level.nodes.size(), 3u) << c.name;
        ExpectAt(level, 0, 300, 300, 0, c.name);
        ExpectAt(level, 1, 320, 300, 0, c.name);
        ExpectAt(level, 2, 340, 300, 0, c.name);
        EXPECT_EQ(level.nodes[0].links[0].target, 1);
        EXPECT_EQ(level.nodes[1].links[0].target, 2);
        EXPECT_EQ(drawNode, 2);
        // The press point is free and each ground step costs 1, so three nodes make 2.
        EXPECT_EQ(level.concreteUsed, 2);
        // The pair {0, -1} starts a new strip on layer 0, then each node follows as {0, node}.
        EXPECT_EQ(level.strokeLog, (Log{0, -1, 0, 0, 0, 1, 0, 2})) << c.name;

        Release(level, {c.releaseX, 300});
        ASSERT_EQ(level.nodes.size(), c.nodes) << c.name;
        if (c.nodes == 4)
            ExpectAt(level, 3, 390, 300, 0, c.name);
        // Nothing to join: the stroke waits for the next press.
        EXPECT_TRUE(strokeActive) << c.name;
        EXPECT_FALSE(dragging) << c.name;
    }
}

// The road runs from x 100 to 300 with nodes every 20 units, so x 162 picks node 3 at 160. x 282
// lies at node 9, but the stroke takes node 10, the dead end one further on, so that drawing
// extends the road instead of branching just before its end. Node 0 has no incoming link and is
// not picked up; that press starts in open ground.
TEST_F(RoadDrawingTest, PressBeginsAtARoadNodeOrItsDeadEnd)
{
    struct Case {
        const char* name;
        Vec2 press;
        int layer;
        int node;
        // When a node is picked up the log first gets the node before it, as in {0, 2, 0, 3}, so
        // the new strip has a direction to leave that node in. In open ground only the pen-up is
        // written.
        Log log;
    } cases[] = {
        {"inside the road", {162, 203}, 0, 3, {0, -1, 0, 2, 0, 3}},
        {"one short of the dead end", {282, 201}, 0, 10, {0, -1, 0, 9, 0, 10}},
        {"an elevated road", {162, 203}, 1, 3, {1, -1, 1, 2, 1, 3}},
        {"the road's first node, which nothing reaches", {101, 200}, 0, -1, {0, -1}},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        Chain(level, {100, 200}, {300, 200}, 10, c.layer);
        guard.spy.played.clear();
        Press(level, c.press);
        EXPECT_TRUE(strokeActive && dragging) << c.name;
        EXPECT_EQ(drawNode, c.node) << c.name;
        EXPECT_EQ(level.strokeLog, c.log) << c.name;
        EXPECT_EQ(guard.spy.Count(kSoundPlacedozer), 1) << c.name;
        // The dozer's sound has to be the first one played, ahead of the kerchunk of the ripple
        // that a picked-up node triggers.
        EXPECT_EQ(guard.spy.played[0].volume, 75) << c.name;
        if (c.node == -1) {
            EXPECT_FLOAT_EQ(cursorPos.x, c.press.x) << c.name;
            EXPECT_EQ(guard.spy.Count(kSoundKerchunk), 0) << c.name;
            continue;
        }
        EXPECT_EQ(currentLayer, c.layer) << c.name;
        EXPECT_EQ(junctionNode, c.node) << c.name;
        EXPECT_FLOAT_EQ(cursorPos.x, level.nodes[c.node].x) << c.name;
        EXPECT_FLOAT_EQ(cursorPos.y, 200.0f) << c.name;
        EXPECT_EQ(rippleFrame, 0) << c.name;
        EXPECT_EQ(rippleKind, 0) << c.name;
        EXPECT_EQ(guard.spy.Count(kSoundKerchunk), 1) << c.name;
        // The pointer keeps its offset from the node it picked up.
        EXPECT_FLOAT_EQ(dragOffset.x, c.press.x - cursorPos.x) << c.name;
    }
}

// The stroke starts as node 9 at x 200 and lays 10 to 13 up to x 280; the step to x 300 lands on
// the road between node 3 at y 220 and node 4 at y 260. The link is split there, and the split
// point becomes the stroke's own node, so no second node lies on top of it.
TEST_F(RoadDrawingTest, CrossingMakesAJunctionAndANearStepFollowsTheRoad)
{
    struct Case {
        const char* name;
        Vec2 next;
        bool follows;
    } cases[] = {
        {"aimed 1 unit from the road's next node", {300, 261}, true},
        {"aimed straight on across the road", {320, 241}, false},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        Chain(level, {300, 100}, {300, 420}, 8); // nodes 0..8, every 40 units down
        Press(level, {200, 241});
        Drag(level, {300, 241});
        // The fifth step meets the road: a junction on its link 3 -> 4.
        ASSERT_EQ(level.nodes.size(), 15u) << c.name;
        const int m = 14;
        ExpectAt(level, m, 300, 241, 0, c.name);
        EXPECT_EQ(drawNode, m) << c.name;
        EXPECT_EQ(junctionNode, m) << c.name;
        EXPECT_EQ(level.nodes[3].links[0].target, m) << c.name;
        EXPECT_EQ(level.nodes[m].links[0].target, 4) << c.name;
        EXPECT_EQ(level.nodes[13].links[0].target, m) << c.name;
        // One link comes from node 3 on the road and one from node 13 of the stroke.
        EXPECT_EQ(level.nodes[m].inDegree, 2) << c.name;

        const int concrete = level.concreteUsed;
        const int steps = nodesThisPress;
        const size_t logged = level.strokeLog.size();
        // Both targets are about one step from the junction at (300, 241). (300, 261) is 1 unit
        // from node 4, so the stroke moves along the existing link: no node, no concrete and no
        // step counted, and the log lifts the pen and starts again at 4. (320, 241) is some 28
        // units from node 4 and gets a new node.
        Drag(level, c.next);
        if (c.follows) {
            EXPECT_EQ(level.nodes.size(), 15u) << c.name;
            EXPECT_EQ(drawNode, 4) << c.name;
            EXPECT_EQ(junctionNode, 4) << c.name;
            EXPECT_EQ(level.concreteUsed, concrete) << c.name;
            EXPECT_EQ(nodesThisPress, steps) << c.name;
            EXPECT_EQ(Since(level, logged), (Log{0, -1, 0, 4})) << c.name;
        } else {
            EXPECT_EQ(level.nodes.size(), 16u) << c.name;
            EXPECT_EQ(drawNode, 15) << c.name;
            EXPECT_EQ(junctionNode, -1) << c.name;
            EXPECT_EQ(level.concreteUsed, concrete + 1) << c.name;
        }
    }
}

// The press at x 200 finds no node, but the road at x 180 lies on the stroke's line extended
// backwards. The first drag step splits link 1 -> 2 at (180, 250) and links that new node 4
// straight to node 5 at x 220, so no node is laid at the press point itself. The stroke also takes
// over the road's layer.
TEST_F(RoadDrawingTest, FreshStrokeStartsOnARoadCrossedJustBehindThePress)
{
    for (bool stripOpen : {false, true}) {
        Level& level = OpenEmpty();
        const int first = Chain(level, {180, 100}, {180, 400}, 3, 1); // elevated, 20 units behind the press
        if (stripOpen) {
            // Left open by an earlier stroke on that layer: closed before the new one starts.
            level.StrokePenUp(1);
            level.StrokePoint(1, first, 0);
        }
        const size_t logged = level.strokeLog.size();
        Press(level, {200, 250});
        Drag(level, {240, 250});
        // The first step split the road where the stroke's line crosses it.
        ExpectAt(level, 4, 180, 250, 1);
        EXPECT_EQ(level.nodes[4].inDegree, 1);
        EXPECT_EQ(currentLayer, 1);
        ExpectAt(level, 5, 220, 250, 1);
        ExpectAt(level, 6, 240, 250, 1);
        // The road's own continuation to node 2 keeps links[0], the main link, and the branch is
        // appended behind it. LaneLast and other walks along links[0] therefore stay on the road.
        EXPECT_EQ(level.nodes[4].links.back().target, 5);
        // Two steps on layer 1 at 2 each; the split is free.
        EXPECT_EQ(level.concreteUsed, 4);
        // The stroke branches off at 4, so 6 carries the layer's arrow.
        const int16_t arrow = StrokeHead(1, 3);
        // With nothing open, the log holds just the pen-up for layer 1. With a strip open, the
        // press's {0, -1} stays in the log as well, ahead of that pen-up, so replaying cannot run
        // the old strip on into the new one.
        const Log expected = stripOpen ? Log{0, -1, 1, -1, 1, 4, 1, 5, arrow, 6} : Log{0, -1, 1, 4, 1, 5, arrow, 6};
        EXPECT_EQ(Since(level, logged), expected) << stripOpen;
    }
}

// Holding button 1 raises the whole stroke, its press point included, to layer 1, where a step
// costs 2: two steps make 4. With noRamps set the button has no effect and the same steps cost 2.
// currentLayer stays 0 in both cases, because the raise lasts only while the button is held.
TEST_F(RoadDrawingTest, RightButtonLaysTheLayerAboveWithoutChangingIt)
{
    struct Case {
        const char* name;
        uint8_t noRamps;
        int layer;
        int concrete;
    } cases[] = {
        {"ramps allowed", 0, 1, 4},
        {"a level without ramps", 1, 0, 2},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        level.noRamps = c.noRamps;
        Press(level, {300, 300});
        input.pointerDown[1] = 1;
        Drag(level, {340, 300});
        input.pointerDown[1] = 0;
        ASSERT_EQ(level.nodes.size(), 3u) << c.name;
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(level.nodes[n].layer, c.layer) << c.name << " node " << n;
        EXPECT_EQ(level.concreteUsed, c.concrete) << c.name;
        EXPECT_EQ(currentLayer, 0) << c.name;
    }
}

// The press is 80 units above the toolbar lot's top edge and the drag stops 40 above it, all on
// layer 1. When the button is let go with the dozer 10 units inside the lot, the stroke ends
// before laying even the steps that would still fit outside. Unlike a refused step, this is
// silent: no hitwall, no log entry.
TEST_F(RoadDrawingTest, ElevatedStrokeLetDownOverALotEnds)
{
    Level& level = OpenEmpty();
    const Lot toolbar = level.lots.back();
    const float x = (float)toolbar.x + 100.0f, y = (float)toolbar.y;
    Press(level, {x, y - 80});
    input.pointerDown[1] = 1;
    Drag(level, {x, y - 40});
    ASSERT_EQ(level.nodes.size(), 3u);
    EXPECT_EQ(level.nodes[2].layer, 1);
    input.pointerDown[1] = 0;
    const size_t logged = level.strokeLog.size();
    guard.spy.played.clear();
    Drag(level, {x, y + 10});
    EXPECT_FALSE(strokeActive);
    EXPECT_FALSE(dragging);
    EXPECT_EQ(drawNode, -1);
    EXPECT_EQ(level.nodes.size(), 3u);
    EXPECT_EQ(level.strokeLog.size(), logged);
    EXPECT_TRUE(guard.spy.played.empty());
}

// Node 0 at x 400 has no incoming link, so a stroke may run into it. The stroke's nodes are 6 to
// 9, ending at x 360; with the dozer at 390, 10 units short of node 0, the link 9 -> 0 is made at
// once and spans 40 units without a node between. The log then adds node 1, so the strip leads on
// into the road.
TEST_F(RoadDrawingTest, DozerNearARoadsFirstNodeClosesIntoIt)
{
    struct Case {
        const char* name;
        int roadLayer;
        Log log;
    } cases[] = {
        {"a road on the stroke's layer", 0, {0, 0, 0, 1}},
        // The closing link is drawn on the road's layer, from the node before the stroke's end.
        {"an elevated road", 1, {1, -1, 1, 8, 1, 9, 1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        Chain(level, {400, 300}, {500, 300}, 5, c.roadLayer); // node 0 has no incoming link
        Press(level, {300, 300});
        Drag(level, {360, 300});
        ASSERT_EQ(drawNode, 9) << c.name;
        const size_t logged = level.strokeLog.size();
        const int concrete = level.concreteUsed;
        Drag(level, {390, 300});
        EXPECT_EQ(level.nodes.size(), 10u) << c.name;
        EXPECT_EQ(level.nodes[9].links[0].target, 0) << c.name;
        EXPECT_EQ(level.nodes[0].inDegree, 1) << c.name;
        EXPECT_EQ(Since(level, logged), c.log) << c.name;
        EXPECT_EQ(currentLayer, c.roadLayer) << c.name;
        // One ground step costs 1 even when the road joined is elevated, although currentLayer has
        // changed to the road's layer by then.
        EXPECT_EQ(level.concreteUsed, concrete + 1) << c.name; // charged on the drag layer
        EXPECT_FALSE(strokeActive) << c.name;
        EXPECT_FALSE(dragging) << c.name;
        EXPECT_EQ(drawNode, -1) << c.name;
        EXPECT_EQ(rippleKind, 0) << c.name;
        EXPECT_FLOAT_EQ(ripplePos.x, 400.0f) << c.name;
    }
}

// A strip changing layer mid-stroke restarts at the stroke's end, led in from the node before.
TEST_F(RoadDrawingTest, DragLayerChangesRestartTheStripFromTheNodeBefore)
{
    // Going up and coming down are not mirror images. Raising lifts the stroke's end, node 2, to
    // layer 1 along with the new node; lowering leaves node 3 on layer 1 and puts only node 4 on
    // the ground. Either way both strips share the end node, so the road surface has no gap at the
    // change.
    Level& level = OpenEmpty();
    Press(level, {300, 300});
    Drag(level, {340, 300});
    ASSERT_EQ(drawNode, 2);
    size_t logged = level.strokeLog.size();
    input.pointerDown[1] = 1;
    Drag(level, {360, 300});
    // Raised: the end goes up with the strip.
    EXPECT_EQ(level.nodes[2].layer, 1);
    ExpectAt(level, 3, 360, 300, 1);
    EXPECT_EQ(Since(level, logged), (Log{1, -1, 1, 1, 1, 2, 1, 3}));
    // Two ground steps at 1 each, then one raised step at 2.
    EXPECT_EQ(level.concreteUsed, 2 + 2);

    logged = level.strokeLog.size();
    input.pointerDown[1] = 0;
    Drag(level, {380, 300});
    // Let down: the end keeps its layer and the ground strip starts there.
    EXPECT_EQ(level.nodes[3].layer, 1);
    ExpectAt(level, 4, 380, 300, 0);
    EXPECT_EQ(Since(level, logged), (Log{0, -1, 0, 2, 0, 3, 0, 4}));
    EXPECT_EQ(level.concreteUsed, 4 + 1);
    EXPECT_EQ(currentLayer, 0);

    // Raised at a junction whose node below leads elsewhere: the road's own node before it leads in.
    Level& branch = OpenEmpty();
    Chain(branch, {300, 100}, {300, 420}, 8); // nodes 0..8, every 40 units down
    // The split at (300, 240) creates node 9 between 3 and 4. Its number follows 8, the road's far
    // end at y 420, so taking "end minus one" as the lead-in would draw a strip across from there;
    // the expected log starts at 3, the node that links into 9.
    ASSERT_EQ(branch.SplitLinkAtCrossing(0, {280, 240}, {320, 240}), 9);
    Press(branch, {300, 240});
    ASSERT_EQ(drawNode, 9);
    logged = branch.strokeLog.size();
    input.pointerDown[1] = 1;
    Drag(branch, {320, 240});
    input.pointerDown[1] = 0;
    EXPECT_EQ(branch.nodes[9].layer, 1);
    ExpectAt(branch, 10, 320, 240, 1);
    EXPECT_EQ(Since(branch, logged), (Log{1, -1, 1, 3, 1, 9, 1, 10}));
}

// The press at (161, 201) picks up node 3, and 60 units of drag lay nodes 11, 12 and 13; the arrow
// belongs on 12, the second one after the branch. A stroke from open ground gets none. The drag is
// measured from cursorPos because the press may have moved the dozer onto a node.
TEST_F(RoadDrawingTest, SecondNodeAfterABranchCarriesTheArrow)
{
    struct Case {
        const char* name;
        Vec2 press;
        int arrowNode;
    } cases[] = {
        {"branching off a road", {161, 201}, 12},
        {"open ground", {161, 121}, -1},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        Chain(level, {100, 200}, {300, 200}, 10);
        const size_t logged = level.strokeLog.size();
        const size_t arrows = level.layerMeshes[0].arrows.size();
        Press(level, c.press);
        Drag(level, {cursorPos.x, cursorPos.y + 60});
        const Log log = Since(level, logged);
        int arrowCount = 0, arrowNode = -1;
        // Heads sit at even places and node numbers at odd ones. An arrow is packed into the head
        // together with the layer, as StrokeHead(0, 2) on the ground.
        for (size_t i = 0; i + 1 < log.size(); i += 2) {
            if (StrokeHeadArrow(log[i]) != 0) {
                ++arrowCount;
                arrowNode = log[i + 1];
                EXPECT_EQ(log[i], StrokeHead(0, 2)) << c.name;
            }
        }
        EXPECT_EQ(arrowCount, c.arrowNode == -1 ? 0 : 1) << c.name;
        EXPECT_EQ(arrowNode, c.arrowNode) << c.name;
        // The mesh has to gain just as many arrows as the log, since a loaded level draws them
        // from the log alone.
        EXPECT_EQ(level.layerMeshes[0].arrows.size(), arrows + (size_t)arrowCount) << c.name;
    }
}

// Entering set lastPaveTick to 0, so tick 10 sounds. Tick 13 is 3 later and silent, 14 is 4 after
// the last sound and plays, 17 is again 3 later and silent. Each drag advances 20 units, so every
// tick does lay road and only the interval holds the sound back.
TEST_F(RoadDrawingTest, PavingSoundsAtMostEveryFourTicksPitchedByLayer)
{
    Level& level = OpenEmpty();
    Press(level, {300, 300});
    guard.spy.played.clear();
    const int ticks[] = {10, 13, 14, 17};
    float x = 300;
    for (int t : ticks) {
        x += 20;
        Drag(level, {x, 300}, t);
    }
    std::vector<float> pitches;
    for (const PlayedSound& s : guard.spy.played)
        if (s.id == kSoundPave2) {
            EXPECT_EQ(s.volume, 100);
            pitches.push_back(s.pitch);
        }
    EXPECT_EQ(pitches, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(lastPaveTick, 14);

    // The press picks up node 2 of a road on layer 2, so the one step after it is paved there and
    // sounds at pitch 1.2 instead of 1.0.
    Level& high = OpenEmpty();
    Chain(high, {100, 100}, {200, 100}, 5, 2);
    Press(high, {140, 102});
    guard.spy.played.clear();
    Drag(high, {140, 120}, 10);
    ASSERT_EQ(guard.spy.Count(kSoundPave2), 1);
    EXPECT_FLOAT_EQ(guard.spy.played.back().pitch, 1.2f);
}

// A ramp raises the stroke's end and adds two pieces of 20 units on the new layer. From x 950 the
// first piece would reach 970, past the field's 960: then no node is added and drawNode becomes
// -1, but the end stays raised, the concrete is charged and the stroke remains active on layer 1.
TEST_F(RoadDrawingTest, RampLaysTwoPiecesOrLeavesTheStrokeWithoutANode)
{
    struct Case {
        const char* name;
        float startX;
        bool laid;
    } cases[] = {
        {"room ahead", 300, true},
        {"the level's edge ahead", 930, false},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        Press(level, {c.startX, 300});
        Drag(level, {c.startX + 20, 300});
        ASSERT_EQ(drawNode, 1) << c.name;
        const size_t logged = level.strokeLog.size();
        guard.spy.played.clear();
        level.ChangeLayer(1);
        EXPECT_EQ(currentLayer, 1) << c.name;
        EXPECT_EQ(level.nodes[1].layer, 1) << c.name;
        EXPECT_EQ(level.concreteUsed, 1 + 2) << c.name;
        EXPECT_TRUE(strokeActive) << c.name;
        EXPECT_TRUE(guard.spy.played.empty()) << c.name;
        if (!c.laid) {
            EXPECT_EQ(level.nodes.size(), 2u) << c.name;
            EXPECT_EQ(drawNode, -1) << c.name;
            // The ground strip is closed, then a strip on layer 1 opens at the raised end. The
            // case with room has the same six entries and adds nodes 2 and 3.
            EXPECT_EQ(Since(level, logged), (Log{0, -1, 1, -1, 1, 1})) << c.name;
            continue;
        }
        ASSERT_EQ(level.nodes.size(), 4u) << c.name;
        ExpectAt(level, 2, c.startX + 40, 300, 1, c.name);
        ExpectAt(level, 3, c.startX + 60, 300, 1, c.name);
        EXPECT_EQ(drawNode, 3) << c.name;
        EXPECT_FLOAT_EQ(cursorPos.x, c.startX + 60) << c.name;
        EXPECT_EQ(Since(level, logged), (Log{0, -1, 1, -1, 1, 1, 1, 2, 1, 3})) << c.name;
    }
}

// The state is set by hand: the stroke ends at x 940 on layer 1 and the first piece down would
// land on 960, which is already outside the field. After that drawNode is -1 while the stroke is
// still active, so the next drag has no node to continue from and begins at pressPos, laying 500,
// 520 and 540 on the ground as nodes 2 to 4.
TEST_F(RoadDrawingTest, DragAfterARefusedRampDownStartsAFreshStripAtThePress)
{
    Level& level = OpenEmpty();
    const int top = Chain(level, {920, 300}, {940, 300}, 1, 1) + 1;
    drawNode = top;
    currentLayer = 1;
    strokeActive = true;
    pressPos = Vec2{500, 300};
    const size_t logged = level.strokeLog.size();
    level.ChangeLayer(-1); // the first piece would leave the field
    ASSERT_EQ(drawNode, -1);
    dragging = true;
    dragOffset = Vec2{0, 0};
    smoothedPointer = Vec2{540, 300};
    level.DragStroke(100);
    ExpectAt(level, 2, 500, 300, 0);
    ExpectAt(level, 4, 540, 300, 0);
    // The ground strip holding the ramp's top is closed before the new road.
    EXPECT_EQ(Since(level, logged), (Log{1, -1, 0, -1, 0, 1, 0, -1, 0, 2, 0, 3, 0, 4}));
}

// From 70 units above the lot the steps land at 50, 30 and 10 above it, and the next would be 10
// inside. The nodes already laid stay; only the stroke ends.
TEST_F(RoadDrawingTest, RefusedStepEndsTheStrokeWithHitwall)
{
    Level& level = OpenEmpty();
    const Lot toolbar = level.lots.back();
    const float x = (float)toolbar.x + 30.0f, y = (float)toolbar.y;
    Press(level, {x, y - 70});
    guard.spy.played.clear();
    Drag(level, {x, y + 10});
    // Three nodes short of the lot stay; the fourth step would enter it.
    EXPECT_EQ(level.nodes.size(), 4u);
    // The refused step is counted too: three laid and one refused.
    EXPECT_EQ(nodesThisPress, 4);
    EXPECT_FALSE(strokeActive);
    EXPECT_FALSE(dragging);
    EXPECT_EQ(drawNode, -1);
    EXPECT_EQ(guard.spy.Count(kSoundHitwall), 1);
    EXPECT_EQ(rippleKind, 1);
    EXPECT_FLOAT_EQ(ripplePos.y, y + 10);
}

// Starting 2 below the cap, the steps to x 320 and 340 use the rest. The cap is tested as concrete
// is added, so reaching it exactly already ends the stroke, and a later press is turned away
// without a sound.
TEST_F(RoadDrawingTest, ConcreteCapEndsTheStrokeAndRefusesPresses)
{
    Level& level = OpenEmpty();
    level.concreteUsed = kConcreteCapacity - 2;
    Press(level, {300, 300});
    Drag(level, {360, 300});
    // The second node reaches the cap and the third is never laid.
    EXPECT_EQ(level.nodes.size(), 3u);
    EXPECT_EQ(level.concreteUsed, kConcreteCapacity);
    EXPECT_EQ(statusMessage, "out of concrete.");
    EXPECT_EQ(messageTimer, 240);
    EXPECT_FALSE(strokeActive);
    EXPECT_FALSE(dragging);
    EXPECT_EQ(guard.spy.Count(kSoundHitwall), 1);

    guard.spy.played.clear();
    Press(level, {100, 100});
    EXPECT_FALSE(strokeActive);
    EXPECT_TRUE(guard.spy.played.empty());

    // AddConcrete adds the full amount and does not clamp: 674 + 3 gives 677 along with the
    // message. concreteFlash counts up from 0, and 10, the value Enter sets, means idle; so 10 and
    // 12 restart at 0 while 4 is left to run on.
    struct Case {
        int used, amount, after;
        bool capped;
        int flash, flashAfter;
    } cases[] = {
        {600, 2, 602, false, 10, 0}, {674, 3, 677, true, 12, 0}, // charged in full past the cap
        {500, 1, 501, false, 4, 4}, // a running flash is not restarted
    };
    for (const Case& c : cases) {
        statusMessage.clear();
        level.concreteUsed = c.used;
        concreteFlash = c.flash;
        level.AddConcrete(c.amount);
        EXPECT_EQ(level.concreteUsed, c.after) << c.used;
        EXPECT_EQ(statusMessage.empty(), !c.capped) << c.used;
        EXPECT_EQ(concreteFlash, c.flashAfter) << c.used;
    }
}

// Pairs are ordered, so three roads make 6 and two make 2. The first scan finds all but one pair
// and sends a demo car for each one that has a share; the second scan finds the last pair and
// completes the network. Road 0 without a share to road 2 lowers the count to 5, though the pair
// is still marked connected.
TEST_F(RoadDrawingTest, ConnectionScanSpawnsDemoCarsAndCompletesTheNetwork)
{
    struct Case {
        const char* name;
        int roads, cell;
        bool zeroShare; // road 0 sends nothing to road 2
        int pairs; // pairs with a share, each counted once
        const char* message;
        int gongs, carsAtEnd;
    } cases[] = {
        {"three roads", 3, 40, false, 6, "network complete.", 1, 5},
        {"two roads", 2, 40, false, 2, "", 0, 1},
        {"the intro level: a car for every pair", 3, kIntroCell, false, 6, "network complete.", 1, 6},
        {"a pair without a share: connected, never counted", 3, 40, true, 5, "network complete.", 1, 4},
    };
    for (const Case& c : cases) {
        AreaBuilder b;
        if (c.roads == 3)
            b.Road(0, 0, 4)
                .Shares({0, 50, c.zeroShare ? 0 : 50})
                .Road(1, 15, 4)
                .Shares({50, 0, 50})
                .Road(2, 7, 0)
                .Shares({50, 50, 0});
        else
            b.Road(0, 0, 4).Shares({0, 50}).Road(1, 15, 4).Shares({50, 0});
        Level& level = Build(b.def, c.cell);
        level.ResetNetwork();
        Open(level);
        ASSERT_EQ(level.pairsLeft, c.pairs) << c.name;
        guard.spy.played.clear();
        statusMessage = "before";
        // The lane ends are gathered before any link is added, because LaneLast and LaneFirst give
        // the right nodes only while the lanes are separate stubs.
        int inLast[3], outFirst[3];
        for (int k = 0; k < c.roads; ++k) {
            inLast[k] = LaneLast(level, level.roadEnds[k].inNode);
            outFirst[k] = LaneFirst(level, k);
            ASSERT_NE(outFirst[k], -1) << c.name;
        }
        // Left out for the second scan: 2 -> 1 with three roads, 1 -> 0 with two. Lanes are linked
        // pair by pair rather than through a shared hub, which would connect that pair as well.
        const int lastFrom = c.roads - 1, lastTo = c.roads - 2;
        for (int i = 0; i < c.roads; ++i)
            for (int j = 0; j < c.roads; ++j)
                if (i != j && !(i == lastFrom && j == lastTo))
                    level.AddLink(inLast[i], outFirst[j]);
        level.FindNewConnections();
        EXPECT_EQ(level.pairsLeft, 1) << c.name;
        EXPECT_EQ(CarCount(level), c.pairs - 1) << c.name;
        EXPECT_EQ(level.roadEnds[1].flashFrames, 0) << c.name; // its sign flashes for the car
        EXPECT_FALSE(level.networkComplete) << c.name;
        EXPECT_EQ(statusMessage, "before") << c.name;
        if (c.zeroShare) {
            EXPECT_EQ(level.roadEnds[0].connected[2], 1) << c.name;
        }

        // 10 is the idle value, so a 0 after the scan can only come from a new car for this road.
        level.roadEnds[lastTo].flashFrames = 10;
        level.AddLink(inLast[lastFrom], outFirst[lastTo]);
        level.FindNewConnections();
        EXPECT_EQ(level.pairsLeft, 0) << c.name;
        EXPECT_TRUE(level.networkComplete) << c.name;
        EXPECT_EQ(level.roadEnds[lastFrom].connected[lastTo], 1) << c.name;
        // None for the pair that completed it, but in the intro level.
        EXPECT_EQ(CarCount(level), c.carsAtEnd) << c.name;
        EXPECT_EQ(level.roadEnds[lastTo].flashFrames, c.carsAtEnd == c.pairs ? 0 : 10) << c.name;
        EXPECT_EQ(statusMessage, c.message) << c.name;
        EXPECT_EQ(messageTimer, 240) << c.name;
        EXPECT_EQ(guard.spy.Count(kSoundCoolgong), c.gongs) << c.name;
        // Clears the pool's cars before the next case builds its level.
        level.ClearCars();
    }
}

// Node 2 of the chain lies at (500, 250), close to the press at (502, 255) and inside the lot. The
// press is accepted only when the lot can be bridged and the node is above the ground; failing
// either one, nothing starts and nothing sounds.
TEST_F(RoadDrawingTest, PressOverABridgeableLotNeedsAnElevatedNode)
{
    // Lots of 3 x 2 cells from (420, 192) to (600, 320).
    struct Case {
        const char* name;
        int style;
        int nodeLayer;
        bool accepted;
    } cases[] = {
        {"bridgeable, no node", 30, -1, false},
        {"bridgeable, a ground node", 30, 0, false},
        {"bridgeable, an elevated node", 30, 1, true},
        {"solid, an elevated node", 1, 1, false},
    };
    for (const Case& c : cases) {
        Level& level = Open(Build(AreaBuilder().Object(7, 7, 3, 3, 2, c.style).def));
        if (c.nodeLayer != -1)
            Chain(level, {460, 250}, {540, 250}, 4, c.nodeLayer);
        guard.spy.played.clear();
        Press(level, {502, 255});
        EXPECT_EQ(strokeActive, c.accepted) << c.name;
        EXPECT_EQ(dragging, c.accepted) << c.name;
        EXPECT_EQ(drawNode, c.accepted ? 2 : -1) << c.name;
        EXPECT_EQ(guard.spy.played.empty(), !c.accepted) << c.name;
    }
}

// On release the stroke looks for a road to end in. If its line meets one shortly ahead, that link
// is split, here at (355, 300) into node 7. Otherwise a nearby node is used, but the link goes to
// the node after it, so traffic merges forwards. With neither, the stroke stays active, waiting to
// be resumed.
TEST_F(RoadDrawingTest, ReleaseJoinsARoadAheadOrTheNodeAfterOneNearby)
{
    // A road whose node b lies 10 units beside the dozer: the join goes to the node after b.
    auto besideTheDozer = [](Level& l, int afterLayer) {
        const int a = l.AddNode({390, 310}, 0), b = l.AddNode({340, 310}, 0), after = l.AddNode({340, 360}, afterLayer);
        l.AddLink(a, b);
        l.AddLink(b, after);
        // A strip left open on the layer above.
        l.StrokePenUp(1);
        // In the ramp case this open strip shows that the join writes its own pen-up {1, -1}
        // first; without it, the strip begun at a would run on into the stroke's end.
        l.StrokePoint(1, a, 0);
    };
    struct Case {
        const char* name;
        std::function<void(Level&)> lay;
        int strokeEnd, joinedTo;
        size_t nodes;
        Log tail;
    } cases[] = {
        // Crossed 15 units ahead of the stroke's end, between its nodes at y 280 and 310.
        {"a road ahead",
            [](Level& l) {
                Chain(l, {355, 250}, {355, 340}, 3);
            },
            6, 7, 8, {0, 6, 0, 7}},
        {"a node nearby", [&](Level& l) { besideTheDozer(l, 0); }, 5, 2, 6, {0, 5, 0, 2}},
        // The node after b is a ramp's top: the join is a new strip up there.
        {"a ramp nearby", [&](Level& l) { besideTheDozer(l, 1); }, 5, 2, 6, {0, 5, 1, -1, 1, 5, 1, 2}},
        {"nothing near", [](Level&) {}, 2, -1, 3, {0, 1, 0, 2}},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        c.lay(level);
        Press(level, {300, 300});
        Drag(level, {340, 300});
        ASSERT_EQ(drawNode, c.strokeEnd) << c.name;
        Release(level, {340, 300});
        ASSERT_EQ(level.nodes.size(), c.nodes) << c.name;
        // Only the end of the log is compared, since the stroke's own steps are logged before it.
        EXPECT_EQ(Since(level, level.strokeLog.size() - c.tail.size()), c.tail) << c.name;
        EXPECT_FALSE(dragging) << c.name;
        EXPECT_EQ(strokeActive, c.joinedTo == -1) << c.name;
        if (c.joinedTo == -1)
            continue;
        ASSERT_EQ(level.nodes[c.strokeEnd].links.size(), 1u) << c.name;
        EXPECT_EQ(level.nodes[c.strokeEnd].links[0].target, c.joinedTo) << c.name;
        EXPECT_EQ(drawNode, -1) << c.name;
        EXPECT_FLOAT_EQ(ripplePos.x, level.nodes[c.joinedTo].x) << c.name;
    }
}

TEST_F(RoadDrawingTest, PointerIsSmoothedAndLeavingTheFieldReleasesIt)
{
    Level& level = OpenEmpty();
    input.pointerX[0] = 300;
    input.pointerY[0] = 200;
    input.pointerPressed[0] = 1;
    level.TrackPointer();
    EXPECT_FLOAT_EQ(smoothedPointer.x, 300.0f);
    input.pointerPressed[0] = 0;
    input.pointerDown[0] = 1;
    input.pointerX[0] = 600;
    level.TrackPointer();
    EXPECT_FLOAT_EQ(smoothedPointer.x, 600.0f * 0.333f + 300.0f * 0.667f);
    EXPECT_FLOAT_EQ(smoothedPointer.y, 200.0f * 0.333f + 200.0f * 0.667f);
    EXPECT_EQ(input.pointerReleased[0], 0);

    for (Vec2 out : {Vec2{-1, 200}, Vec2{960, 200}, Vec2{300, -0.5f}, Vec2{300, 640}}) {
        input.pointerX[0] = out.x;
        input.pointerY[0] = out.y;
        input.pointerPressed[0] = 1;
        input.pointerDown[0] = 1;
        input.pointerReleased[0] = 0;
        level.TrackPointer();
        EXPECT_EQ(input.pointerPressed[0], 0) << out.x << "," << out.y;
        EXPECT_EQ(input.pointerDown[0], 0) << out.x << "," << out.y;
        EXPECT_EQ(input.pointerReleased[0], 1) << out.x << "," << out.y;
    }
}

// A released stroke with nothing to join stays paused at its dozer, here (340, 300). A press less
// than 21 units away takes it up again; exactly 21 does not. Resuming keeps drawNode and
// nodesThisPress, makes no dozer sound, and moves pressPos to the dozer instead of the pointer.
TEST_F(RoadDrawingTest, PressNearThePausedDozerResumesItsStroke)
{
    struct Case {
        const char* name;
        Vec2 press;
        bool resumes;
    } cases[] = {
        {"10 units from the dozer", {350, 300}, true},
        {"just inside 21 units", {340, 320.9f}, true},
        {"21 units away", {340, 321}, false},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        Press(level, {300, 300});
        Drag(level, {340, 300});
        Release(level, {340, 300});
        ASSERT_TRUE(strokeActive && !dragging) << c.name;
        ASSERT_EQ(level.nodes.size(), 3u) << c.name;
        guard.spy.played.clear();
        Press(level, c.press);
        EXPECT_TRUE(strokeActive && dragging) << c.name;
        // tapPending marks a resume that has not laid anything yet. A release while it is set ends
        // the stroke; laying a node clears it, after which a release pauses the stroke again.
        EXPECT_EQ(tapPending, c.resumes) << c.name;
        EXPECT_EQ(guard.spy.Count(kSoundPlacedozer), c.resumes ? 0 : 1) << c.name;
        if (!c.resumes) {
            // A new stroke in open ground; the old roads stay as laid.
            EXPECT_EQ(drawNode, -1) << c.name;
            EXPECT_EQ(nodesThisPress, 0) << c.name;
            EXPECT_FLOAT_EQ(cursorPos.y, c.press.y) << c.name;
            EXPECT_EQ(level.nodes.size(), 3u) << c.name;
            continue;
        }
        EXPECT_EQ(drawNode, 2) << c.name;
        EXPECT_EQ(nodesThisPress, 2) << c.name;
        EXPECT_FLOAT_EQ(pressPos.x, 340.0f) << c.name;
        EXPECT_FLOAT_EQ(pressPos.y, 300.0f) << c.name;
        EXPECT_FLOAT_EQ(dragOffset.x, c.press.x - 340.0f) << c.name;
        EXPECT_FLOAT_EQ(dragOffset.y, c.press.y - 300.0f) << c.name;
        // Released without laying a node, the resumed stroke ends.
        Release(level, {340, 300});
        EXPECT_FALSE(strokeActive) << c.name;
        EXPECT_EQ(level.nodes.size(), 3u) << c.name;
    }

    // A drag after the resume runs on from the stroke's end.
    Level& level = OpenEmpty();
    Press(level, {300, 300});
    Drag(level, {340, 300});
    Release(level, {340, 300});
    Press(level, {345, 300});
    Drag(level, {360, 300});
    ASSERT_EQ(level.nodes.size(), 4u);
    ExpectAt(level, 3, 360, 300, 0);
    EXPECT_EQ(level.nodes[2].links[0].target, 3);
    EXPECT_FALSE(tapPending);
    Release(level, {360, 300});
    EXPECT_TRUE(strokeActive);
}

// In this mode a tap at any distance resumes the paused stroke, so the tap itself has to decide.
// With no node laid, it carries the dozer and the press point to (600, 400) and the stroke stays
// open; with nodes laid, it finishes the stroke.
TEST_F(RoadDrawingTest, SmallScreenTapMovesTheDozerOrEndsTheStroke)
{
    smallScreenMode = 1;
    struct Case {
        const char* name;
        bool laidFirst;
        bool stillOpen;
    } cases[] = {
        {"before any node", false, true},
        {"after nodes were laid", true, false},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        Press(level, {300, 300});
        if (c.laidFirst)
            Drag(level, {340, 300});
        Release(level, cursorPos);
        ASSERT_TRUE(strokeActive) << c.name;
        // Far from the dozer, a tap still resumes the stroke in this mode.
        Press(level, {600, 400});
        EXPECT_TRUE(tapPending) << c.name;
        // The release is done by hand because the Release helper would run a drag step first, and
        // a tap has none.
        input.pointerDown[0] = 0;
        input.pointerReleased[0] = 1;
        level.ReleaseField();
        input.pointerReleased[0] = 0;
        EXPECT_EQ(strokeActive, c.stillOpen) << c.name;
        if (c.stillOpen) {
            EXPECT_FLOAT_EQ(cursorPos.x, 600.0f) << c.name;
            EXPECT_FLOAT_EQ(pressPos.y, 400.0f) << c.name;
        }
    }
}

// Runs the same press, drag and release through Level::Update, with the real smoothing in place of
// the Drag helper's direct jump. The remaining distance shrinks to two thirds each frame, so after
// 40 frames the dozer is a tiny fraction of a unit short of 400: enough for nodes up to 380 but
// not for the one at 400, which the release then lays.
TEST_F(RoadDrawingTest, StrokeDrawnThroughTheLevelsUpdate)
{
    Level& level = OpenEmpty();
    // The cursor's visibility belongs to SDL, not to the level, so it is read here and put back at
    // the end for the tests that follow.
    const int cursorBefore = SDL_ShowCursor(SDL_QUERY);
    int tick = 1;
    auto frame = [&](float x, bool down, bool pressed, bool released) {
        input.pointerX[0] = x;
        input.pointerY[0] = 300;
        input.pointerDown[0] = down;
        input.pointerPressed[0] = pressed;
        input.pointerReleased[0] = released;
        level.Update(tick++, 1.0f);
    };
    frame(300, true, true, false);
    EXPECT_TRUE(strokeActive && dragging);
    EXPECT_TRUE(level.nodes.empty()); // no drag step on the press tick
    for (int i = 0; i < 40; ++i)
        frame(400, true, false, false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    const size_t laid = level.nodes.size();
    EXPECT_EQ(laid, 5u); // the press point and 20, 40, 60, 80 units on
    frame(400, false, false, true);
    // The release lays the last node at the dozer, just short of the pointer.
    ASSERT_EQ(level.nodes.size(), laid + 1);
    EXPECT_NEAR(level.nodes.back().x, 400.0f, 0.01f);
    EXPECT_FALSE(dragging);
    EXPECT_TRUE(strokeActive);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    SDL_ShowCursor(cursorBefore);
}

// A running ripple of the same kind blocks a new one during frames 0 to 3, which keeps repeated
// triggers from restarting the ripple and its sound; from frame 4 on, or with the other kind, it
// starts over. When blocked, position and kind keep their old values too.
TEST_F(RoadDrawingTest, RippleRestartsUnlessTheSameKindIsInItsFirstFourFrames)
{
    struct Case {
        int frame, kindBefore, kind;
        bool starts;
    } cases[] = {
        {-1, 0, 0, true}, // idle
        {0, 0, 0, false}, {3, 1, 1, false}, {4, 0, 0, true}, {2, 0, 1, true}, // the other kind
    };
    for (const Case& c : cases) {
        rippleFrame = c.frame;
        rippleKind = c.kindBefore;
        ripplePos = Vec2{1, 2};
        guard.spy.played.clear();
        TriggerRipple(Vec2{50, 60}, c.kind);
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " kinds " << c.kindBefore << "," << c.kind);
        EXPECT_EQ(rippleFrame, c.starts ? 0 : c.frame);
        EXPECT_EQ(rippleKind, c.starts ? c.kind : c.kindBefore);
        EXPECT_FLOAT_EQ(ripplePos.x, c.starts ? 50.0f : 1.0f);
        EXPECT_FLOAT_EQ(ripplePos.y, c.starts ? 60.0f : 2.0f);
        ASSERT_EQ(guard.spy.played.size(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(guard.spy.played[0].id, kSoundKerchunk);
            EXPECT_EQ(guard.spy.played[0].volume, 100);
            EXPECT_EQ(guard.spy.played[0].pitch, 1.0f);
            EXPECT_EQ(guard.spy.played[0].pan, 0);
        }
    }
}

TEST_F(RoadDrawingTest, SystemCursorIsHiddenExactlyWhileDragging)
{
    Level& level = OpenEmpty();
    const int before = SDL_ShowCursor(SDL_QUERY);
    // The repeated values check that a second call in the same state leaves the cursor alone
    // rather than toggling it.
    for (bool held : {true, true, false, false, true, false}) {
        dragging = held;
        level.UpdateSystemCursor();
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), held ? SDL_DISABLE : SDL_ENABLE) << held;
    }
    SDL_ShowCursor(before);
}

// Every global gets a value other than the one Enter should give it, so a skipped reset shows.
// hudVisible is likewise set to the opposite of what each cell expects. The second group has to
// come through untouched. The argument of Enter picks the starting hudSlide: 64 for true, 0 for
// false.
TEST_F(RoadDrawingTest, EnterResetsTheEditingState)
{
    for (int cell : {kIntroCell, kFirstLevelCell}) {
        Level& level = BuildEmpty(cell);
        drawNode = 5;
        strokeActive = dragging = tapPending = true;
        currentLayer = 2;
        rippleFrame = 3;
        simState = Results;
        selectedSign = 2;
        altMenuOpen = true;
        speedSum = 5.0f;
        samples = 9;
        level.jamFrames = 20;
        lastPaveTick = 55;
        concreteFlash = 3;
        pressedToolButton = 1;
        hudVisible = cell == kIntroCell;
        // Left as they are.
        fastForward = 1;
        simTick = 77;
        junctionNode = 4;
        nodesThisPress = 6;
        arrowCountdown = 1;
        statusMessage = "kept";
        messageTimer = 99;
        level.Enter(true);
        EXPECT_TRUE(level.isActive);
        EXPECT_EQ(level.hudSlide, 64);
        EXPECT_EQ(level.jamFrames, 0);
        EXPECT_EQ(level.spawnRateIndex, 5);
        EXPECT_EQ(level.roadEnds[3].flashFrames, 10);
        EXPECT_EQ(drawNode, -1);
        EXPECT_FALSE(strokeActive || dragging || tapPending);
        EXPECT_EQ(currentLayer, 0);
        EXPECT_EQ(rippleFrame, -1);
        EXPECT_EQ(simState, Editing);
        EXPECT_EQ(selectedSign, -1);
        EXPECT_FALSE(altMenuOpen);
        EXPECT_EQ(speedSum, 0.0f);
        EXPECT_EQ(samples, 0);
        EXPECT_EQ(lastPaveTick, 0);
        EXPECT_EQ(concreteFlash, 10);
        EXPECT_EQ(pressedToolButton, -1);
        EXPECT_EQ(fastForward, 1);
        EXPECT_EQ(simTick, 77);
        EXPECT_EQ(junctionNode, 4);
        EXPECT_EQ(nodesThisPress, 6);
        EXPECT_EQ(arrowCountdown, 1);
        EXPECT_EQ(statusMessage, "kept");
        EXPECT_EQ(messageTimer, 99);
        // Enter does not reset fastForward, so the test clears it before the next cell.
        fastForward = 0;
        EXPECT_FLOAT_EQ(cursorPos.x, 480.0f);
        EXPECT_FLOAT_EQ(cursorPos.y, 320.0f);
        // The intro level shows its toolbar only once something is built.
        EXPECT_EQ(hudVisible, cell != kIntroCell);
        level.Enter(false);
        EXPECT_EQ(level.hudSlide, 0);
    }
}

// A link from the stroke's end to itself would be a loop of no length. Both searches can come up
// with that end: the snap at the dozer, 5 units from it, and the join, where the node beside the
// dozer at x 345 leads straight into it. In both cases nothing is linked or logged, and the stroke
// goes on.
TEST_F(RoadDrawingTest, StrokeEndIsNeverItsOwnTarget)
{
    struct Case {
        const char* name;
        bool release;
    } cases[] = {
        // The end was laid without a link into it, so the snap search finds it first.
        {"snap onto a node nothing reaches", false},
        // The node beside the dozer leads into the end, which the search does not exclude.
        {"join onto the node after one nearby", true},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        const int before = level.AddNode({340, 300}, 0);
        // This far-off node takes number 1, so the end is 2 and the node numbered just below it is
        // not the one that leads into it.
        level.AddNode({100, 500}, 0);
        const int end = level.AddNode({360, 300}, 0);
        if (c.release)
            level.AddLink(before, end);
        drawNode = end;
        strokeActive = dragging = true;
        nodesThisPress = 1;
        dragOffset = Vec2{0, 0};
        const size_t logged = level.strokeLog.size();
        if (c.release) {
            cursorPos = Vec2{345, 300};
            level.JoinStrokeEnd();
        } else {
            smoothedPointer = Vec2{365, 300};
            level.DragStroke(100);
        }
        EXPECT_TRUE(level.nodes[end].links.empty()) << c.name;
        EXPECT_EQ(level.nodes[end].inDegree, c.release ? 1 : 0) << c.name;
        EXPECT_EQ(drawNode, end) << c.name;
        EXPECT_TRUE(strokeActive) << c.name;
        EXPECT_EQ(level.strokeLog.size(), logged) << c.name;
        EXPECT_EQ(level.nodes.size(), 3u) << c.name;
    }
}

// ChangeLayer has to check the node and the target layer before it touches anything. With two
// nodes laid, number 7 does not exist, and layers run from 0 to 2; in each case even the concrete
// and currentLayer stay as they were.
TEST_F(RoadDrawingTest, RampOrDragWithoutAUsableNodeLeavesTheRoadsAlone)
{
    struct Case {
        const char* name;
        int node;
        int layer;
        int delta;
    } cases[] = {
        {"no node", -1, 0, 1},
        {"a node past the end", 7, 0, 1},
        {"above the top layer", 1, 2, 1},
        {"below the ground", 1, 0, -1},
    };
    for (const Case& c : cases) {
        Level& level = OpenEmpty();
        Chain(level, {300, 300}, {320, 300}, 1, c.layer);
        drawNode = c.node;
        currentLayer = c.layer;
        strokeActive = true;
        const size_t logged = level.strokeLog.size();
        level.ChangeLayer(c.delta);
        EXPECT_EQ(level.nodes.size(), 2u) << c.name;
        EXPECT_EQ(level.strokeLog.size(), logged) << c.name;
        EXPECT_EQ(level.concreteUsed, 0) << c.name;
        EXPECT_EQ(currentLayer, c.layer) << c.name;
        EXPECT_EQ(drawNode, c.node) << c.name;
    }

    // A drag from a node past the end starts afresh at the press point.
    Level& level = OpenEmpty();
    drawNode = 7;
    strokeActive = dragging = true;
    pressPos = Vec2{300, 300};
    dragOffset = Vec2{0, 0};
    smoothedPointer = Vec2{340, 300};
    level.DragStroke(100);
    ASSERT_EQ(level.nodes.size(), 3u);
    ExpectAt(level, 0, 300, 300, 0);
    ExpectAt(level, 2, 340, 300, 0);
    EXPECT_EQ(drawNode, 2);
}

// Replaying the log of a network drawn with the tool gives the very same meshes.
class DrawnNetworkFileTest : public RoadDrawingTest {
protected:
    // saveDir is pointed at the temporary folder so that Save and Load use files of the test's
    // own, and TearDown puts the old value back for later tests.
    void SetUp() override
    {
        RoadDrawingTest::SetUp();
        savedSaveDir = saveDir;
        saveDir = temp.path;
    }
    void TearDown() override
    {
        saveDir = savedSaveDir;
        RoadDrawingTest::TearDown();
    }
    TempDir temp;
    std::string savedSaveDir;
};

// Compares vertices and arrows byte for byte rather than within a tolerance: a replay makes the
// same calculations on the same points, so even a last-digit difference means that drawing and
// loading took different paths. The sizes are asserted first, which keeps memcmp inside both
// buffers.
void ExpectSameMesh(const RoadMesh& a, const RoadMesh& b, const char* what, int layer)
{
    ASSERT_EQ(a.vertices.size(), b.vertices.size()) << what << layer;
    EXPECT_EQ(memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vec2)), 0) << what << layer;
    EXPECT_EQ(a.indices, b.indices) << what << layer;
    ASSERT_EQ(a.arrows.size(), b.arrows.size()) << what << layer;
    if (!a.arrows.empty()) {
        EXPECT_EQ(memcmp(a.arrows.data(), b.arrows.data(), a.arrows.size() * sizeof(a.arrows[0])), 0) << what << layer;
    }
    EXPECT_EQ(a.pointCount, b.pointCount) << what << layer;
}

// Draws a network that uses strips on two layers, ramps up and down, a closing join, a branch with
// its arrow and a road passing under a bridge, then loads it into a second level built from the
// same def.
TEST_F(DrawnNetworkFileTest, SavedAndLoadedNetworkHasIdenticalMeshes)
{
    const AreaDef def = AreaBuilder().Road(0, 0, 4).Shares({0, 100}).Road(1, 15, 4).Shares({100, 0}).def;
    Level& drawn = Open(Build(def));
    drawn.ResetNetwork();
    const RoadNode& s = drawn.nodes[LaneLast(drawn, drawn.roadEnds[0].inNode)];
    // Positions are copied out before drawing, because strokes add nodes and the references s and
    // g should not be relied on after that.
    const Vec2 start = {s.x, s.y};
    const RoadNode& g = drawn.nodes[LaneFirst(drawn, 1)];
    const Vec2 goal = {g.x, g.y};
    const float y = start.y;
    // Across to the right with a bridge on the way, closing into road 1's outbound lane.
    Press(drawn, {start.x, start.y});
    Drag(drawn, {start.x + 100, y}, 10);
    drawn.ChangeLayer(1);
    Drag(drawn, {start.x + 300, y}, 20);
    drawn.ChangeLayer(-1);
    Drag(drawn, {goal.x - 30, goal.y}, 30);
    // 5 units from the outbound lane's first node, which has no incoming link, so the stroke
    // closes into it and ends.
    Drag(drawn, {goal.x - 5, goal.y}, 40);
    EXPECT_FALSE(strokeActive);
    // A branch off the first stroke that passes under the bridge.
    Press(drawn, {start.x + 61, y + 1});
    Drag(drawn, {start.x + 60, y + 100}, 50);
    Drag(drawn, {start.x + 250, y + 100}, 60);
    Drag(drawn, {start.x + 250, y - 100}, 70);
    Release(drawn, {start.x + 250, y - 140}, 80);
    // These make sure that the drawing really produced a bridge, an arrow and a connection;
    // otherwise the comparison below could pass on empty meshes.
    ASSERT_FALSE(drawn.layerMeshes[1].vertices.empty());
    ASSERT_FALSE(drawn.layerMeshes[0].arrows.empty());
    ASSERT_TRUE(drawn.roadEnds[0].connected[1]);
    drawn.Save();

    Level& read = Build(def);
    ASSERT_TRUE(read.Load());
    // The log is compared first: if it differs, the fault lies in saving or loading, and if only
    // the meshes differ, it lies in the replay.
    EXPECT_EQ(read.strokeLog, drawn.strokeLog);
    for (int l = 0; l < kLayerCount; ++l)
        ExpectSameMesh(read.layerMeshes[l], drawn.layerMeshes[l], "layer ", l);
    for (int l = 0; l < kLayerCount - 1; ++l)
        ExpectSameMesh(read.shadowMeshes[l], drawn.shadowMeshes[l], "shadow ", l);
}

} // namespace
