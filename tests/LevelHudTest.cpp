// What the open level shows above its roads, frame by frame: the counters the
// drawing advances, the toolbar, the centre element and the tutorial hints.
#include "LevelDrawFixture.h"

namespace {

using namespace leveldraw;

const Colour kBlack = MakeColour(0, 0, 0, 255);

class LevelHudTest : public LevelDrawTest {
protected:
    Level& BuildThreeRoads(int cell = 22)
    {
        AreaBuilder b;
        b.Road(0, 0, 3).Shares({0, 30, 20});
        b.Road(1, 15, 3).Shares({30, 0, 20});
        b.Road(2, 7, 0).Shares({20, 20});
        return Build(b.def, cell);
    }

    // One frame of the HUD alone, over black.
    static void DrawHudFrame(Level& level)
    {
        ClearScreen(kBlack);
        level.DrawHud();
        FlushBatch();
    }

    // Pixels of exactly this colour in a rectangle of the frame.
    static int CountColour(const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1, Colour c)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &frame[((size_t)y * kDesignWidth + x) * 4];
                n += p[0] == (c & 255) && p[1] == ((c >> 8) & 255) && p[2] == ((c >> 16) & 255);
            }
        return n;
    }
};

TEST_F(LevelHudTest, RippleShrinksTenUnitsAFrameForSixFrames)
{
    Level& level = BuildThreeRoads();
    hudVisible = false;
    struct Case {
        int kind;
        Colour colour; // over black
    };
    const Case kinds[] = {{0, MakeColour(128, 128, 128)}, {1, MakeColour(144, 36, 36)}};
    for (const Case& k : kinds) {
        SCOPED_TRACE(k.kind);
        rippleKind = k.kind;
        ripplePos = Vec2{480, 320};
        rippleFrame = 0;
        const int expectedAfter[] = {1, 2, 3, 4, 5, -1};
        for (int f = 0; f < 6; ++f) {
            SCOPED_TRACE(f);
            DrawHudFrame(level);
            int r = 80 - 10 * f;
            Rgba inside = ReadPixel(480 + r - 2, 320);
            Rgba outside = ReadPixel(480 + r + 2, 320);
            EXPECT_NEAR(inside.r, k.colour & 255, 1);
            EXPECT_NEAR(inside.g, (k.colour >> 8) & 255, 1);
            EXPECT_EQ(outside.r, 0);
            EXPECT_EQ(rippleFrame, expectedAfter[f]);
        }
        DrawHudFrame(level);
        EXPECT_EQ(ReadPixel(480, 320).r, 0) << "no ripple after the sixth frame";
    }
}

TEST_F(LevelHudTest, ToolbarSlidesUpSixUnitsAFrameAndDropsWhileTheViewerIsOpen)
{
    Level& level = BuildThreeRoads();
    ScreenManager* manager = nullptr;
    {
        // The manager clears worldMap; no library is loaded, so it makes no sounds.
        WorldMap* keep = worldMap;
        manager = new ScreenManager();
        worldMap = keep;
    }
    screenManager = manager;
    struct Step {
        bool overlay;
        int slideAfter;
    };
    const Step steps[] = {{false, 58}, {false, 52}, {true, 64}, {true, 64}, {false, 58}};
    level.hudSlide = 64;
    for (const Step& s : steps) {
        manager->overlayActive = s.overlay;
        DrawHudFrame(level);
        EXPECT_EQ(level.hudSlide, s.slideAfter);
    }
    for (int f = 0; f < 20; ++f)
        DrawHudFrame(level);
    EXPECT_EQ(level.hudSlide, 0);
    // The bar's top left corner sits at hudY once it has arrived.
    EXPECT_TRUE(SameColour(ReadPixel((int)level.hudX + 1, (int)level.hudY + 1), MakeColour(88, 88, 88)));
    screenManager = nullptr;
    Font* keepFont = font;
    WorldMap* keepMap = worldMap;
    font = nullptr;
    worldMap = nullptr;
    delete manager;
    font = keepFont;
    worldMap = keepMap;
}

TEST_F(LevelHudTest, ConcreteMeterEmptiesFromTheTopAndFlashesAfterACharge)
{
    Level& level = BuildThreeRoads();
    struct Case {
        int used;
        int flash;
        int blackRows;
        bool darker;
    };
    const Case cases[] = {
        {0, 10, 0, false},
        {337, 10, 11, false},
        {675, 10, 24, false},
        {0, 0, 0, true},
        {0, 4, 0, true},
        {0, 5, 0, false},
        {2000, 10, 24, false},
    };
    const Colour layer = level.layerMeshes[0].colour;
    const Colour dark = MakeColour((layer & 255) - 10, ((layer >> 8) & 255) - 10, ((layer >> 16) & 255) - 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << " used, flash " << c.flash);
        level.concreteUsed = c.used;
        concreteFlash = c.flash;
        DrawHudFrame(level);
        EXPECT_EQ(concreteFlash, c.flash + 1);
        // The meter's left column shows through the truck's drum from its third row to its 22nd.
        const int kFirstShown = 2, kShown = 20;
        int x = (int)(level.hudX + 30 - 20);
        int top = (int)(level.hudY + 32 - 20);
        int black = 0, lit = 0;
        for (int y = top + kFirstShown; y < top + kFirstShown + kShown; ++y) {
            Rgba p = ReadPixel(x, y);
            black += SameColour(p, kBlack);
            lit += SameColour(p, c.darker ? dark : layer);
        }
        int blackShown = std::min(std::max(c.blackRows - kFirstShown, 0), kShown);
        EXPECT_EQ(black, blackShown);
        EXPECT_EQ(lit, kShown - blackShown);
    }
}

