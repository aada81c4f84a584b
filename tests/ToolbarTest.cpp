/*
 * Drives an open level with made-up presses, releases and keys and checks the selection, page,
 * layer and sounds that result. HandlePress notes what the pointer holds: a sign, a toolbar button
 * or a stroke. HandleKeysAndRelease then carries out the action of a key or held button, or ends
 * the stroke, and UpdateToolButtons works out which buttons the next tick may use; UpdateOpenLevel
 * runs these together as one tick. Much of the state is global, so the case tables set it by hand
 * after Open, many with an OpenLevelState::Reset before each row. SoundSpy shows which action ran.
 */
#include "LevelFixture.h"
#include "OpenLevelState.h"
#include "RoadBuilder.h"
#include "SoundSpy.h"
#include "TempDir.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Paths.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/LevelHud.h"
#include "game/RoadTool.h"
#include "game/SimState.h"
#include "game/Toolbar.h"
#include "input/Input.h"

namespace {

const SoundId kNoSound = kSoundCount;

// Roads left (0), right (1) and top (2), each sending half its traffic to each other.
AreaDef ThreeRoads()
{
    // Shares is indexed by destination road: a road's own slot is 0, and here the others add up to
    // 100.
    AreaBuilder b;
    b.Road(0, 0, 4).Shares({0, 50, 50}).Road(1, 15, 4).Shares({50, 0, 50}).Road(2, 7, 0).Shares({50, 50, 0});
    return b.def;
}

AreaDef TwoRoads()
{
    AreaBuilder b;
    b.Road(0, 0, 4).Shares({0, 50}).Road(1, 15, 4).Shares({50, 0});
    return b.def;
}

class ToolbarTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        OpenLevelState::Reset();
    }
    void TearDown() override
    {
        // The world goes first, while saveDir still names the scratch folder; the cars are then
        // cleared before the base class takes the levels down.
        world.reset();
        for (auto& level : levels)
            level->ClearCars();
        if (savedSaveDir)
            saveDir = *savedSaveDir;
        LevelFixture::TearDown();
    }

    // A level as the world map opens it: laid out fresh, then entered.
    Level& Open(const AreaDef& def, int cell = 40)
    {
        Level& level = Build(def, cell);
        level.ResetNetwork();
        level.Enter(false);
        // Drops whatever was played while the level was set up, so that tests count just the
        // sounds they cause.
        spy.played.clear();
        return level;
    }

    // The same inside a whole world of empty cells that saves into a scratch folder.
    Level& OpenInWorld(const AreaDef& def, int cell)
    {
        savedSaveDir = std::make_unique<std::string>(saveDir);
        saveDir = saves.path;
        // The first callback gives the definition to the chosen cell and an empty one to the rest;
        // the second lays out the network of a level.
        world = std::make_unique<TestWorld>(
            [&](int c, AreaDef& d) { d = c == cell ? def : AreaDef{}; }, [](Level& level) { level.ResetNetwork(); });
        Level& level = (*world)[cell];
        world->map.current = cell;
        world->map.state = Playing;
        level.Enter(false);
        spy.played.clear();
        return level;
    }

    // An open stroke on the layer whose last two nodes run east, ending at (x, y).
    int StrokeAt(Level& level, int layer, float x = 400, float y = 300)
    {
        // Builds the stroke directly instead of through HandlePress, so no sound is played. The
        // globals then describe a drag in progress whose current press has laid no nodes yet.
        int a = level.AddNode({x - 20, y}, layer);
        int b = level.AddNode({x, y}, layer);
        level.AddLink(a, b);
        drawNode = b;
        currentLayer = layer;
        strokeActive = true;
        dragging = true;
        nodesThisPress = 0;
        return b;
    }

    void Release(Level& level)
    {
        input.pointerReleased[0] = 1;
        level.HandleKeysAndRelease();
        input = InputState();
    }
    void Keys(Level& level, const std::vector<int>& codes)
    {
        for (int code : codes)
            input.keyPressed[code] = 1;
        level.HandleKeysAndRelease();
        input = InputState();
    }
    // One tick of the open level with the pointer at q: pressed, held or released.
    void Tick(Level& level, Vec2 q, bool press, bool release)
    {
        input.pointerX[0] = q.x;
        input.pointerY[0] = q.y;
        input.pointerPressed[0] = press;
        input.pointerReleased[0] = release;
        // With neither press nor release the pointer is held: it counts as down until the release
        // tick.
        input.pointerDown[0] = !release;
        level.UpdateOpenLevel(++tick);
        input.pointerPressed[0] = input.pointerReleased[0] = 0;
    }
    static bool RectContainsPoint(const Lot& lot, Vec2 q)
    {
        // The right and bottom edges are outside, as they are when the level tests a building: a
        // press exactly at x + w misses it.
        return lot.x <= q.x && q.x < lot.x + lot.w && lot.y <= q.y && q.y < lot.y + lot.h;
    }
    static Vec2 SignOf(const Level& level, int k) { return {level.roadEnds[k].signX, level.roadEnds[k].signY}; }
    static Vec2 ButtonCentre(const Level& level, int b)
    {
        // Buttons lie side by side, one cell each: with cells of 60 by 64, the centre of button 2
        // is 150 right of and 32 below the toolbar's corner.
        return {level.hudX + (b + 0.5f) * cellWidth, level.hudY + cellHeight / 2};
    }

    OpenLevelState kept;
    SoundSpy spy;
    // Declared before world, so that destruction in reverse order keeps the folder until the world
    // is gone.
    TempDir saves;
    std::unique_ptr<std::string> savedSaveDir;
    std::unique_ptr<TestWorld> world;
    int tick = 0;
};

