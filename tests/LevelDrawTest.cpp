// The level's scene as drawn on a real OpenGL context: whole frames against reference
// images, and the rules of lot tiles, end markers, sign labels and demand arrows.
//
// QUILMORA_UPDATE_GOLDEN=1 makes the golden tests write their images into
// tests/golden/ instead of comparing; look at every one before committing it.
#include <stb/stb_image.h>

#include <cstring>

#include "LevelDrawFixture.h"
#include "RoadBuilder.h"
#include "game/SignLabels.h"

namespace {

using namespace leveldraw;

std::string GoldenPath(const std::string& name)
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/') + 1) + "golden/" + name + ".png";
}

bool UpdatingGolden()
{
    const char* flag = getenv("QUILMORA_UPDATE_GOLDEN");
    return flag && std::string(flag) == "1";
}

// The scene a player sees mid-game: roads on three layers over water and past
// buildings, cars on every layer, a held sign whose roads are not all connected.
class LevelSceneTest : public LevelDrawTest {
protected:
    Level& BuildBusyLevel()
    {
        AreaBuilder b;
        b.Road(0, 0, 3).Shares({0, 30, 20, 10});
        b.def.entries[0].label = 0; // "1" "East"
        b.Road(1, 15, 3).Shares({30, 0, 0, 0, 20});
        b.def.entries[1].label = 112; // "Green" "Road"
        b.Road(2, 7, 0).Shares({0, 0, 0, 30});
        b.def.entries[2].label = 28; // "Exit"
        b.Road(3, 4, 9).Shares({0, 0, 20, 0, 10});
        b.def.entries[3].label = 200; // "6"
        b.InteriorRoad(4, 11, 6, 3, 2, 3, 3, 6).Shares({20});
        b.Object(7, 1, 6, 3, 2, 2);
        b.Object(8, 6, 3, 3, 3, 0);
        b.Object(9, 10, 1, 4, 4, 24);
        Level& level = Build(b.def);
        const RoadEnd* r = level.roadEnds;
        LayRoad(level, 0, {r[0].laneEnd[0], {300, 300}, {640, 345}, r[1].laneStart[1]});
        LayRoad(level, 1, {r[2].laneEnd[0], {470, 300}, {380, 440}, r[3].laneStart[1]});
        LayRoad(level, 2, {{150, 150}, {330, 100}, {560, 150}, {720, 420}});
        const float kPi = 3.14159265f;
        PlaceCar(level, {200, 290}, 0.1f, 0, 0);
        PlaceCar(level, {450, 322}, 0.1f, 0, 3);
        PlaceCar(level, {600, 340}, 0.1f, 0, 5);
        PlaceCar(level, {475, 200}, kPi / 2, 1, 1);
        PlaceCar(level, {430, 370}, 2.0f, 1, 4);
        PlaceCar(level, {300, 105}, 0.0f, 2, 2);
        PlaceCar(level, {640, 280}, 1.1f, 2, 6);
        level.roadEnds[0].connected[1] = 1;
        selectedSign = 0;
        map.frame = 5; // the missing connections' arrows in their dim phase
        level.roadEnds[1].flashFrames = 2;
        level.concreteUsed = 337;
        level.efficiency = 250;
        strokeActive = true;
        dragging = true;
        drawNode = (int)level.nodes.size() - 1; // the end of the flyover
        cursorPos = Vec2{760, 470};
        currentLayer = 2;
        rippleFrame = 2;
        ripplePos = Vec2{150, 150};
        return level;
    }

    // Compares the frame with its reference image, or writes it when updating.
    void ExpectGolden(const std::string& name)
    {
        std::vector<uint8_t> frame = ReadFrame();
        for (size_t i = 3; i < frame.size(); i += 4)
            frame[i] = 255;
        const std::string path = GoldenPath(name);
        if (UpdatingGolden()) {
            ASSERT_NE(stbi_write_png(path.c_str(), kDesignWidth, kDesignHeight, 4, frame.data(), kDesignWidth * 4), 0)
                << path;
            return;
        }
        int w = 0, h = 0, channels = 0;
        stbi_uc* golden = stbi_load(path.c_str(), &w, &h, &channels, 4);
        ASSERT_NE(golden, nullptr) << "missing " << path << " (QUILMORA_UPDATE_GOLDEN=1 writes it)";
        ASSERT_EQ(w, kDesignWidth);
        ASSERT_EQ(h, kDesignHeight);
        int differing = 0, firstX = -1, firstY = -1;
        for (int i = 0; i < w * h; ++i) {
            if (memcmp(&frame[(size_t)i * 4], &golden[(size_t)i * 4], 3) != 0) {
                if (differing++ == 0)
                    firstX = i % w, firstY = i / w;
            }
        }
        stbi_image_free(golden);
        EXPECT_EQ(differing, 0) << name << ": first difference at (" << firstX << ", " << firstY << ")";
    }
};

