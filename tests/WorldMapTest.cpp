// The world map's model and its per-frame logic, headless: a real WorldMap
// built from the shipped layout with its save files in a scratch folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "OpenLevelState.h"
#include "SoundSpy.h"
#include "TempDir.h"
#include "base/Paths.h"
#include "base/Utils.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/SimState.h"
#include "game/screens/LevelLabels.h"
#include "game/screens/MapSigns.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "platform/FileSystem.h"
#include "shell/App.h"

namespace {

class WorldMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMap = worldMap;
        savedData = dataDir;
        savedSave = saveDir;
        // Escape on the map asks to quit; whatever ran before, no quit is pending.
        quitRequested = false;
        dataDir = PlatformExecutableDir() + "data/";
        saveDir = saves.path;
        InitGameTables();
    }
    void TearDown() override
    {
        Destroy();
        worldMap = savedMap;
        dataDir = savedData;
        saveDir = savedSave;
        quitRequested = false;
    }

    WorldMap& Build()
    {
        Destroy();
        map = new WorldMap();
        return *map;
    }
    // A fresh world past the intro chain, on the map at rest with no level open.
    WorldMap& BuildOnMap()
    {
        Build();
        map->ReturnToMap();
        map->ReturnToMap();
        map->camX = map->targetX;
        map->camY = map->targetY;
        map->zoom = map->targetZoom;
        return *map;
    }
    // The cars go back to the pool: the map itself leaves it alone.
    void Destroy()
    {
        if (map == nullptr)
            return;
        for (int c = 0; c < map->cellCount; c++)
            map->levels[c]->ClearCars();
        delete map;
        map = nullptr;
    }
    // One frame of the map with the pointer at a design point.
    void Frame(float x = 100.0f, float y = 100.0f, bool press = false, bool release = false)
    {
        input.pointerX[0] = x;
        input.pointerY[0] = y;
        input.pointerPressed[0] = press;
        input.pointerReleased[0] = release;
        input.pointerDown[0] = press;
        map->Update();
        ClearFrameEdges();
    }
    long FileSize(int cell) const
    {
        struct stat info = {};
        if (stat((saves.path + StringFormat("%03d.lev", cell)).c_str(), &info) != 0)
            return -1;
        return (long)info.st_size;
    }
    // The design point over a sign's lot centre with the whole grid in view.
    Vec2 OverSign(int sign) const
    {
        const MapSign& s = mapSigns[sign];
        const Lot& lot = map->levels[s.cell]->lots[(size_t)s.lot];
        float n = (float)map->size;
        return Vec2{((float)(s.cell % map->size) * 960.0f + (float)lot.x + (float)lot.w / 2) / n,
            ((float)(s.cell / map->size) * 640.0f + (float)lot.y + (float)lot.h / 2) / n};
    }
    void WholeGrid()
    {
        map->camX = map->targetX = map->camY = map->targetY = 0.0f;
        map->zoom = map->targetZoom = (float)map->size;
    }

    OpenLevelState openLevel;
    TempDir saves;
    WorldMap* map = nullptr;
    WorldMap* savedMap = nullptr;
    std::string savedData, savedSave;
};

