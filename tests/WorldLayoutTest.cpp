#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "base/Paths.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/screens/WorldMap.h"
#include "platform/FileSystem.h"
#include "tools/world/WorldText.h"

// The shipped "areas.bin" beside the test program, read as the game reads it.
class WorldLayoutTest : public ::testing::Test {
protected:
    DebugCapture debug;

    void SetUp() override
    {
        savedData = dataDir;
        dataDir = PlatformExecutableDir() + "data/";
        size_t size = 0;
        void* bytes = PlatformReadWholeFile(GetAreasFilePath(), &size);
        ASSERT_NE(bytes, nullptr) << "the build writes " << GetAreasFilePath();
        file.assign((const uint8_t*)bytes, (const uint8_t*)bytes + size);
        free(bytes);
    }
    void TearDown() override { dataDir = savedData; }

    std::string savedData;
    std::vector<uint8_t> file;
};

// The place of an edge or corner road and where its twin must stand in the
// neighbouring cell: the step to that cell, the facing corner or edge.
struct Border {
    int dRow, dColumn;
    int twinX, twinY; // -1 keeps the road's own coordinate along the border
};

static bool BorderOf(const AreaEntry& e, Border& border)
{
    const Border corners[4] = {{-1, -1, 15, 9}, {-1, 1, 0, 9}, {1, -1, 15, 0}, {1, 1, 0, 0}};
    bool left = e.x == 0, right = e.x == 15, top = e.y == 0, bottom = e.y == 9;
    if ((left || right) && (top || bottom)) {
        border = corners[(bottom ? 2 : 0) + (right ? 1 : 0)];
        return true;
    }
    if (top || bottom) {
        border = {top ? -1 : 1, 0, -1, top ? 9 : 0};
        return true;
    }
    if (left || right) {
        border = {0, left ? -1 : 1, left ? 15 : 0, -1};
        return true;
    }
    return false;
}

TEST_F(WorldLayoutTest, TheGameLoadsTheShippedWorldAsBuilt)
{
    WorldMap map{LayoutOnly{}};
    ASSERT_TRUE(map.LoadAreas()) << debug.text;
    EXPECT_EQ(debug.text, "");
    ASSERT_EQ(map.size, 9);
    ASSERT_EQ(file.size(), 8 + 81 * sizeof(AreaDef));
    // Byte for byte what the build wrote, including the style the loader forces on
    // cell 35's entry 4: the world editor's save writes the shipped world back unchanged.
    EXPECT_EQ(memcmp(file.data() + 8, map.areas, 81 * sizeof(AreaDef)), 0);

    for (int c = 0; c < 81; c++) {
        int roads = 0;
        for (int k = 0; k < kRoadSlotCount; k++)
            roads += map.areas[c].entries[k].kind != 0;
        EXPECT_GE(roads, 2) << "cell " << c << " is a level and needs roads";
    }
    // The intro is a single road to draw: a factory and Highway 6.
    int introRoads = 0;
    for (int k = 0; k < kRoadSlotCount; k++)
        introRoads += map.areas[31].entries[k].kind != 0;
    EXPECT_EQ(introRoads, 2);
}

TEST_F(WorldLayoutTest, RoadsLineUpWithTheirTwinsAcrossEveryBorder)
{
    std::vector<AreaDef> areas;
    int side = 0;
    std::string error;
    ASSERT_TRUE(DecodeAreasFile(file, areas, side, error)) << error;
    int twins = 0;
    for (int c = 0; c < side * side; c++) {
        for (int k = 0; k < kRoadSlotCount; k++) {
            const AreaEntry& e = areas[c].entries[k];
            Border border;
            if (e.kind == 0 || (e.kind & kKindInterior) || !BorderOf(e, border)) {
                EXPECT_TRUE(e.kind == 0 || e.partner == kNoPartner) << "cell " << c << " road " << k;
                continue;
            }
            int row = c / side + border.dRow, column = c % side + border.dColumn;
            if (row < 0 || row >= side || column < 0 || column >= side) {
                EXPECT_EQ(e.partner, kNoPartner) << "cell " << c << " road " << k << " leaves the world";
                continue;
            }
            ASSERT_LT(e.partner, kRoadSlotCount) << "cell " << c << " road " << k << " has no twin";
            const AreaEntry& twin = areas[row * side + column].entries[e.partner];
            std::string what = "cell " + std::to_string(c) + " road " + std::to_string(k);
            EXPECT_EQ(twin.kind, 1) << what;
            EXPECT_EQ(twin.partner, k) << what;
            EXPECT_EQ(twin.x, border.twinX < 0 ? e.x : border.twinX) << what;
            EXPECT_EQ(twin.y, border.twinY < 0 ? e.y : border.twinY) << what;
            EXPECT_EQ(twin.outSide, e.outSide) << what;
            twins++;
        }
    }
    EXPECT_GT(twins, 0);
}