TEST_F(LevelSceneTest, BusyLevelMatchesItsGoldenImageWithinADrawCallCeiling)
{
    Level& level = BuildBusyLevel();
    FlushBatch();
    uint32_t before = drawCallCount;
    level.Draw();
    FlushBatch();
    // Measured at 218. Layer meshes and shadows draw at once and sprites batch, but
    // every shape in a colour other than white is a call of its own, and a disc of
    // 32 segments is 32: the ripple, the cursor, the road preview and the toolbar's
    // corner make 128 of them.
    EXPECT_LE(drawCallCount - before, 225u);
    ExpectGolden("level_scene");
}

struct CentreCase {
    const char* golden;
    int jamFrames;
    int32_t state;
    int32_t tick;
    bool secondPage; // the measurement's completion opens it under the results
    const char* message = nullptr; // a status message still counting down
};

TEST_F(LevelSceneTest, EachCentreElementMatchesItsGoldenImage)
{
    const CentreCase cases[] = {
        {"level_jammed", 400, Measuring, 5400, false}, // the jam wins over the progress bar
        {"level_simulating", 0, Measuring, 5400, false},
        {"level_results", 0, Results, 300, true},
        {"level_message", 0, Editing, 0, false, "network complete."},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(c.golden);
        ResetEntryState();
        Level& level = BuildBusyLevel();
        selectedSign = -1;
        strokeActive = false;
        rippleFrame = -1;
        level.jamFrames = c.jamFrames;
        level.targetEfficiency = 300;
        level.efficiency = 312;
        simState = c.state;
        simTick = c.tick;
        altMenuOpen = c.secondPage;
        if (c.message) {
            statusMessage = c.message;
            messageTimer = 100;
        }
        speedSum = 650.0f;
        samples = 100;
        level.Draw();
        ExpectGolden(c.golden);
        level.ClearCars();
    }
}

TEST(LotTiles, FollowTheSpriteWidthTheLotSizeAndTheLandmarkStyles)
{
    struct Case {
        int w, h, style, spriteWidth;
        int tiles;
        float scale;
        Vec2 first;
    };
    const Case cases[] = {
        {180, 64, 2, 16, 3, 3, {6, 8}}, // a row of three houses: 60 x 64 steps
        {180, 128, 2, 16, 6, 3, {6, 8}}, // two rows
        {120, 128, 2, 32, 1, 3, {12, 16}}, // a two-cell sprite: one per two cells
        {240, 256, 24, 32, 1, 6, {24, 32}}, // a landmark: one picture over its 4 x 4 lot
        {240, 256, 24, 16, 4, 6, {12, 16}}, // a 16-pixel landmark would show four
        {240, 256, 33, 32, 1, 6, {24, 32}}, {60, 43, 2, 16, 1, 3, {6, 8}}, // 32 < 43 - 10: room for one
        {60, 42, 2, 16, 0, 0, {0, 0}}, // height at most half a step plus 10: none
        {41, 64, 2, 16, 1, 3, {6, 8}}, {40, 64, 2, 16, 0, 0, {0, 0}}, // width likewise
        {180, 64, 2, 8, 0, 0, {0, 0}}, // narrower than a tile: none, and no endless loop
        {180, 64, -1, 16, 0, 0, {0, 0}}, // no style
    };
    std::vector<Vec2> corners;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " style " << c.style << " sprite " << c.spriteWidth);
        Lot lot;
        lot.x = 0, lot.y = 0, lot.w = c.w, lot.h = c.h, lot.style = c.style;
        float scale = Level::LotTiles(lot, c.spriteWidth, 60, 64, corners);
        ASSERT_EQ((int)corners.size(), c.tiles);
        EXPECT_EQ(scale, c.scale);
        if (c.tiles > 0) {
            EXPECT_EQ(corners[0].x, c.first.x);
            EXPECT_EQ(corners[0].y, c.first.y);
        }
    }
}