TEST_F(WorldMapTest, FirstStartOpensTheIntroAtRestAndChainsIntoTheFirstLevel)
{
    const uint32_t savedRandom = randomState;
    randomState = 777;
    WorldMap& m = Build();
    // Every start plays the same random sequence: building the world draws nothing.
    EXPECT_EQ(randomState, 2558u);
    randomState = savedRandom;
    EXPECT_EQ(worldMap, &m);
    EXPECT_EQ(m.size, 9);
    EXPECT_EQ(m.cellCount, 81);
    EXPECT_EQ(m.worldEfficiency, 0);
    EXPECT_EQ(m.state, Playing);
    EXPECT_EQ(m.current, 31);
    EXPECT_TRUE(m.levels[31]->isActive);
    EXPECT_EQ(m.levels[31]->hudSlide, (int)cellHeight);
    EXPECT_FLOAT_EQ(m.camX, 4.0f);
    EXPECT_FLOAT_EQ(m.camY, 3.0f);
    EXPECT_FLOAT_EQ(m.zoom, 1.0f);
    EXPECT_EQ(m.labelAlpha, 0);
    EXPECT_EQ(m.showEfficiency, 1);
    EXPECT_NE(m.options, nullptr);
    for (int c = 0; c < 81; c++) {
        EXPECT_EQ(m.levels[c]->index, c);
        EXPECT_EQ(m.levels[c]->isActive, c == 31) << c;
    }

    m.frame = 57;
    input.keyPressed[SDLK_ESCAPE] = 1;
    input.pointerReleased[0] = 1;
    m.ReturnToMap();
    // The first level runs in this frame's drawing already: what left the intro is not its.
    EXPECT_EQ(input.keyPressed[SDLK_ESCAPE], 0);
    EXPECT_EQ(input.pointerReleased[0], 0);
    EXPECT_EQ(m.state, ZoomingIn);
    EXPECT_EQ(m.current, 40);
    EXPECT_FALSE(m.levels[31]->isActive);
    EXPECT_TRUE(m.levels[40]->isActive);
    EXPECT_GT(FileSize(31), 0);
    EXPECT_FLOAT_EQ(m.targetX, 4.0f);
    EXPECT_FLOAT_EQ(m.targetY, 4.0f);
    EXPECT_FLOAT_EQ(m.targetZoom, 1.0f);
    EXPECT_FLOAT_EQ(m.camSpeed, 2.0f);
    EXPECT_EQ(m.frame, 57); // the chain keeps counting

    // A pure pan of one cell at double speed: 0.012 cells a frame, arriving on the 84th.
    int frames = 0;
    while (m.state == ZoomingIn && frames < 200) {
        Frame();
        frames++;
    }
    EXPECT_EQ(frames, 84);
    EXPECT_EQ(m.state, Playing);
    EXPECT_FLOAT_EQ(m.camY, 4.0f);
}

// Once a level is measured above 0 the next start shows the map, at rest on the
// revealed square, with no level open.
TEST_F(WorldMapTest, AStartWithAWorldEfficiencyOpensTheMapAtRest)
{
    WorldMap& m = BuildOnMap();
    for (int cell : {31, 40}) {
        m.OpenCell(cell);
        m.levels[cell]->concreteUsed = 30;
        m.levels[cell]->efficiency = cell;
        m.ReturnToMap();
    }
    EXPECT_EQ(m.worldEfficiency, 71);

    Build();
    EXPECT_EQ(map->worldEfficiency, 71);
    EXPECT_EQ(map->state, Map);
    EXPECT_EQ(map->current, -1);
    EXPECT_FLOAT_EQ(map->camX, 3.0f);
    EXPECT_FLOAT_EQ(map->camY, 3.0f);
    EXPECT_FLOAT_EQ(map->zoom, 3.0f);
    EXPECT_FLOAT_EQ(map->targetZoom, 3.0f);
    for (int c = 0; c < 81; c++)
        EXPECT_FALSE(map->levels[c]->isActive) << c;
}

TEST_F(WorldMapTest, PerCellFlagsAreSetOnlyByConstruction)
{
    WorldMap& m = Build();
    const std::vector<int> rush = {19, 61, 79}, busy = {7, 11, 66, 80}, noRamps = {10, 30, 63, 65};
    auto in = [](const std::vector<int>& cells, int c) {
        for (int x : cells)
            if (x == c)
                return true;
        return false;
    };
    for (int c = 0; c < 81; c++) {
        EXPECT_EQ(m.levels[c]->rushHour, in(rush, c)) << c;
        EXPECT_EQ(m.levels[c]->busyRoads, in(busy, c)) << c;
        EXPECT_EQ(m.levels[c]->noRamps, in(noRamps, c)) << c;
    }
}