TEST_F(WorldLayoutTest, TheShippedWorldKeepsEveryDesignRule)
{
    std::vector<AreaDef> areas;
    int side = 0;
    std::string error;
    ASSERT_TRUE(DecodeAreasFile(file, areas, side, error)) << error;
    WorldSource world;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseWorldText(DumpWorldText(areas.data(), side), "dump", world, errors));
    CheckWorldDesign(world, errors);
    for (const std::string& e : errors)
        ADD_FAILURE() << e;
}

// The dump is exact for whatever the world editor can leave behind: entries
// deleted with their old values, objects keeping a road's shares and label, an
// edge road's unused side, a rectangle dragged out of its grid.
TEST_F(WorldLayoutTest, DumpAndParseGiveTheSameBytes)
{
    std::vector<AreaDef> areas;
    int side = 0;
    std::string error;
    ASSERT_TRUE(DecodeAreasFile(file, areas, side, error)) << error;
    std::vector<std::vector<AreaDef>> worlds{areas};
    AreaDef* edited = worlds.emplace_back(areas).data();
    edited[3].entries[2].kind = 0;
    edited[4].entries[14] = {6, 14, 8, 4, 3, 0, 0, {5, 0, 10}, 3, 33, 124};
    edited[5].entries[0].inSide = 1;
    edited[6].entries[1].kind = 5;
    edited[7].entries[9] = {1, 3, 3, 1, 1, 0, 0, {}, kNoPartner, 0, 0};
    edited[8].entries[4] = {3, -2, 9, 2, 2, 2, 2, {0, 5}, 4, 13, 0};
    edited[9].entries[6] = {7, 2, 2, 1, 1, 5, -3, {}, kNoPartner, 1, 6};
    for (const std::vector<AreaDef>& w : worlds) {
        WorldSource parsed;
        std::vector<std::string> errors;
        EXPECT_TRUE(ParseWorldText(DumpWorldText(w.data(), side), "dump", parsed, errors));
        for (const std::string& e : errors)
            ADD_FAILURE() << e;
        EXPECT_EQ(EncodeAreasFile(parsed.areas.data(), parsed.size), EncodeAreasFile(w.data(), side));
    }
    EXPECT_EQ(EncodeAreasFile(areas.data(), side), file);
}

TEST(WorldText, FaultsNameTheirFileLineAndCell)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"cell 3\nroad 0 top 5 label 3", "w.txt:2: label 3 is odd"},
        {"cell 3\nroad 0 top 5 style 34", "w.txt:2: \"34\" is not a style"},
        {"cell 3\nroad 0 top 5 to 1:12", "w.txt:2: share \"1:12\""},
        {"cell 3\nroad 0 top 5 partner 9", "w.txt:2: a partner slot 9 is outside"},
        {"cell 3\nentry 2 kind 1 at 5 5 2 2", "w.txt:2: cell 3: road 2: a road without a building"},
        {"cell 3\nroad 7 top 5", "w.txt:2: a road slot 7 is outside"},
        {"road 0 top 5", "w.txt:1: \"road\" outside of a cell"},
        {"cell 3\ncell 3", "w.txt:2: cell 3 is given twice"},
        {"cell 3\nroad 0 top 5\nroad 0 left 4", "w.txt:3: entry 0 of cell 3 is given twice"},
        {"cell 3\nobject 7 at 1 1 1 1 style lagoon", "\"lagoon\" is not a style"},
    };
    for (const Case& c : cases) {
        WorldSource world;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseWorldText(c.text, "w.txt", world, errors)) << c.text;
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << c.text << " gave " << errors[0];
    }
}