TEST_F(LevelHudTest, GoalBoxAndPicturesIconTakeTurnsOnceTheGoalIsReached)
{
    Level& level = BuildThreeRoads();
    level.targetEfficiency = 300;
    level.efficiency = 320;
    simState = Results;
    simTick = 300;
    struct Case {
        bool reached;
        int framesBefore; // the toolbar counts one more before the panel is drawn
        bool box;
        int wonpic;
    };
    const Case cases[] = {
        {false, 300, true, 0},
        {true, 0, true, 0},
        {true, 58, true, 0},
        {true, 59, false, 1},
        {true, 63, false, 0},
        {true, 64, true, 0},
        {true, 69, false, 0},
        {true, 88, true, 0},
        {true, 89, false, 0},
        {true, 200, false, 0},
    };
    for (const Case& c : cases) {
        for (bool second : {false, true}) {
            SCOPED_TRACE(testing::Message()
                << (c.reached ? "reached, " : "not reached, ") << c.framesBefore << (second ? ", second page" : ""));
            altMenuOpen = second;
            level.goalReached = c.reached;
            level.goalFrames = c.framesBefore;
            heardSounds.clear();
            DrawHudFrame(level);
            EXPECT_EQ(level.goalFrames, c.framesBefore + (c.reached ? 1 : 0));
            EXPECT_EQ(Count(kSoundWonpic), c.wonpic);
            // The goal box's right-hand frame bar, and the icon on the second page's button 3.
            EXPECT_EQ(SameColour(ReadPixel(100 + 56, 260 + 18), level.layerMeshes[0].colour), c.box);
            if (second) {
                Rgba icon = ReadPixel((int)(level.hudX + 210), (int)(level.hudY + 32));
                EXPECT_EQ(!SameColour(icon, MakeColour(160, 160, 160)), !c.box && c.reached);
            }
        }
    }
}

TEST_F(LevelHudTest, ResultsAppearAtTick6WithOneSoundWhileTheStatusMessageRunsBefore)
{
    Level& level = BuildThreeRoads();
    level.efficiency = 312;
    simState = Results;
    statusMessage = "network complete.";
    messageTimer = 240;
    for (int tick = 0; tick <= 12; ++tick) {
        SCOPED_TRACE(tick);
        simTick = tick;
        DrawHudFrame(level);
        bool panel = SameColour(ReadPixel(100 - 2, 260 + 60), level.layerMeshes[0].colour);
        EXPECT_EQ(panel, tick >= 6);
        EXPECT_EQ(messageTimer, 240 - (tick < 6 ? tick + 1 : 6));
    }
    ASSERT_EQ(Count(kSoundResults), 1);
    for (const HeardSound& s : heardSounds) {
        if (s.id == kSoundResults) {
            EXPECT_NEAR(s.pitch, 1.1f, 0.001f);
        }
    }
}

TEST_F(LevelHudTest, ACompletedMeasurementShowsItsResultsOverTheSecondPage)
{
    Level& level = BuildThreeRoads();
    level.networkComplete = 1;
    simState = Measuring;
    simTick = kMeasurementTicks - 1;
    samples = 100;
    speedSum = 50.0f;
    level.MeasurementStep();
    ASSERT_EQ(simState, Results);
    // A spot of the bar over button 2, clear of its icon: the second page's panel covers it.
    const int x = (int)level.hudX + 2 * 60 + 3, y = (int)level.hudY + 3;
    for (int frame = 0; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        DrawHudFrame(level);
        EXPECT_TRUE(SameColour(ReadPixel(x, y), MakeColour(160, 160, 160)));
        EXPECT_EQ(SameColour(ReadPixel(100 - 2, 260 + 60), level.layerMeshes[0].colour), simTick >= 6);
        level.MeasurementStep();
    }
    // The main page, for comparison, shows the bar there.
    altMenuOpen = false;
    DrawHudFrame(level);
    EXPECT_TRUE(SameColour(ReadPixel(x, y), MakeColour(88, 88, 88)));
}