// Cells are made built (concrete) or roadless by hand; every other cell keeps its roads.
TEST_F(WorldMapTest, RevealScanWorksFromTheWholeGridInward)
{
    struct Case {
        const char* name;
        std::vector<int> built;
        std::function<bool(int row, int column)> roadless;
        int side;
    };
    auto none = [](int, int) { return false; };
    auto inside = [](int lo, int hi) {
        return [lo, hi](int r, int c) { return r >= lo && r <= hi && c >= lo && c <= hi; };
    };
    const Case cases[] = {
        {"nothing built", {}, none, 1},
        {"everything roadless", {}, [](int, int) { return true; }, 1},
        {"only the centre built: no ring holds it", {40}, none, 1},
        {"only cells 31 and 40 built", {31, 40}, none, 3},
        {"the 3 x 3 square built or roadless", {31, 40}, inside(3, 5), 5},
        {"roadless rings around the built centre pass", {40}, inside(1, 7), 1},
        {"a built cell on the 7 x 7 ring", {10}, none, 7},
        {"the 7 x 7 square built or roadless", {10}, inside(1, 7), 9},
        {"a built corner of the grid", {0}, none, 9},
        {"the whole grid roadless but one corner built", {80}, [](int, int) { return true; }, 9},
    };
    WorldMap& m = BuildOnMap();
    for (const Case& c : cases) {
        for (int cell = 0; cell < 81; cell++) {
            m.levels[cell]->concreteUsed = 0;
            m.levels[cell]->roadCount = c.roadless(cell / 9, cell % 9) ? 0 : 3;
        }
        for (int cell : c.built)
            m.levels[cell]->concreteUsed = 100;
        m.ReturnToMap();
        EXPECT_EQ(m.RevealedSide(), c.side) << c.name;
        EXPECT_FLOAT_EQ(m.targetZoom, (float)c.side) << c.name;
        EXPECT_FLOAT_EQ(m.targetX, (float)(4 - c.side / 2)) << c.name;
        EXPECT_FLOAT_EQ(m.targetY, (float)(4 - c.side / 2)) << c.name;
        EXPECT_EQ(m.state, Map) << c.name;
    }
}

TEST_F(WorldMapTest, WorldEfficiencySumsMeasuredLevelsAndDecidesTheIntroChain)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> efficiencies; // cell, efficiency; the rest -1
        int sum;
        bool chains;
    };
    const Case cases[] = {
        {"never measured", {}, 0, true},
        {"measured at 0 and jammed", {{40, 0}, {41, -1}}, 0, true},
        {"some measured", {{40, 120}, {41, 35}, {42, -1}, {0, 0}}, 155, false},
    };
    WorldMap& m = BuildOnMap();
    for (const Case& c : cases) {
        for (int cell = 0; cell < 81; cell++)
            m.levels[cell]->efficiency = -1;
        for (auto [cell, e] : c.efficiencies)
            m.levels[cell]->efficiency = e;
        m.ReturnToMap();
        EXPECT_EQ(m.worldEfficiency, c.sum) << c.name;

        // Leaving the intro chains only while the World Efficiency is 0.
        m.OpenCell(31);
        m.ReturnToMap();
        EXPECT_EQ(m.state, c.chains ? ZoomingIn : Map) << c.name;
        EXPECT_EQ(m.current, c.chains ? 40 : -1) << c.name;
        m.ReturnToMap();
    }
}

TEST_F(WorldMapTest, LeavingEndsAMeasurementAndTheCarCam)
{
    WorldMap& m = BuildOnMap();
    m.levels[50]->efficiency = 10;
    m.OpenCell(42);
    m.levels[42]->efficiency = 77;
    simState = Measuring;
    fastForward = 1;
    m.carCam = 2;
    m.followCar = 5;
    m.followCell = 41;
    m.followCooldown = 30;
    m.ReturnToMap();
    EXPECT_EQ(simState, Editing);
    EXPECT_EQ(fastForward, 0);
    EXPECT_EQ(m.levels[42]->efficiency, 77);
    EXPECT_EQ(m.worldEfficiency, 87);
    EXPECT_EQ(m.carCam, 0);
    EXPECT_EQ(m.followCar, -1);
    EXPECT_EQ(m.followCell, -1);
    EXPECT_EQ(m.followCooldown, 0);
    EXPECT_EQ(m.state, Map);
    EXPECT_EQ(m.frame, 0);
}

