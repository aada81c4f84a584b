/*
 * Checks what a level derives from its area definition when it is built: the lots, the toolbar's
 * place, the lanes and signs of each road, the neighbouring cells and the layout fingerprint. Most
 * tests describe an area with AreaBuilder, build a level from it and compare the results with
 * coordinates worked out by hand on a 960 x 640 page of 16 x 10 cells. The order of the lots
 * matters, as the toolbar's lot comes last. The final tests cover the shared tables and the car
 * pool, which belong to no single level.
 */
#include "LevelFixture.h"

#include "base/Utils.h"
#include "game/CarPool.h"

using LevelTest = LevelFixture;

// The tolerance of 1e-3 is needed because the expected corner coordinates are rounded to three
// decimals.
static void ExpectPoint(Vec2 p, float x, float y, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-3f) << what;
    EXPECT_NEAR(p.y, y, 1e-3f) << what;
}

TEST_F(LevelTest, AllZeroCellHasOnlyTheToolbar)
{
    Level& level = BuildEmpty();
    EXPECT_EQ(level.roadCount, 0);
    EXPECT_EQ(level.layoutSum, 0);
    EXPECT_EQ(level.targetEfficiency, 0);
    ASSERT_EQ(level.lots.size(), 1u);
    // With nothing in the bottom row the toolbar keeps the left group: four cells of 60 make the
    // width of 240, and row 9 starts at 9 * 64 = 576.
    const Lot& t = level.lots[0];
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 576);
    EXPECT_EQ(t.w, 240);
    EXPECT_EQ(t.h, 64);
    EXPECT_EQ(t.style, -1);
    EXPECT_EQ(t.bridgeable, 0);
    EXPECT_EQ(t.road, -2);
    EXPECT_FLOAT_EQ(level.hudY, 576.0f);
}

TEST_F(LevelTest, ToolbarTakesTheFirstClearGroupOfTheBottomRow)
{
    // The groups are tried in the order left (x 0), right (x 720), middle (x 360). The right one
    // begins at column 12, which is why an object in column 11 leaves it free and one in column 12
    // does not. When both are taken the toolbar goes to the middle.
    struct Entry {
        int x, style;
        uint8_t kind;
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        float hudX;
        size_t lots;
    } cases[] = {
        {"left group taken", {{2, 5, 6}}, 720.0f, 2},
        {"both groups taken", {{1, 5, 6}, {13, 5, 6}}, 360.0f, 3},
        {"left group and column 11 taken", {{3, 5, 6}, {11, 5, 6}}, 720.0f, 3},
        {"left group and column 12 taken", {{0, 5, 6}, {12, 5, 6}}, 360.0f, 3},
        {"style 0 object takes no room", {{1, 0, 6}}, 0.0f, 2},
        {"present entry without the lot bit occupies but forms no lot", {{0, 5, 1}}, 720.0f, 1},
    };
    for (const Case& c : cases) {
        AreaBuilder b;
        int slot = 7;
        for (const Entry& e : c.entries)
            b.Object(slot++, e.x, 9, 1, 1, e.style, e.kind);
        Level& level = Build(b.def);
        EXPECT_FLOAT_EQ(level.hudX, c.hudX) << c.name;
        // The count includes the toolbar's own lot, so an area whose only entry forms no lot still
        // has one.
        ASSERT_EQ(level.lots.size(), c.lots) << c.name;
        const Lot& toolbar = level.lots.back();
        EXPECT_EQ(toolbar.x, (int)c.hudX) << c.name;
        EXPECT_EQ(toolbar.road, kLotToolbar) << c.name;
    }
}