TEST_F(ToolbarTest, ASignPressSelectsTheRoadAndChimesOnlyWhenEveryDestinationIsConnected)
{
    struct Case {
        uint8_t toRight, toTop;
        int shareToTop;
        bool chime;
    };
    // A destination matters only if it gets a share: with the top road at 0, the connection to the
    // right is enough for the chime.
    const Case cases[] = {
        {1, 1, 50, true}, {1, 0, 50, false}, {0, 1, 50, false}, {1, 0, 0, true}, // the top road gets nothing from here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.toRight) << int(c.toTop) << " share " << c.shareToTop);
        AreaDef def = ThreeRoads();
        def.entries[0].share[2] = (int8_t)c.shareToTop;
        Level& level = Open(def);
        level.roadEnds[0].connected[1] = c.toRight;
        level.roadEnds[0].connected[2] = c.toTop;
        level.HandlePress(SignOf(level, 0));
        EXPECT_EQ(hoverSign, 0);
        EXPECT_EQ(selectedSign, 0);
        EXPECT_EQ(pressedToolButton, -1);
        EXPECT_FALSE(strokeActive); // nothing reaches the field
        EXPECT_EQ(spy.Count(kSoundAllconnect), c.chime ? 1 : 0);
        EXPECT_EQ(c.chime, spy.Played(kSoundAllconnect, 100));

        // Its release lays no road and lets go of the sign.
        dragging = true;
        // A field release would clear dragging; that it stays true shows that the sign took the
        // release.
        Release(level);
        EXPECT_TRUE(dragging);
        EXPECT_EQ(selectedSign, -1);
    }
}

TEST_F(ToolbarTest, TheSignBoxIsSixtyFourByFortyAroundTheSign)
{
    struct Case {
        float dx, dy;
        int sign;
    };
    // Offsets from the sign's centre. The left and top edges belong to the box and the right and
    // bottom ones do not: -32 hits, 32 misses.
    const Case cases[] = {
        {0, 0, 0},
        {-32, -20, 0},
        {31.9f, 19.9f, 0},
        {32, 0, -1},
        {0, 20, -1},
        {-32.1f, 0, -1},
    };
    Level& level = Open(ThreeRoads());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        Vec2 q = SignOf(level, 0);
        level.HandlePress({q.x + c.dx, q.y + c.dy});
        // A miss writes -1 into both, so the sign chosen by an earlier row does not linger.
        EXPECT_EQ(hoverSign, c.sign);
        EXPECT_EQ(selectedSign, c.sign);
    }
}

TEST_F(ToolbarTest, ABuildingIsItsRoadsSignAndWinsOverAnOverlappingSignBox)
{
    AreaDef def = ThreeRoads();
    AreaBuilder b;
    b.def = def;
    // Extends the three-road definition with a fourth road, number 3, whose end is a building
    // inside the area.
    b.InteriorRoad(3, 6, 4, 2, 2, 1, 3).Shares({50});
    Level& level = Open(b.def);
    const Lot* building = nullptr;
    for (const Lot& lot : level.lots)
        if (lot.road == 3)
            building = &lot;
    ASSERT_NE(building, nullptr);
    // Road 0's sign moved so that its box reaches 10 units past the building's right side.
    level.roadEnds[0].signX = (float)(building->x + building->w) - 22;
    level.roadEnds[0].signY = (float)building->y + 40;
    struct Case {
        float x;
        int sign;
    };
    // The sign sits 22 left of the building's right side and its box reaches 32 each way. One unit
    // inside that side both match and the building wins; at the side itself the building no longer
    // counts, so road 0 is chosen.
    const Case cases[] = {
        {(float)(building->x + building->w) - 1, 3}, // in both
        {(float)(building->x + building->w), 0}, // in the sign box only
        {(float)building->x + 5, 3}, // in the building only
    };
    for (const Case& c : cases) {
        level.HandlePress({c.x, (float)building->y + 40});
        EXPECT_EQ(hoverSign, c.sign) << c.x;
        EXPECT_EQ(selectedSign, c.sign) << c.x;
    }
    // An interior road has no sign box of its own: only its building takes the press.
    level.roadEnds[3].signX = 480;
    level.roadEnds[3].signY = 400;
    // Makes sure the spot is clear of the building, so that a hit could come only from a box
    // around the moved sign.
    ASSERT_FALSE(RectContainsPoint(*building, {480, 400}));
    level.HandlePress({480, 400});
    EXPECT_EQ(hoverSign, -1);
    EXPECT_EQ(selectedSign, -1);
}