TEST_F(WorldMapTest, SpawnSoundsFarOutArePannedByColumnAndCappedPerType)
{
    WorldMap& m = BuildOnMap();
    WholeGrid();
    struct Case {
        int cell;
        int type;
        int pan; // -999: not played
    };
    const Case cases[] = {
        {36, 2, -100},
        {44, 2, 100},
        {40, 2, -999}, // the third of type 2 in the frame is not heard
        {40, 3, 0},
        {38, 3, -50},
        {42, 4, 50},
    };
    SoundSpy spy;
    for (const Case& c : cases) {
        size_t before = spy.played.size();
        WorldMap::PlayCarSpawnSound(c.cell, c.type);
        if (c.pan == -999) {
            EXPECT_EQ(spy.played.size(), before) << c.cell;
            continue;
        }
        ASSERT_EQ(spy.played.size(), before + 1) << c.cell;
        const PlayedSound& s = spy.played.back();
        EXPECT_EQ(s.id, kSoundSpawncar);
        EXPECT_EQ(s.volume, 23) << c.cell;
        EXPECT_EQ(s.pan, c.pan) << c.cell;
        EXPECT_NEAR(s.pitch, 0.7f + 0.1f * (float)c.type, 1e-5f);
    }

    // A new frame counts afresh; close up every car is heard, unpanned.
    Frame();
    WorldMap::PlayCarSpawnSound(40, 2);
    EXPECT_EQ(spy.played.back().pan, 0);
    m.targetZoom = 1.0f;
    for (int i = 0; i < 3; i++)
        WorldMap::PlayCarSpawnSound(0, 2);
    EXPECT_EQ(spy.played.back().volume, 30);
    EXPECT_EQ(spy.played.back().pan, 0);
    EXPECT_EQ(spy.Count(kSoundSpawncar), 9);

    // Flying out to the 3 x 3 square: the volume follows the zoom, the pan the target.
    m.zoom = 6.7f;
    m.targetZoom = 3.0f;
    WorldMap::PlayCarSpawnSound(39, 1);
    EXPECT_EQ(spy.played.back().volume, 26);
    EXPECT_EQ(spy.played.back().pan, -100);
    WorldMap::PlayCarSpawnSound(41, 5);
    EXPECT_EQ(spy.played.back().pan, 100);
}

TEST_F(WorldMapTest, CarCamTakesANewCarOnlyWhenArmedAndFree)
{
    struct Case {
        const char* name;
        int carCam, followCar, cooldown;
        bool takes;
    };
    const Case cases[] = {
        {"armed", 1, -1, 0, true},
        {"between two cars", 2, -1, 0, true},
        {"following", 2, 9, 0, false},
        {"cooling down", 2, -1, 90, false},
        {"off", 0, -1, 0, false},
    };
    WorldMap& m = Build();
    for (const Case& c : cases) {
        m.carCam = c.carCam;
        m.followCar = c.followCar;
        m.followCell = c.followCar == -1 ? -1 : 12;
        m.followCooldown = c.cooldown;
        WorldMap::OnCarSpawned(50, 33);
        EXPECT_EQ(m.carCam, c.takes ? 2 : c.carCam) << c.name;
        EXPECT_EQ(m.followCar, c.takes ? 33 : c.followCar) << c.name;
        EXPECT_EQ(m.followCell, c.takes ? 50 : (c.followCar == -1 ? -1 : 12)) << c.name;
        EXPECT_EQ(m.followCooldown, c.cooldown) << c.name;
    }
}

TEST_F(WorldMapTest, CameraFliesOnAStraightLineAndArrivesWithTheZoom)
{
    WorldMap& m = BuildOnMap();
    m.camX = m.camY = 0.0f;
    m.zoom = 9.0f;
    m.targetX = m.targetY = 4.0f;
    m.targetZoom = 1.0f;
    int frames = 0;
    while ((m.camX != 4.0f || m.zoom != 1.0f) && frames < 1000) {
        Frame(-5.0f, -5.0f);
        frames++;
        if (m.zoom != 1.0f) {
            // Position and zoom close the same share of their gaps every frame.
            EXPECT_NEAR(m.camX / 4.0f, (9.0f - m.zoom) / 8.0f, 1e-4f) << frames;
            EXPECT_FLOAT_EQ(m.camX, m.camY);
        }
    }
    // The zoom gap g becomes 0.94 g - 0.006 each frame, 8.1 * 0.94^k - 0.1 after k frames,
    // and arrives once it is within one step: the 72nd frame.
    EXPECT_EQ(frames, 72);

    // Ctrl+A while flying into a cell: at rest on the whole grid at once, and the level opens.
    m.OpenCell(50);
    input.keyPressed[SDLK_a] = 1;
    input.ctrlPressed = 1;
    Frame(-5.0f, -5.0f);
    EXPECT_EQ(m.state, Playing);
    EXPECT_FLOAT_EQ(m.zoom, 9.0f);
    EXPECT_FLOAT_EQ(m.camX, 0.0f);
    EXPECT_EQ(m.frame, 0);
}

