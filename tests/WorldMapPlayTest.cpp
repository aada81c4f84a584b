// The game played from its first start, through the real frame loop, by the
// scripted player: the intro, the first level, the map, a restart and a
// damaged save file.
#include "AppFixture.h"

#include <SDL_opengl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "RoundaboutNetwork.h"
#include "base/Paths.h"
#include "base/Utils.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/Toolbar.h"
#include "game/screens/MapSigns.h"
#include "game/screens/OptionsMenu.h"
#include "game/screens/PictureViewer.h"
#include "game/screens/WorldEditor.h"
#include "game/screens/WorldMap.h"
#include "render/Batch.h"

namespace {

class WorldMapPlayTest : public AppTest {
protected:
    // The dead end of road k's inbound lane, where a stroke toward another road starts.
    static Vec2 LaneDeadEnd(const Level& level, int k)
    {
        int node = level.roadEnds[k].inNode;
        while (node >= 0 && !level.nodes[(size_t)node].links.empty())
            node = level.nodes[(size_t)node].links[0].target;
        return NodeAt(level, node);
    }
    // The first node of the lane that ends at road k's outbound node.
    static Vec2 LaneMouth(const Level& level, int k)
    {
        for (size_t n = 0; n < level.nodes.size(); n++) {
            if (level.nodes[n].inDegree != 0)
                continue;
            int node = (int)n;
            while (!level.nodes[(size_t)node].links.empty())
                node = level.nodes[(size_t)node].links[0].target;
            if (node == level.roadEnds[k].outNode)
                return NodeAt(level, (int)n);
        }
        return Vec2{-1000.0f, -1000.0f};
    }
    static Vec2 NodeAt(const Level& level, int node)
    {
        if (node < 0 || node >= (int)level.nodes.size())
            return Vec2{-1000.0f, -1000.0f};
        return Vec2{level.nodes[(size_t)node].x, level.nodes[(size_t)node].y};
    }
    // A stroke from road `from`'s dead end to road `to`'s lane, slow enough to lay every node.
    static std::string Stroke(const Level& level, int from, int to)
    {
        Vec2 a = LaneDeadEnd(level, from);
        Vec2 b = LaneMouth(level, to);
        float length = std::hypot(b.x - a.x, b.y - a.y);
        int steps = (int)(length / 4.0f) + 1;
        return StringFormat("drag %.1f %.1f %.1f %.1f %d\nwait 20\n", a.x, a.y, b.x, b.y, steps);
    }
    static std::string SavePath(int cell) { return saveDir + StringFormat("%03d.lev", cell); }
    // The colour drawn at a design point of the script's window (1.5 pixels per unit).
    static Colour PixelAt(Vec2 p)
    {
        uint8_t pixel[4] = {};
        glReadPixels(
            (int)(p.x * 1.5f), kScriptDefaultHeight - 1 - (int)(p.y * 1.5f), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return MakeColour(pixel[0], pixel[1], pixel[2], 255);
    }
    // The design point over the centre of a sign's lot with the whole grid in view.
    static Vec2 OverLot(int cell, const Lot& lot)
    {
        return Vec2{((float)(cell % 9) * 960.0f + (float)lot.x + (float)lot.w / 2) / 9.0f,
            ((float)(cell / 9) * 640.0f + (float)lot.y + (float)lot.h / 2) / 9.0f};
    }
    // Pixels near a colour within a design-space box.
    static int PixelsOf(Colour want, float x0, float y0, float x1, float y1)
    {
        int count = 0;
        for (float y = y0; y < y1; y += 0.5f) {
            for (float x = x0; x < x1; x += 0.5f) {
                Colour c = PixelAt(Vec2{x, y});
                bool near = true;
                for (int shift = 0; shift < 24; shift += 8)
                    near = near && std::abs((int)((c >> shift) & 255) - (int)((want >> shift) & 255)) < 12;
                count += near;
            }
        }
        return count;
    }
    static int GreenPixels(float x0, float y0, float x1, float y1)
    {
        return PixelsOf(MakeColour(118, 255, 94, 255), x0, y0, x1, y1);
    }
    // Shutdown and start-up as a player quitting and starting again.
    static void Restart()
    {
        AppStop();
        quitRequested = false;
        AppStart();
    }
};

// The map view's pictures, in a game of their own, so the first start above stays a first start.
class WorldMapViewTest : public WorldMapPlayTest { };

// What a level holds of the player's work, to compare across restarts.
struct Progress {
    size_t nodes = 0;
    int concrete = 0;
    int pairsLeft = 0;
    uint8_t complete = 0;