TEST_F(ToolbarTest, OutsideEditingASignPressSelectsNothing)
{
    for (int32_t state : {Measuring, Results}) {
        Level& level = Open(ThreeRoads());
        // With both destinations connected the same press would chime while editing, so the
        // silence is due to the state.
        level.roadEnds[0].connected[1] = level.roadEnds[0].connected[2] = 1;
        simState = state;
        level.HandlePress(SignOf(level, 0));
        EXPECT_EQ(hoverSign, 0) << state;
        EXPECT_EQ(selectedSign, -1) << state;
        EXPECT_EQ(spy.Count(kSoundAllconnect), 0) << state;
        EXPECT_FALSE(strokeActive) << state;
    }
}

TEST_F(ToolbarTest, APressOnTheToolbarHoldsTheButtonUnderItWithAClick)
{
    struct Case {
        float dx, dy;
        bool hud;
        int button;
    };
    // The toolbar is four cells of 60 by 64: 59.9 is still button 0, 60 is button 1 and 240 is
    // past the end. The row with the toolbar hidden shows that it takes presses all the same.
    const Case cases[] = {
        {0, 0, true, 0},
        {59.9f, 63.9f, true, 0},
        {60, 10, true, 1},
        {130, 30, true, 2},
        {239.9f, 63, true, 3},
        {90, 30, false, 1},
        {240, 10, true, -1},
        {100, -0.5f, true, -1},
    };
    Level& level = Open(ThreeRoads());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " hud " << c.hud);
        spy.played.clear();
        // A press that misses the toolbar can start a stroke; clearing it here keeps it out of the
        // next row's check.
        strokeActive = dragging = false;
        hudVisible = c.hud;
        level.HandlePress({level.hudX + c.dx, level.hudY + c.dy});
        EXPECT_EQ(hoverToolButton, c.button);
        EXPECT_EQ(pressedToolButton, c.button);
        EXPECT_EQ(spy.Count(kSoundButdown), c.button != -1 ? 1 : 0);
        if (c.button != -1) {
            EXPECT_TRUE(spy.Played(kSoundButdown, 35));
            EXPECT_FALSE(dragging);
        }
    }
}

TEST_F(ToolbarTest, AFieldPressReachesTheRoadToolOnlyWhileEditing)
{
    for (int32_t state : {Editing, Measuring}) {
        Level& level = Open(ThreeRoads());
        simState = state;
        level.HandlePress({480, 400});
        EXPECT_EQ(strokeActive && dragging, state == Editing) << state;
        EXPECT_EQ(pressedToolButton, -1);
    }
}

TEST_F(ToolbarTest, APressDismissesTheResultsAndOnlySomeButtonsKeepTheSecondPage)
{
    struct Case {
        int button; // -1 the field
        bool goal;
        bool secondPage;
    };
    // Button 3 keeps the second page only with the goal reached, while a press on the field closes
    // it either way.
    const Case cases[] = {
        {-1, false, false},
        {0, false, true},
        {1, false, true},
        {2, false, true},
        {3, false, false},
        {3, true, true},
        {-1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " goal " << c.goal);
        Level& level = Open(ThreeRoads());
        level.goalReached = c.goal;
        simState = Results;
        altMenuOpen = true;
        level.HandlePress(c.button == -1 ? Vec2{480, 400} : ButtonCentre(level, c.button));
        EXPECT_EQ(simState, Editing);
        EXPECT_EQ(altMenuOpen, c.secondPage);
        // The press is used up by dismissing the results, so it starts no stroke even on the
        // field.
        EXPECT_FALSE(strokeActive);
    }
}

TEST_F(ToolbarTest, AButtonPressedOverTheResultsActsOnTheSecondPageWhenReleased)
{
    Level& level = Open(ThreeRoads());
    level.concreteUsed = 80;
    simState = Results;
    altMenuOpen = true;
    // A release acts on flags worked out earlier, so they are computed for the second page before
    // the first tick.
    level.UpdateToolButtons();
    Tick(level, ButtonCentre(level, 2), true, false);
    EXPECT_EQ(simState, Editing);
    // The press only dismisses the results; clearing the level waits for the release in the next
    // tick.
    EXPECT_EQ(spy.Count(kSoundClear), 0);
    Tick(level, ButtonCentre(level, 2), false, true);
    EXPECT_TRUE(spy.Played(kSoundClear, 100));
    EXPECT_EQ(level.concreteUsed, 0);
    EXPECT_FALSE(altMenuOpen);

    // With the goal reached, button 3 opens the pictures and leaves the page open.
    level.goalReached = 1;
    simState = Results;
    altMenuOpen = true;
    level.UpdateToolButtons();
    spy.played.clear();
    Tick(level, ButtonCentre(level, 3), true, false);
    Tick(level, ButtonCentre(level, 3), false, true);
    EXPECT_TRUE(altMenuOpen);
    EXPECT_EQ(spy.Count(kSoundAltmenuin), 0);
}