// The shipped world with one fault put in, against the design rules. Cell 40's
// road 1 (right edge, row 4) is the twin of cell 41's road 3.
TEST_F(WorldLayoutTest, DesignRulesCatchBrokenNeighbours)
{
    std::vector<AreaDef> shipped;
    int side = 0;
    std::string error;
    ASSERT_TRUE(DecodeAreasFile(file, shipped, side, error)) << error;
    ASSERT_EQ(shipped[40].entries[1].partner, 3);
    const AreaEntry wall = {6, 12, 0, 1, 10, 0, 0, {}, kNoPartner, 4, 0};
    const AreaEntry nearRoad = {6, 14, 6, 1, 1, 0, 0, {}, kNoPartner, 4, 0};
    struct Case {
        const char* message;
        void (*edit)(AreaDef*);
    } cases[] = {
        {"stands at row 5, not 4", [](AreaDef* a) { a[41].entries[3].y = 5; }},
        {"names road 2 as its partner, not 1", [](AreaDef* a) { a[41].entries[3].partner = 2; }},
        {"does not balance", [](AreaDef* a) { a[40].entries[2].share[1] -= 5; }},
        {"swaps its lanes differently", [](AreaDef* a) { a[40].entries[1].outSide = 1; }},
        {"leaves the world; partner must be none", [](AreaDef* a) { a[36].entries[3].partner = 1; }},
    };
    auto check = [&](const std::vector<AreaDef>& areas, const std::string& message) {
        WorldSource world;
        std::vector<std::string> errors;
        ASSERT_TRUE(ParseWorldText(DumpWorldText(areas.data(), side), "dump", world, errors));
        EXPECT_FALSE(CheckWorldDesign(world, errors)) << message;
        bool found = false;
        for (const std::string& e : errors)
            found = found || e.find(message) != std::string::npos;
        EXPECT_TRUE(found) << "expected \"" << message << "\"";
    };
    for (const Case& c : cases) {
        std::vector<AreaDef> areas = shipped;
        c.edit(areas.data());
        check(areas, c.message);
    }
    std::vector<AreaDef> walled = shipped;
    walled[40].entries[15] = wall;
    check(walled, "cannot be reached");
    std::vector<AreaDef> crowded = shipped;
    crowded[40].entries[15] = nearRoad;
    check(crowded, "too close");
}

// The levels the game builds from the shipped world, with its own lane geometry.
class ShippedLevelsTest : public WorldLayoutTest {
protected:
    void SetUp() override
    {
        WorldLayoutTest::SetUp();
        savedMap = worldMap;
        worldMap = &map;
        InitGameTables();
        ASSERT_TRUE(map.LoadAreas()) << debug.text;
        for (int c = 0; c < 81; c++)
            levels.push_back(std::make_unique<Level>(c, &map.areas[c]));
    }
    void TearDown() override
    {
        levels.clear();
        worldMap = savedMap;
        WorldLayoutTest::TearDown();
    }
    bool Present(int cell, int k) const { return map.areas[cell].entries[k].kind != 0; }

    WorldMap map{LayoutOnly{}};
    WorldMap* savedMap = nullptr;
    std::vector<std::unique_ptr<Level>> levels;
};

// A car leaving one cell on a road's outbound lane drives on along the twin's
// inbound lane in the next cell, and back the other way: the lanes are one line.
TEST_F(ShippedLevelsTest, LanesRunOnIntoTheNeighbouringCell)
{
    auto onLine = [](Vec2 p, Vec2 a, Vec2 b) {
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        return std::fabs(cross) / std::hypot(b.x - a.x, b.y - a.y) < 0.5f;
    };
    int checked = 0;
    for (int c = 0; c < 81; c++) {
        for (int k = 0; k < kRoadSlotCount; k++) {
            const RoadEnd& end = levels[c]->roadEnds[k];
            if (!Present(c, k) || end.neighbourCell < 0)
                continue;
            int n = end.neighbourCell;
            int p = map.areas[c].entries[k].partner;
            ASSERT_TRUE(p < kRoadSlotCount && Present(n, p)) << "cell " << c << " road " << k;
            EXPECT_EQ(levels[n]->roadEnds[p].neighbourCell, c) << "cell " << c << " road " << k;
            const RoadEnd& twin = levels[n]->roadEnds[p];
            // Into the twin's own units: the neighbour's origin is one level away.
            Vec2 shift = {(float)(c % 9 - n % 9) * 960.0f, (float)(c / 9 - n / 9) * 640.0f};
            for (int lane = 0; lane < 2; lane++) {
                Vec2 a = {end.laneStart[1 - lane].x + shift.x, end.laneStart[1 - lane].y + shift.y};
                Vec2 b = {end.laneEnd[1 - lane].x + shift.x, end.laneEnd[1 - lane].y + shift.y};
                EXPECT_TRUE(onLine(a, twin.laneStart[lane], twin.laneEnd[lane]) &&
                    onLine(b, twin.laneStart[lane], twin.laneEnd[lane]))
                    << "cell " << c << " road " << k << " lane " << 1 - lane << " misses lane " << lane << " of road "
                    << p << " in cell " << n;
            }
            checked++;
        }
    }
    EXPECT_GT(checked, 200);
}