TEST_F(LevelTest, EdgeRoadSignsMoveToLaneOneWhenCrowded)
{
    // A road is two cells wide and its sign stands 64 units outside one of its lanes. For the top
    // road at column 5 the lanes lie at x 328 and 392, so the sign goes to 328 - 64 = 264 beside
    // lane 0 or to 392 + 64 = 456 beside lane 1. A blockX of -1 means no extra object. In the case
    // with cell 12 taken the object is far from the road, in the toolbar's right group, and still
    // moves the sign from 336 to 144.
    struct Case {
        const char* name;
        int slot, x, y;
        int shareToZero;
        int blockX, blockY;
        float signX, signY;
    } cases[] = {
        {"top, road 0 itself", 0, 5, 0, 0, -1, -1, 456.0f, 32.0f},
        {"top, sends to road 0", 1, 5, 0, 50, -1, -1, 264.0f, 32.0f},
        {"top, crowded on the left", 1, 5, 0, 50, 3, 0, 456.0f, 32.0f},
        {"bottom, free", 1, 3, 9, 0, -1, -1, 336.0f, 608.0f},
        {"bottom at 3, cell 12 taken", 1, 3, 9, 0, 12, 9, 144.0f, 608.0f},
        {"left, free", 1, 0, 3, 0, -1, -1, 32.0f, 352.0f},
        {"left, low down", 1, 0, 7, 0, -1, -1, 32.0f, 416.0f},
        {"right, near the top", 1, 15, 1, 0, -1, -1, 928.0f, 224.0f},
        {"right, free", 1, 15, 5, 0, -1, -1, 928.0f, 288.0f},
        {"top at column 1", 1, 1, 0, 50, -1, -1, 216.0f, 32.0f},
        {"bottom at column 13", 1, 13, 9, 0, -1, -1, 744.0f, 608.0f},
        {"bottom, crowded on the right", 1, 5, 9, 0, 7, 9, 264.0f, 608.0f},
        {"left, crowded below", 1, 0, 3, 0, 0, 5, 32.0f, 160.0f},
        {"right, crowded above", 1, 15, 5, 0, 15, 3, 928.0f, 480.0f},
    };
    for (const Case& c : cases) {
        AreaBuilder b;
        b.Road(c.slot, c.x, c.y).Shares({c.shareToZero});
        if (c.blockX >= 0)
            b.Object(9, c.blockX, c.blockY, 1, 1, 5);
        Level& level = Build(b.def);
        EXPECT_FLOAT_EQ(level.roadEnds[c.slot].signX, c.signX) << c.name;
        EXPECT_FLOAT_EQ(level.roadEnds[c.slot].signY, c.signY) << c.name;
    }
    // Swapped lanes take the sign along with lane 0; the crowding tests stay put.
    AreaBuilder swapped;
    // After the swap lane 0 lies at x 392, so its side of the road is now 392 + 64 = 456.
    swapped.Road(1, 5, 0).Shares({50}).Swap();
    EXPECT_FLOAT_EQ(Build(swapped.def).roadEnds[1].signX, 456.0f);
    // Column 3 is still the cell that is tested, although the sign now stands on the other side.
    // The object therefore sends the sign to lane 1, at 328 - 64 = 264, which is the object's own
    // side.
    swapped.Object(9, 3, 0, 1, 1, 5);
    EXPECT_FLOAT_EQ(Build(swapped.def).roadEnds[1].signX, 264.0f);
}

TEST_F(LevelTest, LanesKeepToTheRightUnlessSwapped)
{
    // s and e are the start and end of lanes 0 and 1. Lane 0 runs into the area and lane 1 out of
    // it, each 32 units from the road's centre line. At a corner that is about 22.624 on each
    // axis: -88 - 22.624 = -110.624 and -88 + 22.624 = -65.376. Swapping exchanges the sides but
    // not the directions of travel. Lanes of interior roads are 64 long and centred on the
    // building's wall, so a right wall at x 360 gives 328 to 392.
    struct Case {
        const char* name;
        AreaBuilder b;
        Vec2 s0, e0, s1, e1;
    };
    Case cases[] = {
        {"top-left corner", AreaBuilder().Road(0, 0, 0), {-110.624f, -65.376f}, {65.376f, 110.624f},
            {110.624f, 65.376f}, {-65.376f, -110.624f}},
        {"top-left corner swapped", AreaBuilder().Road(0, 0, 0).Swap(), {-65.376f, -110.624f}, {110.624f, 65.376f},
            {65.376f, 110.624f}, {-110.624f, -65.376f}},
        {"bottom-right corner", AreaBuilder().Road(0, 15, 9), {1070.624f, 705.376f}, {894.624f, 529.376f},
            {849.376f, 574.624f}, {1025.376f, 750.624f}},
        {"top edge", AreaBuilder().Road(0, 5, 0), {328, -64}, {328, 64}, {392, 64}, {392, -64}},
        {"top edge swapped", AreaBuilder().Road(0, 5, 0).Swap(), {392, -64}, {392, 64}, {328, 64}, {328, -64}},
        {"bottom edge", AreaBuilder().Road(0, 5, 9), {392, 704}, {392, 576}, {328, 576}, {328, 704}},
        {"left edge", AreaBuilder().Road(0, 0, 3), {-64, 288}, {64, 288}, {64, 224}, {-64, 224}},
        {"right edge", AreaBuilder().Road(0, 15, 3), {1024, 224}, {896, 224}, {896, 288}, {1024, 288}},
        // Rectangle 240, 192, 120 x 128: midpoints 300, 256.
        {"interior, out top, in right", AreaBuilder().InteriorRoad(0, 4, 3, 2, 2, 0, 1), {328, 256}, {392, 256},
            {300, 160}, {300, 224}},
        {"interior, both bottom", AreaBuilder().InteriorRoad(0, 4, 3, 2, 2, 2, 2), {268, 288}, {268, 352}, {332, 352},
            {332, 288}},
    };
    for (Case& c : cases) {
        const RoadEnd& r = Build(c.b.def).roadEnds[0];
        ExpectPoint(r.laneStart[0], c.s0.x, c.s0.y, c.name);
        ExpectPoint(r.laneEnd[0], c.e0.x, c.e0.y, c.name);
        ExpectPoint(r.laneStart[1], c.s1.x, c.s1.y, c.name);
        ExpectPoint(r.laneEnd[1], c.e1.x, c.e1.y, c.name);
    }
}