// The open level runs one tick a frame, on the map's frame count plus its cell:
// seen through its route costs, which relax each tick on the nodes whose index
// is the tick modulo 60.
TEST_F(WorldMapTest, ThePlayedLevelRunsOnTheFrameCountPlusItsCell)
{
    WorldMap& m = BuildOnMap();
    m.OpenCell(40);
    m.camX = m.targetX;
    m.camY = m.targetY;
    m.zoom = m.targetZoom;
    Frame(-5.0f, -5.0f);
    ASSERT_EQ(m.state, Playing);
    Level& level = *m.levels[40];
    const int relaxed = 7;
    ASSERT_GT(level.nodes.size(), (size_t)relaxed);
    ASSERT_FALSE(level.nodes[relaxed].links.empty());
    for (RoadNode& node : level.nodes)
        for (RoadLink& link : node.links)
            link.cost = 0;
    m.frame = 60 + relaxed - 40 - 1; // the frame's own count comes first
    Frame(-5.0f, -5.0f);
    for (size_t n = 0; n < level.nodes.size(); n++)
        for (const RoadLink& link : level.nodes[n].links)
            EXPECT_EQ(link.cost != 0, n == (size_t)relaxed) << "node " << n;
}

TEST_F(WorldMapTest, ClicksOpenCellsSignsActWhereverReleased)
{
    WorldMap& m = BuildOnMap();
    struct Case {
        const char* name;
        int pressSign; // -1: press over plain ground of cell 30
        bool releaseAway; // release over cell 30 instead of where pressed
        bool sameFrame;
        uint8_t showBefore;
        int state;
        int current;
        uint8_t showEfficiency;
        int carCam;
        SoundId sound; // on release; kSoundCount: none
        int volume;
    };
    const Case cases[] = {
        {"a cell opens", -1, false, false, 1, ZoomingIn, 30, 1, 0, kSoundZoomin, 100},
        {"labels sign released elsewhere", 1, true, false, 1, Map, -1, 0, 0, kSoundUnshoweff, 50},
        {"labels sign pressed and released in one frame", 1, false, true, 1, Map, -1, 0, 0, kSoundUnshoweff, 50},
        {"labels sign shows them again", 1, false, false, 0, Map, -1, 1, 0, kSoundShoweff, 50},
        {"car-cam sign", 2, false, false, 1, Map, -1, 1, 1, kSoundCount, 0},
        {"options sign", 0, true, false, 1, Options, -1, 1, 0, kSoundBut, 100},
    };
    const Vec2 overCell30 = {(3 * 960.0f + 30.0f) / 9.0f, (3 * 640.0f + 30.0f) / 9.0f};
    for (const Case& c : cases) {
        m.ReturnToMap();
        m.showEfficiency = c.showBefore;
        WholeGrid();
        SoundSpy spy;
        Vec2 press = c.pressSign >= 0 ? OverSign(c.pressSign) : overCell30;
        Vec2 release = c.releaseAway ? overCell30 : press;
        if (c.sameFrame) {
            Frame(press.x, press.y, true, true);
        } else {
            Frame(press.x, press.y, true, false);
            EXPECT_EQ(m.pressedButton, c.pressSign) << c.name;
            Frame(release.x, release.y, false, true);
        }
        EXPECT_EQ(m.state, c.state) << c.name;
        EXPECT_EQ(m.current, c.current) << c.name;
        EXPECT_EQ(m.showEfficiency, c.showEfficiency) << c.name;
        EXPECT_EQ(m.carCam, c.carCam) << c.name;
        EXPECT_EQ(m.pressedButton, -1) << c.name;
        EXPECT_EQ(spy.Count(kSoundButdown), c.pressSign >= 0 ? 1 : 0) << c.name;
        if (c.pressSign >= 0) {
            EXPECT_TRUE(spy.Played(kSoundButdown, 35)) << c.name;
        }
        for (SoundId id : {kSoundZoomin, kSoundBut, kSoundShoweff, kSoundUnshoweff})
            EXPECT_EQ(spy.Count(id), id == c.sound ? 1 : 0) << c.name << " " << id;
        if (c.sound != kSoundCount) {
            EXPECT_TRUE(spy.Played(c.sound, c.volume)) << c.name;
        }
        if (c.state == Options) {
            // Escape closes the menu and does not quit in the same frame.
            input.keyPressed[SDLK_ESCAPE] = 1;
            Frame(press.x, press.y);
            EXPECT_EQ(m.state, Map);
            EXPECT_FALSE(quitRequested);
        }
    }

    // The margins take no clicks; Escape on the map quits.
    Frame(-20.0f, 100.0f, true, false);
    Frame(-20.0f, 100.0f, false, true);
    EXPECT_EQ(m.state, Map);
    input.keyPressed[SDLK_ESCAPE] = 1;
    Frame();
    EXPECT_TRUE(quitRequested);
}