    static Progress Of(const Level& level)
    {
        return Progress{level.nodes.size(), level.concreteUsed, level.pairsLeft, level.networkComplete};
    }
    bool operator==(const Progress& o) const
    {
        return nodes == o.nodes && concrete == o.concrete && pairsLeft == o.pairsLeft && complete == o.complete;
    }
};

TEST_F(WorldMapPlayTest, FromTheFirstStartThroughTheIntroToTheMapAndBack)
{
    // The first start opens the intro at once, the camera at rest on it.
    Play("wait 3\n");
    EXPECT_EQ(worldMap->state, Playing);
    EXPECT_EQ(worldMap->current, 31);
    EXPECT_FLOAT_EQ(worldMap->camX, 4.0f);
    EXPECT_FLOAT_EQ(worldMap->camY, 3.0f);
    EXPECT_FLOAT_EQ(worldMap->zoom, 1.0f);
    const Progress freshFirst = Progress::Of(*worldMap->levels[40]);

    // The factory joined to the highway completes the intro; 120 frames later
    // the camera slides one cell down into the first level.
    Play(Stroke(*worldMap->levels[31], 1, 0));
    EXPECT_TRUE(worldMap->levels[31]->networkComplete);
    EXPECT_EQ(worldMap->current, 31);
    Play("wait 110\n");
    EXPECT_EQ(worldMap->state, ZoomingIn);
    EXPECT_EQ(worldMap->current, 40);
    Play("wait 90\n");
    EXPECT_EQ(worldMap->state, Playing);
    EXPECT_EQ(worldMap->current, 40);
    EXPECT_FLOAT_EQ(worldMap->camY, 4.0f);

    // A road across the first level, then Escape: the map flies out to the 3 x 3 square.
    Play(Stroke(*worldMap->levels[40], 2, 1));
    EXPECT_EQ(worldMap->levels[40]->roadEnds[2].connected[1], 1);
    const Progress intro = Progress::Of(*worldMap->levels[31]);
    const Progress first = Progress::Of(*worldMap->levels[40]);
    EXPECT_GT(first.concrete, 0);
    Play("key escape\nwait 120\n");
    EXPECT_EQ(worldMap->state, Map);
    EXPECT_EQ(worldMap->current, -1);
    EXPECT_FLOAT_EQ(worldMap->camX, 3.0f);
    EXPECT_FLOAT_EQ(worldMap->zoom, 3.0f);

    // Ctrl+A: the whole grid, its corners in the checker's two greys.
    auto grey = [](int cell) {
        float x = ((float)(cell % 9) * 960.0f + 100.0f) / 9.0f;
        float y = ((float)(cell / 9) * 640.0f + 540.0f) / 9.0f;
        uint8_t pixel[4] = {};
        glReadPixels(
            (int)(x * 1.5f), kScriptDefaultHeight - 1 - (int)(y * 1.5f), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return (int)pixel[0];
    };
    EXPECT_EQ(grey(79), 46); // cell 50 lies there in the 3 x 3 view
    Play("key ctrl+a\nwait 2\n");
    EXPECT_FLOAT_EQ(worldMap->zoom, 9.0f);
    EXPECT_FLOAT_EQ(worldMap->camX, 0.0f);
    EXPECT_EQ(grey(0), 46);
    EXPECT_EQ(grey(1), 66);
    EXPECT_EQ(grey(79), 66);
    EXPECT_EQ(grey(80), 46);

    // A restart brings back both levels from their save files; with the World
    // Efficiency still 0 the intro opens again.
    Restart();
    Play("wait 2\n");
    EXPECT_EQ(worldMap->state, Playing);
    EXPECT_EQ(worldMap->current, 31);
    EXPECT_EQ(Progress::Of(*worldMap->levels[31]), intro);
    EXPECT_EQ(Progress::Of(*worldMap->levels[40]), first);

    // A damaged save file: that level starts fresh, the rest as it was.
    AppStop();
    FILE* file = fopen(SavePath(40).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("not a level", file);
    fclose(file);
    quitRequested = false;
    AppStart();
    Play("wait 2\n");
    EXPECT_EQ(Progress::Of(*worldMap->levels[31]), intro);
    EXPECT_EQ(Progress::Of(*worldMap->levels[40]), freshFirst);
    EXPECT_EQ(worldMap->levels[40]->efficiency, -1);
    // Leaving the intro, now with its toolbar, goes on into the fresh first level.
    Play("key escape\nwait 90\n");
    EXPECT_EQ(worldMap->state, Playing);
    EXPECT_EQ(worldMap->current, 40);
    EXPECT_EQ(Progress::Of(*worldMap->levels[40]), freshFirst);

    // Quitting with the level open saves it first: the next start has its road.
    Play(Stroke(*worldMap->levels[40], 2, 1));
    const Progress drawn = Progress::Of(*worldMap->levels[40]);
    EXPECT_GT(drawn.concrete, 0);
    Restart();
    Play("wait 2\n");
    EXPECT_EQ(Progress::Of(*worldMap->levels[40]), drawn);
}

// Within a few levels of each channel: the blend rounds.
static void ExpectColourNear(Colour got, Colour want, const char* what)
{
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR((int)((got >> shift) & 255), (int)((want >> shift) & 255), 3)
            << what << std::hex << " got " << got << " want " << want;
}

TEST_F(WorldMapViewTest, SignsShadeWhenHeldAndTheLevelsObjectsStayOverTheGreyCells)
{
    Play("wait 1\n");
    WorldMap& map = OnMap();
    map.carCam = 0;
    map.camX = map.camY = map.targetX = map.targetY = 0.0f;
    map.zoom = map.targetZoom = 9.0f;

    // Held: the lot darkened by a quarter of black, wherever the sign stands.
    for (int i = 0; i < kMapSignCount; i++) {
        const MapSign& sign = mapSigns[i];
        ASSERT_GT(map.levels[sign.cell]->lots.size(), (size_t)sign.lot);
        Vec2 p = OverLot(sign.cell, map.levels[sign.cell]->lots[(size_t)sign.lot]);
        map.pressedButton = -1;
        Play("wait 1\n");
        Colour free = PixelAt(p);
        map.pressedButton = i;
        Play("wait 1\n");
        Colour held = PixelAt(p);
        Colour want = MakeColour((uint8_t)((free & 255) * 191 / 255), (uint8_t)(((free >> 8) & 255) * 191 / 255),
            (uint8_t)(((free >> 16) & 255) * 191 / 255), 255);
        EXPECT_NE(held, free) << i;
        ExpectColourNear(held, want, "held sign");
    }
    map.pressedButton = -1;

    // Unbuilt cells: the checker's grey, and the shield at the centre in the other grey.
    struct Cell {
        int cell;
        int ground, shield;
    };
    const Cell cells[] = {{0, 46, 66}, {1, 66, 46}, {9, 66, 46}, {80, 46, 66}};
    for (const Cell& c : cells) {
        ASSERT_EQ(map.levels[c.cell]->concreteUsed, 0);
        Vec2 corner = {((float)(c.cell % 9) * 960.0f + 40.0f) / 9.0f, ((float)(c.cell / 9) * 640.0f + 600.0f) / 9.0f};
        Vec2 centre = {((float)(c.cell % 9) * 960.0f + 480.0f) / 9.0f, ((float)(c.cell / 9) * 640.0f + 320.0f) / 9.0f};
        EXPECT_EQ((int)(PixelAt(corner) & 255), c.ground) << c.cell;
        EXPECT_EQ((int)(PixelAt(centre) & 255), c.shield) << c.cell;
    }

    // A sign's level without the sign's lot still has its objects drawn over the grey.
    Level& labels = *map.levels[mapSigns[1].cell];
    ASSERT_EQ(labels.concreteUsed, 0);
    const std::vector<Lot> kept = labels.lots;
    Lot only;
    only.x = 100;
    only.y = 100;
    only.w = 400;
    only.h = 300;
    only.road = 0;
    labels.lots = {only};
    Play("wait 1\n");
    ExpectColourNear(PixelAt(OverLot(mapSigns[1].cell, only)), roadColour[0], "lot of a sign's level");
    labels.lots = kept;
}

TEST_F(WorldMapViewTest, EfficienciesSitBesideTheirLabelsAndTheWorldEfficiencyNeedsTheWholeGrid)
{
    Play("wait 1\n");
    WorldMap& map = OnMap();
    struct Box {
        float x0, y0, x1, y1;
    };
    struct Case {
        const char* name;
        int cell; // built and measured at 57; -1 none
        float zoom; // whole grid from the top-left corner
        Box green; // where the green shows; empty: nowhere to look
        Box clear; // where it does not
    };
    // A cell's efficiency starts 24 label units right of its corner: 24 design units at any zoom.
    const Case cases[] = {
        {"top row: half a cell down", 3, 9.0f, {340, 33, 390, 48}, {340, 0, 390, 14}},
        {"elsewhere: at the corner", 40, 9.0f, {449, 283, 500, 298}, {449, 318, 500, 333}},
        {"World Efficiency with the whole grid", -1, 9.0f, {3, 3, 60, 14}, {0, 0, 0, 0}},
        {"no World Efficiency at zoom 8", -1, 8.0f, {0, 0, 0, 0}, {3, 3, 60, 14}},
    };
    for (const Case& c : cases) {
        std::vector<int> kept((size_t)map.cellCount);
        for (int cell = 0; cell < map.cellCount; cell++) {
            Level& level = *map.levels[cell];
            kept[(size_t)cell] = level.concreteUsed;
            level.concreteUsed = cell == c.cell ? 100 : 0;
            level.efficiency = cell == c.cell ? 57 : -1;
        }
        map.camX = map.camY = map.targetX = map.targetY = 0.0f;
        map.zoom = map.targetZoom = c.zoom;
        map.showEfficiency = 1;
        Play("wait 10\n");
        EXPECT_EQ(map.labelAlpha, 255) << c.name;
        if (c.green.x1 > c.green.x0) {
            EXPECT_GT(GreenPixels(c.green.x0, c.green.y0, c.green.x1, c.green.y1), 0) << c.name;
        }
        if (c.clear.x1 > c.clear.x0) {
            EXPECT_EQ(GreenPixels(c.clear.x0, c.clear.y0, c.clear.x1, c.clear.y1), 0) << c.name;
        }
        for (int cell = 0; cell < map.cellCount; cell++)
            map.levels[cell]->concreteUsed = kept[(size_t)cell];
        map.levels[c.cell < 0 ? 0 : c.cell]->efficiency = -1;
    }

    // The level's number takes a colon once measured, a space before.
    Level& first = *map.levels[40];
    const int keptConcrete = first.concreteUsed;
    first.concreteUsed = 100;
    map.zoom = map.targetZoom = 9.0f;
    int grey[2] = {};
    for (int measured = 0; measured < 2; measured++) {
        first.efficiency = measured ? 57 : -1;
        Play("wait 1\n");
        grey[measured] = PixelsOf(MakeColour(104, 104, 104, 255), 426, 283, 449, 298);
    }
    EXPECT_GT(grey[0], 0);
    EXPECT_GT(grey[1], grey[0]);
    first.concreteUsed = keptConcrete;
    first.efficiency = -1;
}

TEST_F(WorldMapViewTest, CarCamBandsAndOptionsDimming)
{
    Play("wait 1\n");
    WorldMap& map = OnMap();
    struct Case {
        const char* name;
        int followCell;
        Vec2 followPos; // the followed point, at the centre of the design space
        Vec2 point;
        Colour want;
    };
    // Half a cell across the screen: 380 design units left of the centre are 190 world units.
    const Case cases[] = {
        {"above", 0, {0.0f, 0.0f}, {100.0f, 100.0f}, lotColour[1]},
        {"left", 0, {0.0f, 0.0f}, {100.0f, 500.0f}, lotColour[3]},
        {"below", 80, {960.0f, 640.0f}, {860.0f, 540.0f}, lotColour[2]},
        {"right", 80, {960.0f, 640.0f}, {860.0f, 100.0f}, lotColour[4]},
    };
    for (const Case& c : cases) {
        map.carCam = 2;
        map.followCar = -1; // between two cars the view keeps its last position
        map.followCooldown = 1000;
        map.followCell = c.followCell;
        map.followPos = c.followPos;
        Play("wait 1\n");
        ExpectColourNear(PixelAt(c.point), c.want, c.name);
        EXPECT_FLOAT_EQ(map.zoom, 0.5f) << c.name;
    }
    // A followed car: every drawn frame the view takes its position.
    const int car = carPool.freeCarHead;
    ASSERT_NE(car, -1);
    Car& followed = carPool.cars[car];
    const Car keptCar = followed;
    followed.id = car;
    followed.pos = Vec2{960.0f, 640.0f};
    map.followCar = car;
    map.followCell = 80;
    map.followPos = Vec2{0.0f, 0.0f};
    Play("wait 1\n");
    EXPECT_FLOAT_EQ(map.followPos.x, 960.0f);
    EXPECT_FLOAT_EQ(map.followPos.y, 640.0f);
    ExpectColourNear(PixelAt(Vec2{860.0f, 540.0f}), lotColour[2], "below the followed car");
    followed = keptCar;
    map.ReturnToMap();

    // The options menu dims the map to an eighth of its light; the corner cell is grey.
    map.camX = map.camY = map.targetX = map.targetY = 0.0f;
    map.zoom = map.targetZoom = 9.0f;
    Play("wait 1\n");
    Colour lit = PixelAt(Vec2{4.0f, 4.0f});
    map.state = Options;
    map.options->OnEnter();
    Play("wait 1\n");
    Colour dim = PixelAt(Vec2{4.0f, 4.0f});
    map.state = Map;
    ExpectColourNear(dim,
        MakeColour((uint8_t)((lit & 255) * 30 / 255), (uint8_t)(((lit >> 8) & 255) * 30 / 255),
            (uint8_t)(((lit >> 16) & 255) * 30 / 255), 255),
        "options");
}

// Live thumbnails: every built level, and the cell being opened, advances once
// per drawn frame of the map view while the zoom rests, on a tick offset by its cell.
TEST_F(WorldMapViewTest, BuiltLevelsRunOncePerDrawnFrameWhileTheZoomRests)
{
    Play("wait 1\n");
    WorldMap& map = OnMap();
    struct Case {
        const char* name;
        int cell;
        bool built;
        int32_t state; // Playing: cell 50 open, ZoomingIn: the case's cell open
        bool atRest;
        int frame;
        bool runs;
        bool spawnTick; // a thumbnail's roads of the tick's parity forget their queues
    };
    const Case cases[] = {
        {"a built level at rest", 40, true, Map, true, 30, true, true},
        {"between its spawn ticks", 40, true, Map, true, 24, true, false},
        {"its tick offset by 6 per cell", 41, true, Map, true, 24, true, true},
        {"while the zoom moves", 40, true, Map, false, 30, false, false},
        {"an unbuilt level", 40, false, Map, true, 30, false, false},
        {"the unbuilt cell being opened", 40, false, ZoomingIn, true, 30, true, false},
        {"while a level is played", 40, true, Playing, true, 30, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map.ReturnToMap();
        Level& level = *map.levels[c.cell];
        const int keptConcrete = level.concreteUsed;
        level.concreteUsed = c.built ? 100 : 0;
        map.camX = map.camY = map.targetX = map.targetY = 0.0f;
        map.zoom = map.targetZoom = 9.0f;
        if (c.state != Map) {
            map.OpenCell(c.state == Playing ? 50 : c.cell);
            map.camX = map.targetX;
            map.camY = map.targetY;
            map.zoom = map.targetZoom;
            map.state = c.state;
        }
        if (!c.atRest)
            map.targetZoom = std::nextafter(map.zoom, 100.0f);
        int queued = 0;
        for (int k = 0; k < kRoadSlotCount; k++) {
            level.roadEnds[k].waitingCars = 5;
            queued += (k % 2 == 1 && level.HasRoad(k) && level.roadEnds[k].demandSum > 0);
        }
        ASSERT_GT(queued, 0) << "no road of an odd slot with traffic";
        level.spawnRateIndex = -1;
        map.frame = c.frame;
        map.Draw();
        FlushBatch();
        EXPECT_EQ(level.spawnRateIndex != -1, c.runs);
        for (int k = 0; k < kRoadSlotCount; k++) {
            // Tick 30 is the spawn tick of the odd slots.
            const bool forgets = c.spawnTick && k % 2 == 1 && level.HasRoad(k) && level.roadEnds[k].demandSum > 0;
            EXPECT_EQ(level.roadEnds[k].waitingCars, forgets ? 0 : 5) << "road " << k;
            level.roadEnds[k].waitingCars = 0;
        }
        level.concreteUsed = keptConcrete;
        level.ClearCars();
        map.targetZoom = map.zoom;
    }
    map.ReturnToMap();
}

// Ctrl+E in any state of the map: the editor takes over at the end of the frame,
// entered afresh, and the map keeps its own state for the way back.
TEST_F(WorldMapViewTest, CtrlEOpensTheWorldEditorInAnyState)
{
    Play("wait 1\n");
    WorldMap& map = OnMap();
    for (int32_t state : {Map, Playing}) {
        map.ReturnToMap();
        if (state == Playing) {
            map.OpenCell(50);
            map.state = Playing;
        }
        worldEditor->hoverCell = -5;
        Play("key e\nframe\n");
        EXPECT_EQ(screenManager->current, worldMap) << state;
        Play("key ctrl+e\nframe\n");
        EXPECT_EQ(screenManager->current, worldEditor) << state;
        EXPECT_EQ(worldEditor->hoverCell, 40) << state; // OnEnter puts it on the centre
        EXPECT_FLOAT_EQ(worldEditor->viewSize, 9.0f) << state;
        EXPECT_EQ(map.state, state);
        Show(worldMap);
    }
    map.ReturnToMap();
}

// The second page's last button, once the level's goal is reached: the picture
// viewer over the level, on the level's own set.
TEST_F(WorldMapViewTest, ThePicturesButtonOpensTheViewerOnTheLevelsSet)
{
    Play("wait 1\n");
    WorldMap& map = OnMap();
    const int set = 5;
    const int cell = exampleSets[set].cell;
    map.OpenCell(cell);
    map.camX = map.targetX;
    map.camY = map.targetY;
    map.zoom = map.targetZoom;
    map.state = Playing;
    Level& level = *map.levels[cell];
    level.goalReached = 1;
    altMenuOpen = true;
    Play("frame\n"); // the enable flags of the second page
    const float x = level.hudX + 3.5f * cellWidth;
    const float y = level.hudY + cellHeight / 2;
    Play(StringFormat("press %.1f %.1f\nframe\nrelease %.1f %.1f\nframe\n", x, y, x, y));
    EXPECT_TRUE(screenManager->overlayActive);
    EXPECT_EQ(pictureViewer->set, set);
    EXPECT_TRUE(altMenuOpen);
    screenManager->overlayActive = false;
    level.goalReached = 0;
    map.ReturnToMap();
}

// Shadows of the elevated layers: under the open cell and the cells around a
// followed car only. The same view each time, so only the shadows differ.
TEST_F(WorldMapViewTest, ShadowsFallOnlyUnderTheOpenCellAndAroundTheFollowedCar)
{
    Play("wait 1\n");
    WorldMap& map = OnMap();
    Level& level = *map.levels[41];
    LayRoundabout(level); // a ring on layer 1
    // The map has no ground to darken: a road under the ring takes its shadow.
    roundabout::LayRoad(level, Vec2{100.0f, 330.0f}, Vec2{860.0f, 330.0f}, 0);
    ASSERT_GT(level.concreteUsed, 0);
    struct Case {
        const char* name;
        int current;
        int followCell; // -1 no car followed; else the view centres on cell 41 from it
        bool shadow;
    };
    const Case cases[] = {
        {"the open cell", 41, -1, true},
        {"a built cell", -1, -1, false},
        {"a cell beside the followed car", -1, 42, true},
        {"two cells from the followed car", -1, 43, false},
    };
    std::vector<uint8_t> frames[4];
    for (int i = 0; i < 4; i++) {
        const Case& c = cases[i];
        map.current = c.current;
        map.carCam = c.followCell == -1 ? 0 : 2;
        map.followCar = -1;
        map.followCell = c.followCell;
        map.followPos = Vec2{480.0f - 960.0f * (float)(c.followCell - 41), 320.0f};
        map.camX = map.targetX = 5.0f;
        map.camY = map.targetY = 4.0f;
        map.zoom = map.targetZoom = 1.0f;
        map.frame = 1; // tick 7 for cell 41: no car spawns
        map.Draw();
        FlushBatch();
        frames[i].resize((size_t)kScriptDefaultWidth * kScriptDefaultHeight * 4);
        glReadPixels(0, 0, kScriptDefaultWidth, kScriptDefaultHeight, GL_RGBA, GL_UNSIGNED_BYTE, frames[i].data());
    }
    map.current = -1;
    map.carCam = 0;
    map.followCell = -1;
    // Each pair: shadowed frame against the frame without; a shadow only darkens.
    for (int pair = 0; pair < 4; pair += 2) {
        const std::vector<uint8_t>& shaded = frames[pair];
        const std::vector<uint8_t>& plain = frames[pair + 1];
        int darker = 0, lighter = 0;
        for (size_t p = 0; p < shaded.size(); p += 4) {
            darker += shaded[p] + 8 < plain[p];
            lighter += shaded[p] > plain[p] + 8;
        }
        EXPECT_GT(darker, 500) << cases[pair].name;
        EXPECT_EQ(lighter, 0) << cases[pair].name;
    }
    level.ClearCars();
    level.ResetNetwork();
    ASSERT_EQ(level.concreteUsed, 0);
}

} // namespace