TEST_F(LevelDrawTest, EndMarkersOnShortAndLongRoadsOfTheOpenLevelOnly)
{
    struct Case {
        const char* name;
        int nodes; // in a row along x, 40 units apart
        bool active;
        bool arrowhead; // 5 units past the last node
        bool tail; // beside the first node, 5 units behind it
    };
    const Case cases[] = {
        {"two nodes", 2, true, false, true},
        {"three nodes", 3, true, true, true},
        {"five nodes", 5, true, true, true},
        {"not the open level", 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level& level = Build(AreaDef{});
        level.isActive = c.active;
        const float y = 300.0f;
        int first = level.AddNode({200, y}, 1);
        for (int i = 1; i < c.nodes; ++i) {
            level.AddNode({200.0f + 40.0f * (float)i, y}, 1);
            level.AddLink(first + i - 1, first + i);
        }
        float endX = 200.0f + 40.0f * (float)(c.nodes - 1);
        ClearScreen(MakeColour(0, 0, 0, 255));
        level.DrawRoadLayer(1, true, 1.0f);
        FlushBatch();
        Colour layer = level.layerMeshes[1].colour;
        Colour head = MakeColour(128 + (layer & 255) / 2, 128 + ((layer >> 8) & 255) / 2, ((layer >> 16) & 255) / 2);
        EXPECT_EQ(SameColour(ReadPixel((int)endX + 5, (int)y), head), c.arrowhead);
        EXPECT_EQ(SameColour(ReadPixel(195, (int)y - 15), layer), c.tail);
        EXPECT_EQ(SameColour(ReadPixel(195, (int)y + 15), layer), c.tail);
        // The notch: the centre line behind the first node stays clear.
        EXPECT_TRUE(SameColour(ReadPixel(195, (int)y), MakeColour(0, 0, 0)));
    }
}

TEST(SignLabels, PairsByTheirUpperLine)
{
    struct Case {
        int label;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {0, "1", "East"},
        {6, "X1", "Interchg"},
        {14, "", ""},
        {28, "Exit", ""},
        {112, "Green", "Road"},
        {114, "To", "Hwy 11"},
        {200, "6", ""},
        {246, "202", ""},
        {254, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(SignLabelText(c.label), c.upper) << c.label;
        EXPECT_STREQ(SignLabelText(c.label + 1), c.lower) << c.label;
    }
    EXPECT_STREQ(SignLabelText(256), ""); // label 255 has no lower line
    EXPECT_STREQ(SignLabelText(-1), "");
}

TEST_F(LevelDrawTest, SignLabelLinesTakeTheirScaleAndPlaceByLength)
{
    struct Line {
        const char* text;
        float scale;
        float dy;
    };
    struct Case {
        int label;
        Line upper;
        Line lower; // text null: none
    };
    const Case cases[] = {
        {28, {"Exit", 2, -8}, {nullptr, 0, 0}}, // one line, large, 8 above the anchor
        {112, {"Green", 1, -11}, {"Road", 1, 6}}, // five letters: small
        {0, {"1", 2, -11}, {"East", 1, 6}}, // short: large
        {14, {"", 2, -8}, {nullptr, 0, 0}}, // a blank plate
        {255, {"", 2, -8}, {nullptr, 0, 0}}, // no string 256
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AreaBuilder b;
        b.Road(0, 0, 3).Shares({0, 50});
        b.Road(1, 15, 3).Shares({50});
        b.def.entries[0].label = (uint8_t)c.label;
        Level& level = Build(b.def);
        const float sx = level.roadEnds[0].signX, sy = level.roadEnds[0].signY;
        ClearScreen(MakeColour(0, 0, 0, 255));
        level.DrawHighwaySigns();
        std::vector<uint8_t> drawn = ReadFrame();
        ClearScreen(MakeColour(0, 0, 0, 255));
        FillRect(sx - 30, sy - 18, 60, 36, roadColour[0]);
        font->colour = kWhite;
        for (const Line* line : {&c.upper, &c.lower}) {
            if (!line->text)
                continue;
            font->scale = line->scale;
            font->DrawText(sx, sy + line->dy, kTextCentre, line->text);
        }
        std::vector<uint8_t> expected = ReadFrame();
        int differing = 0;
        for (int y = (int)sy - 18; y < (int)sy + 18; ++y)
            for (int x = (int)sx - 30; x < (int)sx + 30; ++x)
                differing += memcmp(&drawn[((size_t)y * kDesignWidth + x) * 4],
                                 &expected[((size_t)y * kDesignWidth + x) * 4], 3) != 0;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(LevelDrawTest, SmallSignLinesKeepEveryColumnOfTheirLetters)
{
    // Each line a plate draws at scale 1, centred on its whole-unit anchor, against the
    // same line drawn from the whole pixel where it starts: a line that started on a
    // half pixel would lose a column of some letters ("Road" reading "Rccc").
    std::vector<const char*> lines;
    for (int i = 0; i < kSignLabelCount; ++i)
        if (SignLabelText(i)[0] != '\0')
            lines.push_back(SignLabelText(i));
    const int kRowStep = 12, kRows = kDesignHeight / kRowStep;
    const float kCentre = 240.0f, kCopyOffset = 480.0f;
    font->scale = 1.0f;
    font->colour = kWhite;
    for (size_t first = 0; first < lines.size(); first += kRows) {
        ClearScreen(MakeColour(0, 0, 0, 255));
        for (size_t k = first; k < lines.size() && k < first + kRows; ++k) {
            float y = (float)((int)(k - first) * kRowStep);
            font->DrawText(kCentre, y, kTextCentre, lines[k]);
            float start = std::floor(kCentre - font->MeasureLine(lines[k]) / 2);
            font->DrawText(start + kCopyOffset, y, kTextLeft, lines[k]);
        }
        std::vector<uint8_t> frame = ReadFrame();
        for (size_t k = first; k < lines.size() && k < first + kRows; ++k) {
            int y0 = (int)(k - first) * kRowStep, differing = 0;
            for (int y = y0; y < y0 + kRowStep; ++y)
                for (int x = 0; x < (int)kCopyOffset; ++x)
                    differing += frame[((size_t)y * kDesignWidth + x) * 4] !=
                        frame[((size_t)y * kDesignWidth + x + (int)kCopyOffset) * 4];
            EXPECT_EQ(differing, 0) << '"' << lines[k] << '"';
        }
    }
}

TEST_F(LevelDrawTest, DemandArrowsBlinkForMissingConnectionsAndSkipShareZero)
{
    AreaBuilder b;
    b.Road(0, 0, 3).Shares({0, 50, 0});
    b.Road(1, 15, 3).Shares({50});
    b.Road(2, 7, 0).Shares({50});
    Level& level = Build(b.def);
    selectedSign = 0;
    const RoadEnd& from = level.roadEnds[0];
    const RoadEnd& to = level.roadEnds[1];
    // A point on the shaft toward road 1, and one toward road 2 (share 0).
    Vec2 mid{(from.signX + to.signX) / 2, (from.signY + to.signY) / 2};
    Vec2 toward2{(from.signX + level.roadEnds[2].signX) / 2, (from.signY + level.roadEnds[2].signY) / 2};
    struct Case {
        int frame;
        bool connected;
        int alpha; // of the arrow over black
        int blinks; // "blink" sounds
    };
    const Case cases[] = {
        {0, false, 80, 0},
        {9, false, 80, 0},
        {10, false, 176, 1},
        {19, false, 176, 0},
        {30, false, 176, 1},
        {5, true, 176, 0},
        {10, true, 176, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << (c.connected ? " connected" : " unconnected"));
        map.frame = c.frame;
        level.roadEnds[0].connected[1] = c.connected;
        heardSounds.clear();
        ClearScreen(MakeColour(0, 0, 0, 255));
        level.DrawHighwaySigns();
        FlushBatch();
        Rgba shaft = ReadPixel((int)mid.x, (int)mid.y);
        EXPECT_NEAR(shaft.r, (roadColour[1] & 255) * c.alpha / 255, 1);
        EXPECT_NEAR(shaft.g, ((roadColour[1] >> 8) & 255) * c.alpha / 255, 1);
        EXPECT_EQ(Count(kSoundBlink), c.blinks);
        Rgba none = ReadPixel((int)toward2.x, (int)toward2.y);
        EXPECT_EQ(none.r + none.g + none.b, 0);
    }
    // A level that is not open shows neither arrows nor plates.
    level.isActive = 0;
    ClearScreen(MakeColour(0, 0, 0, 255));
    level.DrawHighwaySigns();
    FlushBatch();
    Rgba shaft = ReadPixel((int)mid.x, (int)mid.y);
    Rgba plate = ReadPixel((int)from.signX - 31, (int)from.signY);
    EXPECT_EQ(shaft.r + shaft.g + shaft.b + plate.r + plate.g + plate.b, 0);
}

TEST_F(LevelDrawTest, FarZoomDrawsCarsAsBoxesAndNearZoomAsSprites)
{
    struct Case {
        float scale;
        bool box;
    };
    const Case cases[] = {{1.0f, false}, {3.0f, false}, {3.5f, true}, {9.0f, true}};
    Level& level = Build(AreaDef{});
    PlaceCar(level, {400, 300}, 0.0f, 0, 2);
    PlaceCar(level, {600, 300}, 0.0f, 0, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        ClearScreen(MakeColour(0, 0, 0, 255));
        level.DrawCars(0, c.scale);
        FlushBatch();
        EXPECT_EQ(SameColour(ReadPixel(400 + 18, 300 + 10), roadColourBright[2]), c.box);
        // Type 5 is half as wide.
        EXPECT_EQ(SameColour(ReadPixel(600, 300 + 5), roadColourBright[5]), c.box);
        EXPECT_FALSE(SameColour(ReadPixel(600, 300 + 8), roadColourBright[5]));
    }
}

// Is the pixel anything but black.
bool Lit(const std::vector<uint8_t>& frame, int x, int y)
{
    const uint8_t* p = &frame[((size_t)y * kDesignWidth + x) * 4];
    return p[0] + p[1] + p[2] > 0;
}

TEST_F(LevelDrawTest, DetailDropsOutAsTheZoomGrows)
{
    struct Case {
        float scale;
        bool arrows, shadow, buildings, title;
    };
    const Case cases[] = {
        {1.0f, true, true, true, true},
        {1.1f, true, true, true, true},
        {1.2f, false, true, true, true},
        {2.9f, false, true, true, true},
        {3.0f, false, false, true, true},
        {3.5f, false, false, false, true},
        {7.0f, false, false, false, true},
        {7.5f, false, false, false, false},
    };
    Level& level = Build(AreaDef{}, kIntroCell);
    LayRoad(level, 0, {{100, 320}, {860, 320}});
    LayRoad(level, 1, {{100, 200}, {860, 200}});
    level.lots.clear();
    Lot houses;
    houses.x = 120, houses.y = 440, houses.w = 180, houses.h = 64, houses.style = 2;
    level.lots.push_back(houses);
    const Colour lotShade = lotColour[StyleColourIndex[2]];
    const Colour white = MakeColour(255, 255, 255, 255);
    GLint source = 0, destination = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        ClearScreen(MakeColour(0, 0, 0, 255));
        level.DrawRoadLayer(0, true, c.scale);
        std::vector<uint8_t> ground = ReadFrame();
        const uint8_t* road = &ground[((size_t)335 * kDesignWidth + 110) * 4];
        bool arrows = false;
        for (int x = 110; x < 850; ++x)
            arrows |= memcmp(&ground[((size_t)320 * kDesignWidth + x) * 4], road, 3) != 0;
        EXPECT_EQ(arrows, c.arrows);
        // The shadow darkens what lies beneath: over white it shows.
        ClearScreen(white);
        level.DrawRoadLayer(1, false, c.scale);
        std::vector<uint8_t> bare = ReadFrame();
        ClearScreen(white);
        level.DrawRoadLayer(1, true, c.scale);
        EXPECT_EQ(ReadFrame() != bare, c.shadow);
        ClearScreen(MakeColour(0, 0, 0, 255));
        level.DrawLots(false, c.scale);
        std::vector<uint8_t> lots = ReadFrame();
        int pictured = 0;
        for (int y = houses.y; y < houses.y + houses.h; ++y)
            for (int x = houses.x; x < houses.x + houses.w; ++x)
                pictured += !SameColour(
                    Rgba{lots[((size_t)y * kDesignWidth + x) * 4], lots[((size_t)y * kDesignWidth + x) * 4 + 1],
                        lots[((size_t)y * kDesignWidth + x) * 4 + 2], 255},
                    lotShade);
        EXPECT_EQ(pictured > 0, c.buildings);
        int title = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 330; x < 630; ++x)
                title += Lit(lots, x, y);
        EXPECT_EQ(title > 0, c.title);
        // Each part hands back blending on, in blend mode 0.
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    }
}

TEST_F(LevelDrawTest, LotsTakeTheirRoadsOrStylesColourOneUnitLargerInTheirPass)
{
    struct Case {
        int style, road;
        bool bridgeable;
        Colour colour; // black: not drawn in the pass asked for
    };
    Level& level = Build(AreaDef{});
    const Case cases[] = {
        {-1, 3, false, roadColour[3]}, // a road's building
        {12, kLotObject, false, lotColour[StyleColourIndex[12]]},
        {-1, kLotObject, false, lotColour[7]},
        {0, kLotObject, true, MakeColour(0, 0, 0)}, // drawn in the other pass
        {-1, kLotToolbar, false, MakeColour(0, 0, 0)},
    };
    level.lots.clear();
    for (int i = 0; i < (int)(sizeof cases / sizeof cases[0]); ++i) {
        Lot lot;
        lot.x = 20 + 150 * i, lot.y = 100, lot.w = 100, lot.h = 40;
        lot.style = cases[i].style, lot.road = cases[i].road, lot.bridgeable = cases[i].bridgeable;
        level.lots.push_back(lot);
    }
    ClearScreen(MakeColour(0, 0, 0, 255));
    level.DrawLots(false, 9.0f); // far out: rectangles alone
    FlushBatch();
    for (int i = 0; i < (int)(sizeof cases / sizeof cases[0]); ++i) {
        SCOPED_TRACE(i);
        const Lot& lot = level.lots[(size_t)i];
        EXPECT_TRUE(SameColour(ReadPixel(lot.x + lot.w, lot.y + lot.h), cases[i].colour));
        EXPECT_TRUE(SameColour(ReadPixel(lot.x + lot.w + 1, lot.y + lot.h + 1), MakeColour(0, 0, 0)));
    }
}

TEST_F(LevelDrawTest, DemandArrowsKeepClearOfPlatesAndBuildings)
{
    // The held road's anchor at (480, 400), its target's 120 units straight above,
    // share 5: shaft half-width 3, head 6.75 long.
    struct Case {
        bool fromBuilding, toBuilding;
        int shaftFrom, shaftTo; // rows of the visible shaft, top row excluded
        int headFrom, headTo; // the tip's own row is too narrow to light a pixel
    };
    const Case cases[] = {
        {false, false, 337, 380, 331, 337}, // 50 short of the target's anchor, under the held plate
        {false, true, 372, 380, 366, 372}, // 35 shorter before a building
        {true, false, 337, 365, 331, 337}, // from a building: starts 35 along
        {true, true, 0, 0, 359, 365}, // no room: the head alone, at the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromBuilding << c.toBuilding);
        AreaBuilder b;
        if (c.fromBuilding)
            b.InteriorRoad(0, 7, 6, 1, 1, 1, 1);
        else
            b.Road(0, 0, 3);
        b.Shares({0, 5});
        if (c.toBuilding)
            b.InteriorRoad(1, 7, 3, 1, 1, 1, 1);
        else
            b.Road(1, 15, 3);
        b.Shares({5});
        Level& level = Build(b.def);
        level.roadEnds[0].signX = 480, level.roadEnds[0].signY = 400;
        level.roadEnds[1].signX = 480, level.roadEnds[1].signY = 280;
        level.roadEnds[0].connected[1] = 1;
        selectedSign = 0;
        ClearScreen(MakeColour(0, 0, 0, 255));
        level.DrawHighwaySigns();
        std::vector<uint8_t> frame = ReadFrame();
        for (int y = 301; y < 380; ++y) {
            SCOPED_TRACE(y);
            bool shaft = y >= c.shaftFrom && y < c.shaftTo;
            bool head = y >= c.headFrom && y < c.headTo;
            EXPECT_EQ(Lit(frame, 480, y), shaft || head);
            // The shaft is 6 wide; the head 10.5 across at its base.
            EXPECT_EQ(Lit(frame, 484, y), y == c.headTo - 1);
        }
        selectedSign = -1;
    }
}

TEST_F(LevelDrawTest, PlatesFlashForTheirFirstSixFramesAfterAConnection)
{
    AreaBuilder b;
    b.Road(0, 0, 3).Shares({0, 50});
    b.Road(1, 15, 3).Shares({50});
    Level& level = Build(b.def);
    const RoadEnd& road = level.roadEnds[1];
    const Colour face = roadColour[1];
    auto blend = [](uint32_t c) { return (int)(c * 175 + 255 * 80) / 255; };
    const Colour flashed = MakeColour(blend(face & 255), blend((face >> 8) & 255), blend((face >> 16) & 255));
    struct Case {
        int framesBefore;
        bool flash;
    };
    const Case cases[] = {{0, true}, {5, true}, {6, false}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesBefore);
        level.roadEnds[1].flashFrames = c.framesBefore;
        ClearScreen(MakeColour(0, 0, 0, 255));
        level.DrawHighwaySigns();
        FlushBatch();
        Rgba p = ReadPixel((int)road.signX - 28, (int)road.signY - 16);
        if (c.flash) {
            EXPECT_NEAR(p.r, flashed & 255, 1);
            EXPECT_NEAR(p.g, (flashed >> 8) & 255, 1);
            EXPECT_NEAR(p.b, (flashed >> 16) & 255, 1);
        } else {
            EXPECT_TRUE(SameColour(p, face));
        }
        EXPECT_EQ(road.flashFrames, c.framesBefore + 1);
    }
}

TEST_F(LevelDrawTest, RoadArrowsStandOutFromEveryLayer)
{
    // Contrast of the darkest or lightest arrow pixel against its road, as WCAG counts it.
    auto luminance = [](Rgba p) {
        auto lin = [](int c) {
            double v = c / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(p.r) + 0.7152 * lin(p.g) + 0.0722 * lin(p.b);
    };
    for (int layer = 0; layer < kLayerCount; ++layer) {
        SCOPED_TRACE(layer);
        Level& level = Build(AreaDef{});
        LayRoad(level, layer, {{100, 320}, {860, 320}});
        ClearScreen(MakeColour(0, 0, 0, 255));
        level.DrawRoadLayer(layer, false, 1.0f);
        FlushBatch();
        Rgba road = ReadPixel(110, 335);
        double roadLum = luminance(road);
        double best = 1.0;
        for (int x = 100; x < 860; ++x) {
            double l = luminance(ReadPixel(x, 320));
            double ratio = (std::max(l, roadLum) + 0.05) / (std::min(l, roadLum) + 0.05);
            best = std::max(best, ratio);
        }
        EXPECT_GE(best, 3.0);
    }
}

TEST_F(LevelDrawTest, KeptSpritesAreFoundAgainAfterARebuild)
{
    Level& level = Build(AreaDef{});
    PlaceCar(level, {400, 300}, 0.0f, 0, 1);
    auto drawCar = [&]() {
        ClearScreen(MakeColour(0, 0, 0, 255));
        level.DrawCars(0, 1.0f);
        return ReadFrame();
    };
    std::vector<uint8_t> before = drawCar();
    // The rebuild loads the pages in another order: every sprite index moves.
    FreeAllTextures();
    InitGraphics();
    LoadTexture("n64_0.png", "", false);
    LoadTexture("blurbm.png", "blurb", false);
    LoadTexture("sprites.png", "", false);
    ResetBatchState();
    std::vector<uint8_t> after = drawCar();
    EXPECT_TRUE(before == after);
    Rgba centre = ReadPixel(400, 300);
    EXPECT_GT(centre.r + centre.g + centre.b, 0);
}

} // namespace

namespace {

using namespace leveldraw;

// A stroke on one layer from an existing node through waypoints to another, as the
// drawing tool lays it: a node every 20 units, an arrow on every fifth.
void StrokeBetween(Level& level, int layer, int from, std::initializer_list<Vec2> waypoints, int to)
{
    level.StrokePenUp(layer);
    level.StrokePoint(layer, from, 0);
    int prev = from, count = 0;
    std::vector<Vec2> points(waypoints);
    points.push_back(Vec2{level.nodes[to].x, level.nodes[to].y});
    for (size_t i = 0; i < points.size(); ++i) {
        Vec2 a{level.nodes[prev].x, level.nodes[prev].y}, b = points[i];
        int steps = std::max(1, (int)std::lround(std::hypot(b.x - a.x, b.y - a.y) / 20.0f));
        bool last = i + 1 == points.size();
        for (int s = 1; s <= steps; ++s) {
            int node = to;
            if (!(last && s == steps)) {
                float t = (float)s / (float)steps;
                node = level.AddNode(Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, layer);
            }
            level.AddLink(prev, node);
            level.StrokePoint(layer, node, ++count % 5 == 3 ? layer + 2 : 0);
            prev = node;
        }
    }
}

int NodeNear(const Level& level, Vec2 p)
{
    return level.FindNodeNear(p, 30.0f, false, 0, -1);
}

TEST_F(LevelDrawTest, ShippedIntroTitleAndLandmarkPicturesStayOnTheirOwnGround)
{
    ASSERT_TRUE(map.LoadAreas());
    InitGameTables();
    struct Box {
        float x0, y0, x1, y1;
    };
    auto spriteBox = [](int sprite, float x, float y, float scale) {
        const Texture& t = TextureAt(sprite);
        return Box{x - t.originX * scale, y - t.originY * scale, x + (t.width - t.originX) * scale,
            y + (t.height - t.originY) * scale};
    };
    auto overlaps = [](const Box& a, const Lot& lot) {
        return a.x0 < (float)(lot.x + lot.w + 1) && (float)lot.x < a.x1 && a.y0 < (float)(lot.y + lot.h + 1) &&
            (float)lot.y < a.y1;
    };
    Level intro(kIntroCell, &map.areas[kIntroCell]);
    int title = GetTexture("Title");
    const Box halves[] = {spriteBox(title, 480, 32, 2), spriteBox(title + 1, 480, 96, 2)};
    for (const Lot& lot : intro.lots)
        for (const Box& half : halves)
            EXPECT_FALSE(overlaps(half, lot)) << "lot at " << lot.x << ", " << lot.y;
    // Each landmark lot shows one picture, inside the lot.
    int landmarks = 0;
    std::vector<Vec2> corners;
    for (int cell = 0; cell < map.cellCount; ++cell) {
        Level level(cell, &map.areas[cell]);
        for (const Lot& lot : level.lots) {
            if (lot.style != 24 && lot.style != 25 && lot.style != 33)
                continue;
            SCOPED_TRACE(testing::Message() << "cell " << cell << " style " << lot.style);
            int sprite = GetTexture("Building") + lot.style;
            float scale = Level::LotTiles(lot, (int)TextureAt(sprite).width, 60, 64, corners);
            ASSERT_EQ(corners.size(), 1u);
            Box picture = spriteBox(sprite, corners[0].x, corners[0].y, scale);
            EXPECT_GE(picture.x0, (float)lot.x);
            EXPECT_GE(picture.y0, (float)lot.y);
            EXPECT_LE(picture.x1, (float)(lot.x + lot.w));
            EXPECT_LE(picture.y1, (float)(lot.y + lot.h));
            ++landmarks;
        }
    }
    EXPECT_EQ(landmarks, 3);
}

// Not a test: saves the README's picture of the first level in play. Run it with
//   SDL_VIDEODRIVER=offscreen ./quilmora_tests --gtest_also_run_disabled_tests
//   --gtest_filter='*ReadmeScreenshot*'
TEST_F(LevelDrawTest, DISABLED_ReadmeScreenshot)
{
    ASSERT_TRUE(map.LoadAreas());
    InitGameTables();
    Level& level = *levels.emplace_back(std::make_unique<Level>(kFirstLevelCell, &map.areas[kFirstLevelCell]));
    level.ResetNetwork();
    RoadEnd* r = level.roadEnds;
    // The highway both ways, a bridge from the north over it to the cottages, and a
    // branch of the bridge that comes down into the eastbound lanes.
    auto laneEnd = [&](int k) { return NodeNear(level, r[k].laneEnd[0]); };
    auto laneStart = [&](int k) { return NodeNear(level, r[k].laneStart[1]); };
    StrokeBetween(level, 0, laneEnd(1), {}, laneStart(2));
    StrokeBetween(level, 0, laneEnd(2), {}, laneStart(1));
    int east = NodeNear(level, {700, 352});
    ASSERT_GE(east, 0);
    StrokeBetween(level, 1, laneEnd(0), {{448, 160}, {440, 300}}, laneStart(3));
    StrokeBetween(level, 1, level.FindNodeNear({448, 160}, 30.0f, false, 1, -1), {{540, 230}, {620, 330}}, east);
    level.pairsLeft = 0;
    for (int i = 0; i < kRoadSlotCount; ++i)
        for (int j = 0; j < kRoadSlotCount; ++j)
            if (i != j && level.HasRoad(i) && level.HasRoad(j) && level.area->entries[i].share[j] > 0) {
                level.roadEnds[i].connected[j] = !level.FindPath(r[i].inNode, r[j].outNode).empty();
                level.pairsLeft += !level.roadEnds[i].connected[j];
            }
    level.networkComplete = level.pairsLeft == 0;
    level.efficiency = 271;
    level.isActive = 1;
    for (int t = 0; t < 2400; ++t) {
        map.frame = t;
        level.Update(t, 1.0f);
    }
    EXPECT_GT(CarCount(level), 0);
    EXPECT_EQ(level.pairsLeft, 0);
    selectedSign = -1;
    level.Draw();
    std::vector<uint8_t> frame = ReadFrame();
    for (size_t i = 3; i < frame.size(); i += 4)
        frame[i] = 255;
    std::string here = __FILE__;
    std::string path = here.substr(0, here.rfind("/tests/")) + "/docs/level.png";
    EXPECT_NE(stbi_write_png(path.c_str(), kDesignWidth, kDesignHeight, 4, frame.data(), kDesignWidth * 4), 0) << path;
}

} // namespace