TEST_F(WorldMapTest, AmbientSoundsOfTheRestingMapKeepTheirPhases)
{
    struct Case {
        int frame; // after the frame's count
        SoundId id; // kSoundCount: none
        float pitch;
    };
    const Case cases[] = {
        {640, kSoundBreath, 0.5f},
        {1280, kSoundBreath, 0.5f},
        {1999, kSoundIndustrial, 1.0f},
        {3777 + 1999, kSoundIndustrial, 1.0f},
        {222, kSoundWhuw, 1.0f},
        {1737 + 222, kSoundWhuw, 1.0f},
        {641, kSoundCount, 1.0f},
        {2000, kSoundCount, 1.0f},
    };
    WorldMap& m = BuildOnMap();
    for (const Case& c : cases) {
        m.frame = c.frame - 1;
        SoundSpy spy;
        Frame(-5.0f, -5.0f);
        int ambient = spy.Count(kSoundBreath) + spy.Count(kSoundIndustrial) + spy.Count(kSoundWhuw);
        EXPECT_EQ(ambient, c.id == kSoundCount ? 0 : 1) << c.frame;
        if (c.id != kSoundCount) {
            EXPECT_TRUE(spy.Played(c.id, 25, c.pitch)) << c.frame;
        }
    }
    // Only the map view has them.
    m.OpenCell(40);
    m.state = Playing;
    m.frame = 639;
    SoundSpy spy;
    Frame(-5.0f, -5.0f);
    EXPECT_EQ(spy.Count(kSoundBreath), 0);
}

TEST_F(WorldMapTest, CarCamClicksReturnWhileFollowingAndUseTheMapCameraBetweenCars)
{
    WorldMap& m = BuildOnMap();
    m.levels[31]->concreteUsed = 20;
    m.ReturnToMap();
    m.camX = m.camY = 3.0f;
    m.zoom = 3.0f;
    const int car = carPool.freeCarHead;
    ASSERT_NE(car, -1);

    // Following: the release takes the view back to the revealed square and opens nothing.
    carPool.cars[car].id = car;
    m.carCam = 2;
    m.followCar = car;
    m.followCell = 50;
    m.zoom = m.targetZoom = 0.5f;
    Frame(700.0f, 500.0f, true, false);
    Frame(700.0f, 500.0f, false, true);
    carPool.cars[car].id = -1;
    EXPECT_EQ(m.state, Map);
    EXPECT_EQ(m.current, -1);
    EXPECT_EQ(m.carCam, 0);
    EXPECT_EQ(m.followCar, -1);
    EXPECT_FLOAT_EQ(m.targetZoom, 3.0f);

    // Between two cars the click is placed by the map camera at the car-cam's zoom.
    const Vec2 points[] = {{5.0f, 5.0f}, {950.0f, 630.0f}, {480.0f, 320.0f}};
    for (Vec2 p : points) {
        m.ReturnToMap();
        m.carCam = 2;
        m.camX = m.camY = 3.0f;
        m.zoom = m.targetZoom = 0.5f;
        Frame(p.x, p.y, true, true);
        EXPECT_EQ(m.current, 30) << p.x;
        EXPECT_EQ(m.state, ZoomingIn) << p.x;
    }
}