// Every pair of roads with traffic between them can be joined: a road 40 units
// wide finds a way from the sender's lane to the receiver's around the lots,
// crossing water and railways on a bridge where ramps are allowed.
TEST_F(ShippedLevelsTest, EveryPairOfRoadsCanBeJoined)
{
    const int kStep = 8; // design units between the search's grid points
    const float kHalfWidth = 16.0f; // a road keeps this far from any lot
    const int cellsWithoutRamps[] = {10, 30, 63, 65};
    const int columns = 960 / kStep, rows = 640 / kStep;
    for (int c = 0; c < 81; c++) {
        const Level& level = *levels[c];
        bool ramps =
            std::find(std::begin(cellsWithoutRamps), std::end(cellsWithoutRamps), c) == std::end(cellsWithoutRamps);
        std::vector<uint8_t> free((size_t)(columns * rows), 1);
        for (int gy = 0; gy < rows; gy++)
            for (int gx = 0; gx < columns; gx++) {
                float x = (gx + 0.5f) * kStep, y = (gy + 0.5f) * kStep;
                for (const Lot& lot : level.lots)
                    if ((!lot.bridgeable || !ramps) && x > lot.x - kHalfWidth && x < lot.x + lot.w + kHalfWidth &&
                        y > lot.y - kHalfWidth && y < lot.y + lot.h + kHalfWidth)
                        free[(size_t)(gy * columns + gx)] = 0;
            }
        auto gridOf = [&](Vec2 p) {
            int gx = std::min(std::max((int)(p.x / kStep), 0), columns - 1);
            int gy = std::min(std::max((int)(p.y / kStep), 0), rows - 1);
            return gy * columns + gx;
        };
        for (int i = 0; i < kRoadSlotCount; i++) {
            if (!Present(c, i) || level.roadEnds[i].demandSum == 0)
                continue;
            std::vector<int> steps((size_t)(columns * rows), -1); // grid steps from road i's lane
            std::vector<int> queue{gridOf(level.roadEnds[i].laneEnd[0])};
            steps[(size_t)queue[0]] = 0;
            for (size_t q = 0; q < queue.size(); q++) {
                int g = queue[q], gx = g % columns, gy = g / columns;
                const int moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (const auto& d : moves) {
                    int nx = gx + d[0], ny = gy + d[1];
                    if (nx < 0 || nx >= columns || ny < 0 || ny >= rows)
                        continue;
                    int ng = ny * columns + nx;
                    if (steps[(size_t)ng] < 0 && free[(size_t)ng]) {
                        steps[(size_t)ng] = steps[(size_t)g] + 1;
                        queue.push_back(ng);
                    }
                }
            }
            for (int j = 0; j < kRoadSlotCount; j++) {
                if (j == i || !Present(c, j) || map.areas[c].entries[i].share[j] <= 0)
                    continue;
                int distance = steps[(size_t)gridOf(level.roadEnds[j].laneStart[1])];
                EXPECT_GE(distance, 0) << "cell " << c << ": road " << i << " cannot reach road " << j;
                // The intro starts over once its road has used more than 65 nodes, 20 units apart.
                if (c == 31) {
                    EXPECT_LT(distance * kStep, 40 * 20) << "the intro's road is too long to draw";
                }
            }
        }
    }
}