TEST_F(LevelTest, InteriorRoadOwnsItsBuildingLot)
{
    AreaBuilder b;
    b.InteriorRoad(2, 4, 3, 2, 2, 0, 1, 30).Object(7, 8, 2, 1, 1, 7);
    Level& level = Build(b.def);
    // The lots are the building, the object and the toolbar, in that order. The building's lot
    // carries its road's slot number, 2, where the object's lot carries a marker.
    ASSERT_EQ(level.lots.size(), 3u);
    const Lot& building = level.lots[0];
    EXPECT_EQ(building.x, 240);
    EXPECT_EQ(building.y, 192);
    EXPECT_EQ(building.w, 120);
    EXPECT_EQ(building.h, 128);
    EXPECT_EQ(building.bridgeable, 1);
    EXPECT_EQ(building.road, 2);
    EXPECT_EQ(level.lots[1].road, kLotObject);
    EXPECT_EQ(level.lots[1].x, 480);
    EXPECT_EQ(level.lots[1].bridgeable, 0);
    EXPECT_FLOAT_EQ(level.roadEnds[2].signX, 300.0f);
    EXPECT_FLOAT_EQ(level.roadEnds[2].signY, 256.0f);
}

TEST_F(LevelTest, NeighbourCellsStopAtTheWorldsEdge)
{
    // Cells are numbered row by row, nine to a row, so cell 40 is row 4, column 4. Its left
    // neighbour is 39, and the one across the bottom-right corner is 40 + 9 + 1 = 50. A road needs
    // both a partner and a cell on that side; otherwise the result is -1.
    struct Case {
        const char* name;
        int cell;
        AreaBuilder b;
        int neighbour;
    } cases[] = {
        {"left edge in column 0", 36, AreaBuilder().Road(0, 0, 4, 2), -1},
        {"left edge in column 4 without partner", 40, AreaBuilder().Road(0, 0, 4), -1},
        {"left edge in column 4", 40, AreaBuilder().Road(0, 0, 4, 2), 39},
        {"top edge in row 3 without partner", 31, AreaBuilder().Road(0, 5, 0), -1},
        {"top edge in row 3", 31, AreaBuilder().Road(0, 5, 0, 1), 22},
        {"right edge in column 8", 44, AreaBuilder().Road(0, 15, 4, 0), -1},
        {"bottom-right corner", 40, AreaBuilder().Road(0, 15, 9, 0), 50},
        {"top-left corner in row 0", 4, AreaBuilder().Road(0, 0, 0, 0), -1},
    };
    for (Case& c : cases)
        EXPECT_EQ(Build(c.b.def, c.cell).roadEnds[0].neighbourCell, c.neighbour) << c.name;

    AreaBuilder interior;
    interior.InteriorRoad(0, 4, 3, 2, 2, 0, 1);
    // Partner 0 is a valid partner, as the bottom-right corner case shows, so the -1 here comes
    // from the road being an interior one.
    interior.def.entries[0].partner = 0;
    EXPECT_EQ(Build(interior.def).roadEnds[0].neighbourCell, -1);
}