TEST_F(WorldMapTest, ClicksBesideTheGridOpenNothing)
{
    WorldMap& m = BuildOnMap();
    struct Case {
        float camX, camY;
        Vec2 point;
    };
    // One cell across the screen, the view half off the grid.
    const Case cases[] = {
        {8.5f, 4.0f, {700.0f, 300.0f}}, // right of the last column
        {-0.5f, 4.0f, {100.0f, 300.0f}}, // left of column 0, where truncation would give 0
        {4.0f, 8.5f, {400.0f, 500.0f}}, // below the last row
        {4.0f, -0.5f, {400.0f, 100.0f}}, // above row 0
    };
    for (const Case& c : cases) {
        m.ReturnToMap();
        m.camX = m.targetX = c.camX;
        m.camY = m.targetY = c.camY;
        m.zoom = m.targetZoom = 1.0f;
        Frame(c.point.x, c.point.y, true, true);
        EXPECT_EQ(m.state, Map) << c.camX << " " << c.camY;
        EXPECT_EQ(m.current, -1) << c.camX << " " << c.camY;
    }
}

TEST_F(WorldMapTest, CooldownCountsOnTheMapAndAGoneCarIsLetGo)
{
    WorldMap& m = BuildOnMap();
    struct Cooldown {
        int state;
        int before, after;
    };
    const Cooldown cooldowns[] = {{Map, 5, 4}, {Map, 1, 0}, {Map, 0, 0}, {Playing, 5, 5}, {ZoomingIn, 5, 5}};
    for (const Cooldown& c : cooldowns) {
        m.ReturnToMap();
        if (c.state != Map)
            m.OpenCell(50);
        m.state = c.state;
        m.followCooldown = c.before;
        Frame(-5.0f, -5.0f);
        EXPECT_EQ(m.followCooldown, c.after) << c.state << " " << c.before;
    }

    // A followed car gone from the pool, or never in it: the view stays, the car-cam waits.
    const int gone[] = {carPool.freeCarHead, kCarPoolSize, -7};
    for (int car : gone) {
        m.ReturnToMap();
        m.carCam = 2;
        m.followCell = 41;
        m.followCar = car;
        Frame(-5.0f, -5.0f);
        EXPECT_EQ(m.followCar, -1) << car;
        EXPECT_EQ(m.carCam, 2) << car;
        EXPECT_EQ(m.followCell, 41) << car;
        EXPECT_EQ(m.state, Map) << car;
    }
}

TEST_F(WorldMapTest, LabelsFadeInOnlyAtRest)
{
    WorldMap& m = BuildOnMap();
    // The fade waits for the camera.
    m.zoom = 2.0f;
    Frame(-5.0f, -5.0f);
    EXPECT_EQ(m.labelAlpha, 0);
    m.zoom = m.targetZoom;
    for (int i = 1; i <= 8; i++) {
        Frame(-5.0f, -5.0f);
        EXPECT_EQ(m.labelAlpha, i < 8 ? 32 * i : 255) << i;
    }
    // Hidden by the labels sign: out by the same steps, not below 0.
    m.showEfficiency = 0;
    for (int i = 1; i <= 9; i++) {
        Frame(-5.0f, -5.0f);
        EXPECT_EQ(m.labelAlpha, i < 8 ? 255 - 32 * i : 0) << i;
    }
}

// The numbers spiral out from the centre, stepping over the intro cell once.
TEST_F(WorldMapTest, LevelNumbersSpiralFromTheCentre)
{
    int cellOf[81] = {};
    for (int cell = 0; cell < kLevelLabelCount; cell++) {
        const char* label = LevelLabelTable[cell];
        ASSERT_EQ(strlen(label), 2u) << cell;
        if (cell == 31) {
            EXPECT_STREQ(label, "  ");
            continue;
        }
        int number = atoi(label);
        ASSERT_TRUE(number >= 1 && number <= 80) << cell;
        EXPECT_EQ(std::string(label), StringFormat("%2d", number)) << cell;
        EXPECT_EQ(cellOf[number], 0) << "twice: " << number;
        cellOf[number] = cell;
    }
    for (int number = 1; number < 80; number++) {
        int a = cellOf[number], b = cellOf[number + 1];
        int steps = std::abs(a / 9 - b / 9) + std::abs(a % 9 - b % 9);
        EXPECT_EQ(steps, number == 3 ? 2 : 1) << number;
    }
    const std::pair<int, int> anchors[] = {
        {1, 40}, {2, 41}, {3, 32}, {4, 30}, {9, 51}, {10, 42}, {56, 8}, {64, 0}, {72, 72}, {80, 80}};
    for (auto [number, cell] : anchors)
        EXPECT_EQ(cellOf[number], cell) << number;
}