TEST_F(ToolbarTest, EveryButtonOfBothPagesDoesItsAction)
{
    struct Case {
        const char* name;
        bool secondPage;
        int button;
        std::function<void(Level&)> setup;
        SoundId sound;
        int volume;
        float pitch;
        std::function<void(Level&)> check;
    };
    auto none = [](Level&) {};
    // The pitch of a ramp follows the layer it arrives on: 0.8 for the ground, 1.0 for layer 1 and
    // 1.2 for layer 2. Going up to layer 1 and coming down to it therefore sound alike.
    const Case cases[] = {
        {"main 0 opens the second page", false, 0, none, kSoundAltmenuout, 80, 1.0f,
            [](Level&) { EXPECT_TRUE(altMenuOpen); }},
        {"second 0 closes it", true, 0, none, kSoundAltmenuin, 80, 1.0f, [](Level&) { EXPECT_FALSE(altMenuOpen); }},
        {"main 1 starts the stopwatch", false, 1, [](Level& l) { l.networkComplete = 1; }, kSoundTapwatch, 100, 1.0f,
            [](Level&) {
                EXPECT_EQ(simState, Measuring);
                EXPECT_TRUE(fastForward);
            }},
        {"main 1 stops it, keeping the efficiency", false, 1,
            [](Level& l) {
                l.networkComplete = 1;
                // A recognisable value: stopping the measurement halfway must leave the last
                // efficiency as it was.
                l.efficiency = 1234;
                simState = Measuring;
                fastForward = 1;
            },
            kSoundTapwatch, 100, 1.0f,
            [](Level& l) {
                EXPECT_EQ(simState, Editing);
                EXPECT_FALSE(fastForward);
                EXPECT_EQ(l.efficiency, 1234);
            }},
        {"second 1 back to the map", true, 1, none, kSoundZoomout, 100, 1.0f,
            [](Level&) { EXPECT_FALSE(altMenuOpen); }},
        {"main 2 ramps up from the ground", false, 2, [this](Level& l) { StrokeAt(l, 0); }, kSoundRaise, 100, 1.0f,
            [](Level& l) {
                EXPECT_EQ(currentLayer, 1);
                ASSERT_NE(drawNode, -1);
                EXPECT_EQ(l.nodes[drawNode].layer, 1);
            }},
        {"main 2 ramps up from layer 1", false, 2, [this](Level& l) { StrokeAt(l, 1); }, kSoundRaise, 100, 1.2f,
            [](Level&) { EXPECT_EQ(currentLayer, 2); }},
        {"second 2 clears the level", true, 2,
            [this](Level& l) {
                StrokeAt(l, 0);
                l.concreteUsed = 40;
            },
            kSoundClear, 100, 1.0f,
            [](Level& l) {
                EXPECT_EQ(l.concreteUsed, 0);
                EXPECT_FALSE(strokeActive);
                EXPECT_FALSE(altMenuOpen);
                EXPECT_EQ(l.firstCar, -1);
            }},
        {"main 3 ramps down to the ground", false, 3, [this](Level& l) { StrokeAt(l, 1); }, kSoundRaise, 100, 0.8f,
            [](Level&) { EXPECT_EQ(currentLayer, 0); }},
        {"main 3 ramps down from layer 2", false, 3, [this](Level& l) { StrokeAt(l, 2); }, kSoundRaise, 100, 1.0f,
            [](Level&) { EXPECT_EQ(currentLayer, 1); }},
        {"second 3 with the goal shows the pictures", true, 3, [](Level& l) { l.goalReached = 1; }, kNoSound, 0, 0,
            [](Level&) { EXPECT_TRUE(altMenuOpen); }},
        {"second 3 without the goal closes the page", true, 3, none, kSoundAltmenuin, 80, 1.0f,
            [](Level&) { EXPECT_FALSE(altMenuOpen); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page, the state and the held button are global, so each row starts by putting them
        // back.
        OpenLevelState::Reset();
        Level& level = Open(ThreeRoads());
        WorldMap* map = worldMap;
        worldMap = nullptr; // the way back to the map has a test of its own
        c.setup(level);
        altMenuOpen = c.secondPage;
        // Sets the held button and its flag directly. HandlePress would add its own click, and a
        // row expects one sound at most.
        pressedToolButton = c.button;
        toolButtonEnabled[c.button] = true;
        Release(level);
        if (c.sound == kNoSound) {
            EXPECT_TRUE(spy.played.empty());
        } else {
            ASSERT_EQ(spy.played.size(), 1u);
            EXPECT_TRUE(spy.Played(c.sound, c.volume, c.pitch)) << spy.played[0].id << " " << spy.played[0].pitch;
        }
        c.check(level);
        EXPECT_EQ(pressedToolButton, -1);
        worldMap = map;
        level.ClearCars();
    }
}

TEST_F(ToolbarTest, TheStopwatchOfATwoRoadLevelLeadsBackToTheMap)
{
    Level& level = Open(TwoRoads());
    worldMap = nullptr;
    // The network is not complete: two roads alone are enough to enable button 1, which here leads
    // to the map instead of starting a measurement.
    level.UpdateToolButtons();
    EXPECT_TRUE(toolButtonEnabled[1]);
    Keys(level, {SDLK_t});
    EXPECT_TRUE(spy.Played(kSoundZoomout, 100));
    EXPECT_EQ(spy.Count(kSoundTapwatch), 0);
}

TEST_F(ToolbarTest, EachKeyActsUnderItsConditionAndCAndEscapeForceTheirButton)
{
    const int kHeld0 = 1, kHeld1 = 2;
    struct Case {
        const char* name;
        std::vector<int> keys;
        int32_t state;
        bool secondPage;
        bool hud;
        int held;
        bool enabled;
        SoundId sound;
        float pitch;
        bool released; // the key let go of the road: a field release or an action that ends the stroke
    };
    // The c key turns to the second page and forces its button 2. An a in the same tick is then
    // ignored, as it is on that page anyway, while a t picks button 1 of that page, the way back
    // to the map, and still profits from the force. Without force, a key whose button is disabled
    // ends as a field release.
    const Case cases[] = {
        {"c clears, even disabled", {SDLK_c}, Editing, false, true, 0, false, kSoundClear, 1.0f, true},
        {"c is ignored while measuring", {SDLK_c}, Measuring, false, true, 0, true, kNoSound, 0, false},
        {"c is ignored over the results", {SDLK_c}, Results, true, true, 0, true, kNoSound, 0, false},
        {"t starts the stopwatch", {SDLK_t}, Editing, false, true, 0, true, kSoundTapwatch, 1.0f, true},
        {"t on a disabled stopwatch is a release", {SDLK_t}, Editing, false, true, 0, false, kNoSound, 0, true},
        {"t is ignored on the second page", {SDLK_t}, Editing, true, true, 0, true, kNoSound, 0, false},
        {"escape leaves, even disabled", {SDLK_ESCAPE}, Editing, false, true, 0, false, kSoundZoomout, 1.0f, true},
        {"escape leaves while measuring", {SDLK_ESCAPE}, Measuring, false, true, 0, true, kSoundZoomout, 1.0f, true},
        {"escape needs the toolbar", {SDLK_ESCAPE}, Editing, false, false, 0, true, kNoSound, 0, false},
        {"a raises", {SDLK_a}, Editing, false, true, 0, true, kSoundRaise, 1.2f, false},
        {"a on a disabled button is a release", {SDLK_a}, Editing, false, true, 0, false, kNoSound, 0, true},
        {"a is ignored while the left pointer is held", {SDLK_a}, Editing, false, true, kHeld0, true, kNoSound, 0,
            false},
        {"a is ignored while the right pointer is held", {SDLK_a}, Editing, false, true, kHeld1, true, kNoSound, 0,
            false},
        {"a is ignored on the second page", {SDLK_a}, Editing, true, true, 0, true, kNoSound, 0, false},
        {"z lowers", {SDLK_z}, Editing, false, true, 0, true, kSoundRaise, 0.8f, false},
        {"z overrides a", {SDLK_a, SDLK_z}, Editing, false, true, 0, true, kSoundRaise, 0.8f, false},
        {"c turns a away", {SDLK_c, SDLK_a}, Editing, false, true, 0, false, kSoundClear, 1.0f, true},
        {"t after c acts on c's page, forced", {SDLK_c, SDLK_t}, Editing, false, true, 0, false, kSoundZoomout, 1.0f,
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLevelState::Reset();
        Level& level = Open(ThreeRoads());
        WorldMap* map = worldMap;
        worldMap = nullptr;
        level.networkComplete = 1;
        // Layer 1 leaves room both ways: a arrives on layer 2 at pitch 1.2, and z on the ground at
        // pitch 0.8.
        StrokeAt(level, 1);
        simState = c.state;
        altMenuOpen = c.secondPage;
        hudVisible = c.hud;
        for (bool& enabled : toolButtonEnabled)
            enabled = c.enabled;
        for (int key : c.keys)
            input.keyPressed[key] = 1;
        input.pointerDown[0] = (c.held & kHeld0) != 0;
        input.pointerDown[1] = (c.held & kHeld1) != 0;
        level.HandleKeysAndRelease();
        input = InputState();
        if (c.sound == kNoSound) {
            EXPECT_TRUE(spy.played.empty());
        } else {
            ASSERT_EQ(spy.played.size(), 1u);
            EXPECT_TRUE(spy.Played(c.sound, 100, c.pitch)) << spy.played[0].id << " " << spy.played[0].pitch;
        }
        EXPECT_EQ(dragging, !c.released);
        EXPECT_EQ(pressedToolButton, -1);
        worldMap = map;
        level.ClearCars();
    }
}

TEST_F(ToolbarTest, AReleaseCarriesOutAnEnabledButtonElseItIsAFieldRelease)
{
    struct Case {
        const char* name;
        int button;
        bool enabled;
        int sign;
        bool release;
        bool raised;
        bool fieldRelease;
        int heldAfter;
    };
    // A release goes to an enabled button, to a held sign, or else to the field. A disabled button
    // does not swallow it, so a drag that ends there is still let go. The last row shows that
    // holding a button does nothing by itself.
    const Case cases[] = {
        {"an enabled button acts", 2, true, -1, true, true, false, -1},
        {"a disabled button is a field release", 2, false, -1, true, false, true, -1},
        {"a held sign lays nothing", -1, false, 0, true, false, false, -1},
        {"no button, no sign", -1, false, -1, true, false, true, -1},
        {"without a release the button stays held", 2, true, -1, false, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLevelState::Reset();
        Level& level = Open(ThreeRoads());
        StrokeAt(level, 0);
        pressedToolButton = c.button;
        selectedSign = c.sign;
        toolButtonEnabled[2] = c.enabled;
        input.pointerReleased[0] = c.release;
        level.HandleKeysAndRelease();
        input = InputState();
        EXPECT_EQ(spy.Count(kSoundRaise), c.raised ? 1 : 0);
        EXPECT_EQ(currentLayer, c.raised ? 1 : 0);
        EXPECT_EQ(dragging, !c.fieldRelease);
        EXPECT_EQ(pressedToolButton, c.heldAfter);
        EXPECT_EQ(selectedSign, c.release ? -1 : c.sign);
    }
}

TEST_F(ToolbarTest, ARampTheStrokeNoLongerAllowsIsAFieldRelease)
{
    // The flags are a tick old: the stroke may have ended or moved since.
    struct Case {
        const char* name;
        int layer;
        int key;
        bool noNode, ended;
    };
    // Layer 2 is the top and layer 0 the ground, so no ramp leads beyond them. In the rows where
    // the stroke ended, drawNode still names a real node and strokeActive alone tells the
    // difference.
    const Case cases[] = {
        {"no stroke node left", 0, SDLK_a, true, false},
        {"the stroke ended at its node", 0, SDLK_a, false, true},
        {"the stroke ended, lowering", 1, SDLK_z, false, true},
        {"no layer above", 2, SDLK_a, false, false},
        {"no layer below", 0, SDLK_z, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLevelState::Reset();
        Level& level = Open(ThreeRoads());
        StrokeAt(level, c.layer);
        if (c.noNode)
            drawNode = -1;
        if (c.ended)
            strokeActive = false;
        // Taken before the key, to prove that a refused ramp leaves no node behind and costs no
        // concrete.
        const size_t nodeCount = level.nodes.size();
        const int concrete = level.concreteUsed;
        // Forces every flag on, as flags from the tick before could be, so that the ramp itself
        // has to check the stroke.
        for (bool& enabled : toolButtonEnabled)
            enabled = true;
        Keys(level, {c.key});
        EXPECT_EQ(spy.Count(kSoundRaise), 0);
        EXPECT_EQ(currentLayer, c.layer);
        EXPECT_EQ(level.nodes.size(), nodeCount);
        EXPECT_EQ(level.concreteUsed, concrete);
        EXPECT_FALSE(dragging); // the field's release
    }
}

TEST_F(ToolbarTest, AStrokeEndedByTheStopwatchIsNotJoinedByALaterRelease)
{
    // The first moment is the control: the stroke is still open, so the release does join it to
    // the road ahead. In the other two, starting the measurement has already ended the stroke.
    enum Moment { kBefore, kWhileMeasuring, kDismissingResults };
    for (Moment moment : {kBefore, kWhileMeasuring, kDismissingResults}) {
        SCOPED_TRACE(moment);
        OpenLevelState::Reset();
        Level& level = Open(ThreeRoads());
        level.networkComplete = 1;
        // A road across the way 20 units ahead of the paused stroke's end.
        int top = level.AddNode({420, 280}, 0);
        // This road runs from (420, 280) to (420, 320), and the stroke ends at (400, 300) heading
        // east, so carrying on would meet it halfway along.
        level.AddLink(top, level.AddNode({420, 320}, 0));
        const int end = StrokeAt(level, 0);
        dragging = false;
        nodesThisPress = 2;
        if (moment != kBefore) {
            toolButtonEnabled[1] = true;
            Keys(level, {SDLK_t});
            ASSERT_EQ(simState, Measuring);
        }
        if (moment == kDismissingResults) {
            // Jumps to the results without running a measurement, then lets a press on the field
            // dismiss them.
            simState = Results;
            altMenuOpen = true;
            level.HandlePress({700, 500});
            ASSERT_EQ(simState, Editing);
        }
        Release(level);
        // StrokeAt gives the end node no outgoing link, so a link found here means that the
        // release joined it to the road.
        EXPECT_EQ(level.nodes[end].links.empty(), moment != kBefore);
    }
}

TEST_F(ToolbarTest, TheEnableFlagsFollowPageStateAndStroke)
{
    struct Case {
        const char* name;
        bool hud, secondPage;
        int32_t state;
        bool complete, twoRoads;
        int strokeLayer; // -1 no stroke
        bool noNode, paused, noRamps, overWater;
        bool flags[4];
    };
    // On the main page button 1 needs a complete network, a running measurement or a two-road
    // level; button 2 needs an open stroke below layer 2, and button 3 one above the ground.
    // Measuring turns off button 0 on both pages, and the ramps on the main page. Over water layer
    // 1 cannot go down to the ground, but layer 2 can still go down to layer 1.
    const Case cases[] = {
        {"toolbar hidden", false, false, Editing, true, false, 1, false, false, false, false, {0, 0, 0, 0}},
        {"second page", true, true, Editing, false, false, -1, false, false, false, false, {1, 1, 1, 1}},
        {"second page measuring", true, true, Measuring, false, false, -1, false, false, false, false, {0, 1, 1, 1}},
        {"main page, nothing yet", true, false, Editing, false, false, -1, false, false, false, false, {1, 0, 0, 0}},
        {"network complete", true, false, Editing, true, false, -1, false, false, false, false, {1, 1, 0, 0}},
        {"measuring", true, false, Measuring, false, false, 0, false, false, false, false, {0, 1, 0, 0}},
        {"two roads", true, false, Editing, false, true, -1, false, false, false, false, {1, 1, 0, 0}},
        {"stroke on the ground", true, false, Editing, false, false, 0, false, false, false, false, {1, 0, 1, 0}},
        {"stroke on layer 1", true, false, Editing, false, false, 1, false, false, false, false, {1, 0, 1, 1}},
        {"stroke on layer 2", true, false, Editing, false, false, 2, false, false, false, false, {1, 0, 0, 1}},
        {"stroke without a node", true, false, Editing, false, false, 1, true, false, false, false, {1, 0, 0, 0}},
        {"no stroke open", true, false, Editing, false, false, 1, false, true, false, false, {1, 0, 0, 0}},
        {"no ramps here", true, false, Editing, false, false, 1, false, false, true, false, {1, 0, 0, 0}},
        {"layer 1 over water", true, false, Editing, false, false, 1, false, false, false, true, {1, 0, 1, 0}},
        {"layer 2 over water", true, false, Editing, false, false, 2, false, false, false, true, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLevelState::Reset();
        AreaBuilder b;
        b.def = c.twoRoads ? TwoRoads() : ThreeRoads();
        b.Object(7, 8, 2, 1, 1, 30); // water: x 480..540, y 128..192
        Level& level = Open(b.def);
        hudVisible = c.hud;
        altMenuOpen = c.secondPage;
        simState = c.state;
        level.networkComplete = c.complete;
        level.noRamps = c.noRamps;
        // Over water the stroke ends at (510, 160), the middle of the water, and its other node at
        // x 490 lies in it too. The usual (400, 300) is clear of it.
        if (c.strokeLayer >= 0)
            StrokeAt(level, c.strokeLayer, c.overWater ? 510.0f : 400.0f, c.overWater ? 160.0f : 300.0f);
        if (c.noNode)
            drawNode = -1;
        if (c.paused)
            strokeActive = false;
        level.UpdateToolButtons();
        for (int i = 0; i < kToolButtons; i++)
            EXPECT_EQ(toolButtonEnabled[i], c.flags[i]) << "button " << i;
    }
}

TEST_F(ToolbarTest, ATickActsOnTheFlagsOfThePreviousTick)
{
    Level& level = Open(ThreeRoads());
    // Computes the flags while the network is incomplete, so button 1 is off when the next tick
    // reads its keys.
    level.UpdateOpenLevel(++tick);
    ASSERT_FALSE(toolButtonEnabled[1]);
    // Completed on this tick; t on the same tick still finds the stopwatch disabled.
    level.networkComplete = 1;
    input.keyPressed[SDLK_t] = 1;
    // Keys are handled before the flags are refreshed: t is refused here, although button 1 is
    // enabled by the end of this same tick. Pressed again one tick later, it works.
    level.UpdateOpenLevel(++tick);
    input = InputState();
    EXPECT_EQ(spy.Count(kSoundTapwatch), 0);
    EXPECT_TRUE(toolButtonEnabled[1]);
    input.keyPressed[SDLK_t] = 1;
    level.UpdateOpenLevel(++tick);
    input = InputState();
    EXPECT_TRUE(spy.Played(kSoundTapwatch, 100));
    EXPECT_EQ(simState, Measuring);
    EXPECT_EQ(simTick, 1); // the measurement step follows the keys in the same tick
}

TEST_F(ToolbarTest, TheIntroStartsOverWhenItSpendsTooMuchConcrete)
{
    struct Case {
        int cell;
        bool hud;
        int concrete;
        int pairsLeft;
        bool restart;
    };
    // Each later row changes one thing from the first, and that is enough to prevent the restart:
    // 65 is still within the limit, no pairs are left, the toolbar is visible, or the cell is not
    // the intro.
    const Case cases[] = {
        {kIntroCell, false, 66, 1, true},
        {kIntroCell, false, 65, 1, false},
        {kIntroCell, false, 66, 0, false},
        {kIntroCell, true, 66, 1, false},
        {kFirstLevelCell, false, 66, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " hud " << c.hud << " concrete " << c.concrete
                                        << " pairs " << c.pairsLeft);
        Level& level = Open(ThreeRoads(), c.cell);
        StrokeAt(level, 0);
        hudVisible = c.hud;
        level.concreteUsed = c.concrete;
        level.pairsLeft = c.pairsLeft;
        level.ApplyIntroRules();
        EXPECT_EQ(spy.Count(kSoundClear), c.restart ? 1 : 0);
        EXPECT_EQ(c.restart, spy.Played(kSoundClear, 100));
        EXPECT_EQ(level.concreteUsed, c.restart ? 0 : c.concrete);
        if (c.restart) {
            // The toolbar stays hidden after the restart, so the intro's rules go on applying.
            EXPECT_FALSE(hudVisible);
            EXPECT_FALSE(strokeActive);
        }
    }
}

TEST_F(ToolbarTest, TheIntroLeaves120FramesAfterItsNetworkIsComplete)
{
    struct Case {
        int cell;
        bool hud;
        int leftAt; // frame, -1 never
    };
    const Case cases[] = {
        {kIntroCell, false, 120},
        {kIntroCell, true, -1}, // the intro built before: a level like any other
        {kFirstLevelCell, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " hud " << c.hud);
        OpenLevelState::Reset();
        Level& level = OpenInWorld(ThreeRoads(), c.cell);
        hudVisible = c.hud;
        level.networkComplete = 1;
        messageTimer = 240; // as the completing release sets it
        int leftAt = -1;
        // The timer reads 240 at frame 0 and one less each frame, so it reads 120 at frame 120,
        // when the intro leaves. For the rows that stay, 240 frames cover the whole countdown.
        for (int frame = 0; frame < 240 && leftAt == -1; frame++) {
            level.ApplyIntroRules();
            if (!level.isActive)
                leftAt = frame;
            // The HUD counts the message down once per drawn frame.
            if (messageTimer > 0)
                messageTimer--;
        }
        EXPECT_EQ(leftAt, c.leftAt);
        // Holds for both outcomes: staying counts down to 0, while leaving at frame 120 has to
        // clear the timer, or 119 would remain.
        EXPECT_EQ(messageTimer, 0);
        EXPECT_EQ(world->map.current == c.cell, c.leftAt == -1);
    }
}

TEST_F(ToolbarTest, EscapeLeavesForTheMapAndEndsTheMeasurement)
{
    // Uses a whole world, so that leaving can be followed as far as the map's current cell.
    Level& level = OpenInWorld(ThreeRoads(), kFirstLevelCell);
    level.networkComplete = 1;
    level.efficiency = 777;
    simState = Measuring;
    fastForward = 1;
    altMenuOpen = false;
    dragging = true; // Escape does not wait for the button to come up
    Keys(level, {SDLK_ESCAPE});
    EXPECT_TRUE(spy.Played(kSoundZoomout, 100));
    EXPECT_EQ(simState, Editing);
    EXPECT_FALSE(fastForward);
    EXPECT_EQ(level.efficiency, 777);
    EXPECT_FALSE(level.isActive);
    EXPECT_EQ(world->map.current, -1);
    EXPECT_FALSE(altMenuOpen);
    // Leaving drops the drag as well, so it does not carry over into the next level opened.
    EXPECT_FALSE(dragging);
}

} // namespace