TEST_F(LevelTest, FingerprintDemandAndTarget)
{
    AreaBuilder b;
    // Road 0: 1 + 5 + 0 + 2 + 1 = 9; road 1: 1 + 0 + 4 + 1 + 2 = 8; shares 50 + 30 + 20.
    b.Road(0, 5, 0).Shares({0, 50}).Road(1, 0, 4).Shares({30, 0}).Style(3);
    b.def.entries[1].label = 20;
    // Road 1 also gets a share to itself. It counts towards the demand: 30 + 20 = 50.
    b.def.entries[1].share[1] = 20;
    b.Object(8, 3, 3, 1, 1, 0); // style 0 objects leave no trace
    Level& level = Build(b.def, 41);
    EXPECT_EQ(level.roadCount, 2);
    EXPECT_EQ(level.roadEnds[0].demandSum, 50);
    EXPECT_EQ(level.roadEnds[1].demandSum, 50);
    // The 3 is road 1's style, the 20 its label and the 100 all shares together, which gives 140 *
    // 2 = 280.
    EXPECT_EQ(level.layoutSum, (9 + 8 + 3 + 20 + 100) * 2);
    EXPECT_EQ(level.targetEfficiency, 300);
    EXPECT_EQ(level.efficiency, -1);
    EXPECT_EQ(level.goalFrames, 300);
    EXPECT_EQ(level.layerMeshes[2].colour, 0xffbfb6acu);
    EXPECT_EQ(level.shadowMeshes[1].shadowOf, 2);
    // Building a level lays no stubs; that is left to ResetNetwork.
    EXPECT_TRUE(level.nodes.empty());
    EXPECT_EQ(level.roadEnds[0].inNode, -1);
}

TEST_F(LevelTest, TablesRebuildFreesTheWholeCarPool)
{
    // Marks two cars as used and moves the head of the free list, so a rebuild that kept any of
    // this would show in the walk below.
    carPool.cars[0].id = 0;
    carPool.cars[5].id = 5;
    carPool.freeCarHead = 7;
    InitGameTables();
    EXPECT_EQ(carPool.freeCarHead, 0);
    int walked = 0;
    for (int c = carPool.freeCarHead; c != -1; c = carPool.cars[c].nextFree) {
        // The free list must run through the pool in index order. As walked grows with each step,
        // this check also ends the loop if the list ever leads back to an earlier car.
        ASSERT_EQ(c, walked);
        EXPECT_EQ(carPool.cars[c].id, -1);
        walked++;
    }
    EXPECT_EQ(walked, kCarPoolSize);
}

TEST_F(LevelTest, SharedTables)
{
    EXPECT_FLOAT_EQ(cellWidth, 60.0f);
    EXPECT_FLOAT_EQ(cellHeight, 64.0f);
    EXPECT_EQ(roadColour[0], HsvToRgb(239, 75, 70));
    EXPECT_EQ(roadColourBright[1], HsvToRgb(14, 75, 100));
    EXPECT_EQ(lotColour[6], HsvToRgb(329, 30, 80));
    EXPECT_EQ(lotColour[8], MakeColour(91, 124, 201));
    EXPECT_FLOAT_EQ(TurnSpeedTable[128], 2.0f);
    EXPECT_FLOAT_EQ(TurnSpeedTable[0], 0.25f);
    // From 10 to 90 degrees the speed falls in a straight line by 1.75, and 0.71619725 is one
    // divided by 80 degrees in radians. For 60 degrees that is 2 - 50 / 80 * 1.75 = 0.90625, and
    // for 90 degrees it is 0.25, the value at index 0.
    EXPECT_NEAR(TurnSpeedTable[64], 2.0f - (1.0471976f - 0.17453294f) * 1.75f * 0.71619725f, 1e-5f); // 60 degrees
    EXPECT_EQ(exampleSets[12].pictureCount, 5);
    // The conversion to std::string makes this compare the text and not the pointers.
    EXPECT_EQ(exampleSets[12].pictures[4], std::string("qv4.png"));
    EXPECT_EQ(exampleSets[0].pictures[1], nullptr);
}