TEST_F(LevelHudTest, JamAndProgressCancelTheStatusMessageAndTheJamWins)
{
    Level& level = BuildThreeRoads();
    struct Case {
        int jamFrames;
        int32_t state;
        bool jammed, bar, message;
        int timerAfter;
    };
    const Case cases[] = {
        {360, Measuring, true, false, false, 0},
        {359, Measuring, false, true, false, 0},
        {400, Editing, true, false, false, 0},
        {0, Editing, false, false, true, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jamFrames << " jam frames, state " << c.state);
        level.jamFrames = c.jamFrames;
        simState = c.state;
        simTick = 5400;
        statusMessage = "out of concrete.";
        messageTimer = 100;
        DrawHudFrame(level);
        std::vector<uint8_t> frame = ReadFrame();
        EXPECT_EQ(CountColour(frame, 300, 300, 660, 360, MakeColour(255, 255, 30)) > 0, c.jammed);
        // Half the bar white, the rest dark.
        EXPECT_EQ(SameColour(ReadPixel(280 + 4 + 100, 308 + 36 + 4), kWhite), c.bar);
        EXPECT_EQ(CountColour(frame, 300, 300, 660, 360, MakeColour(200, 255, 200)) > 0, c.message);
        EXPECT_EQ(messageTimer, c.timerAfter);
    }
    // The intro level counts its message down without showing it.
    Level& intro = BuildThreeRoads(kIntroCell);
    intro.jamFrames = 0;
    simState = Editing;
    messageTimer = 100;
    DrawHudFrame(intro);
    EXPECT_EQ(messageTimer, 99);
    EXPECT_EQ(CountColour(ReadFrame(), 300, 300, 660, 360, MakeColour(200, 255, 200)), 0);
}

TEST_F(LevelHudTest, FirstLevelHintsFollowThePairsLeft)
{
    const Colour light = MakeColour(200, 200, 200), dim = MakeColour(130, 130, 130);
    enum Shade { kNone, kLight, kDim };
    struct Case {
        int pairsLeft;
        Shade connectAll, signs, ramps; // ramps: on the second frame, the raise button enabled
    };
    const Case cases[] = {
        {4, kLight, kNone, kNone},
        {3, kDim, kLight, kNone},
        {2, kDim, kLight, kLight},
        {1, kDim, kDim, kLight},
        {0, kDim, kDim, kDim},
    };
    auto shadeIn = [&](const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1) {
        if (CountColour(frame, x0, y0, x1, y1, light) > 0)
            return kLight;
        return CountColour(frame, x0, y0, x1, y1, dim) > 0 ? kDim : kNone;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pairsLeft);
        Level& level = BuildThreeRoads(kFirstLevelCell);
        level.pairsLeft = c.pairsLeft;
        hudVisible = false;
        rampHintLatch = false;
        toolButtonEnabled[2] = true;
        DrawHudFrame(level);
        std::vector<uint8_t> first = ReadFrame();
        EXPECT_EQ(shadeIn(first, 536, 80, 960, 160), c.connectAll);
        EXPECT_EQ(shadeIn(first, 8, 48, 420, 120), c.signs);
        EXPECT_EQ(shadeIn(first, 250, 596, 900, 620), kNone) << "the ramp hint waits a frame";
        DrawHudFrame(level);
        EXPECT_EQ(shadeIn(ReadFrame(), 250, 596, 900, 620), c.ramps);
    }
    // Until the raise button is enabled on the main page, the latch stays off.
    Level& level = BuildThreeRoads(kFirstLevelCell);
    level.pairsLeft = 2;
    rampHintLatch = false;
    toolButtonEnabled[2] = false;
    DrawHudFrame(level);
    EXPECT_FALSE(rampHintLatch);
    toolButtonEnabled[2] = true;
    altMenuOpen = true;
    DrawHudFrame(level);
    EXPECT_FALSE(rampHintLatch);
    // A complete network swaps them for the stopwatch hint, which clears the latch.
    rampHintLatch = true;
    level.networkComplete = 1;
    DrawHudFrame(level);
    EXPECT_FALSE(rampHintLatch);
    EXPECT_GT(CountColour(ReadFrame(), 64, 496, 700, 560, light), 0);
}

TEST_F(LevelHudTest, DozerFacesBackOnlyOnTheGroundWhenTheRoadRunsLeft)
{
    Level& level = BuildThreeRoads();
    hudVisible = false;
    level.AddNode({500, 300}, 0);
    int b = level.AddNode({480, 300}, 0);
    strokeActive = true;
    dragging = false;
    cursorPos = Vec2{300, 300};
    struct Case {
        int layer, node;
        bool mirrored;
    };
    const Case cases[] = {{0, b, true}, {1, b, false}, {2, b, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " node " << c.node);
        currentLayer = c.layer;
        drawNode = -1;
        DrawHudFrame(level);
        std::vector<uint8_t> facingRight = ReadFrame();
        drawNode = c.node;
        DrawHudFrame(level);
        EXPECT_EQ(ReadFrame() != facingRight, c.mirrored);
    }
}

} // namespace