TEST_F(WorldMapTest, WorldResetEmptiesEverySaveFileAndOpensTheIntro)
{
    WorldMap& m = BuildOnMap();
    m.OpenCell(40);
    m.levels[40]->concreteUsed = 50;
    m.levels[40]->efficiency = 90;
    m.ReturnToMap();
    ASSERT_GT(FileSize(40), 0);
    m.state = Options;
    m.frame = 12;

    m.StartOver();
    EXPECT_EQ(m.state, Playing);
    EXPECT_EQ(m.current, 31);
    EXPECT_EQ(m.worldEfficiency, 0);
    EXPECT_TRUE(m.levels[31]->isActive);
    EXPECT_FLOAT_EQ(m.camX, 4.0f);
    EXPECT_FLOAT_EQ(m.camY, 3.0f);
    EXPECT_FLOAT_EQ(m.zoom, 1.0f);
    EXPECT_EQ(m.frame, 12);
    for (int c = 0; c < 81; c++) {
        EXPECT_EQ(FileSize(c), 0) << c;
        EXPECT_EQ(m.levels[c]->concreteUsed, 0) << c;
        EXPECT_EQ(m.levels[c]->rushHour | m.levels[c]->busyRoads | m.levels[c]->noRamps, 0) << c;
    }

    // The next start finds nothing saved and opens the intro again.
    Build();
    EXPECT_EQ(map->state, Playing);
    EXPECT_EQ(map->current, 31);
    EXPECT_EQ(map->levels[19]->rushHour, 1);
}

TEST_F(WorldMapTest, RebuildingTheOpenCellLeavesItOpen)
{
    WorldMap& m = Build();
    m.RebuildArea(31);
    EXPECT_TRUE(m.levels[31]->isActive);
    EXPECT_EQ(m.current, 31);
    m.RebuildArea(-1);
    m.RebuildArea(81);
    EXPECT_EQ(FileSize(31), 0);

    // A save folder that cannot be written to: the level is laid out afresh all the same.
    Level* old = m.levels[40];
    old->concreteUsed = 50;
    old->efficiency = 90;
    saveDir = saves.path + "missing/folder/";
    m.RebuildArea(40);
    saveDir = saves.path;
    EXPECT_EQ(m.levels[40]->concreteUsed, 0);
    EXPECT_EQ(m.levels[40]->efficiency, -1);
    EXPECT_GT(m.levels[40]->roadCount, 0);
    EXPECT_EQ(m.levels[40]->index, 40);
}

// No layout file: the empty 9 x 9 world, every cell roadless; the intro opens
// and the map beyond it shows the centre cell alone.
TEST_F(WorldMapTest, WithoutALayoutFileTheWorldIsEmptyAndStartsOnTheIntro)
{
    TempDir program;
    dataDir = program.path;
    WorldMap& m = Build();
    EXPECT_EQ(m.size, 9);
    EXPECT_EQ(m.cellCount, 81);
    for (int c = 0; c < 81; c++) {
        EXPECT_EQ(m.levels[c]->roadCount, 0) << c;
        EXPECT_EQ(m.levels[c]->concreteUsed, 0) << c;
    }
    EXPECT_EQ(m.state, Playing);
    EXPECT_EQ(m.current, 31);
    m.ReturnToMap();
    EXPECT_EQ(m.current, 40);
    m.ReturnToMap();
    EXPECT_EQ(m.state, Map);
    EXPECT_FLOAT_EQ(m.targetX, 4.0f);
    EXPECT_FLOAT_EQ(m.targetY, 4.0f);
    EXPECT_FLOAT_EQ(m.targetZoom, 1.0f);
}

} // namespace
