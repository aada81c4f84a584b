// What the open level shows above its roads, frame by frame: the counters the
// drawing advances, the toolbar, the centre element and the tutorial hints.
#include <cstring>

#include "LevelDrawFixture.h"

namespace {

using namespace leveldraw;

const Colour kBlack = MakeColour(0, 0, 0, 255);

class LevelHudTest : public LevelDrawTest {
protected:
    // Shares lists the traffic a road sends to the others, with a zero for itself. Calling this
    // again adds another level and leaves earlier references valid, because the fixture holds
    // levels by pointer. Tests pass kIntroCell or kFirstLevelCell to get the hints tied to those
    // cells.
    Level& BuildThreeRoads(int cell = 22)
    {
        AreaBuilder b;
        b.Road(0, 0, 3).Shares({0, 30, 20});
        b.Road(1, 15, 3).Shares({30, 0, 20});
        b.Road(2, 7, 0).Shares({20, 20});
        // Build copies the definition, so the local builder may go out of scope while the level
        // still points at its own copy.
        return Build(b.def, cell);
    }

    // One frame of the HUD alone, over black.
    static void DrawHudFrame(Level& level)
    {
        // DrawHud advances counters such as messageTimer and rippleFrame, so one call here is one
        // frame of game time. Drawing a second time just to look again would shift the values
        // under test.
        ClearScreen(kBlack);
        level.DrawHud();
        FlushBatch();
    }

    // Pixels of exactly this colour in a rectangle of the frame.
    static int CountColour(const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1, Colour c)
    {
        // The rectangle is half open: x1 and y1 are left out, so 300 to 660 covers 360 columns.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Pixels are four bytes each in rows of kDesignWidth, and a Colour keeps red in
                // its low byte, then green, then blue. Alpha is not compared.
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
    // Both colours have a red part well above zero, which lets the check outside the ripple look
    // at red alone.
    const Case kinds[] = {{0, MakeColour(128, 128, 128)}, {1, MakeColour(144, 36, 36)}};
    for (const Case& k : kinds) {
        SCOPED_TRACE(k.kind);
        rippleKind = k.kind;
        ripplePos = Vec2{480, 320};
        rippleFrame = 0;
        // The counter holds the number of the next frame to draw. After the sixth it becomes -1,
        // which stands for no ripple.
        const int expectedAfter[] = {1, 2, 3, 4, 5, -1};
        for (int f = 0; f < 6; ++f) {
            SCOPED_TRACE(f);
            DrawHudFrame(level);
            // The radius goes 80, 70, 60, 50, 40, 30. Reading two units either side of the edge,
            // at x 558 and 562 in the first frame, pins it without depending on the edge pixel
            // itself.
            int r = 80 - 10 * f;
            Rgba inside = ReadPixel(480 + r - 2, 320);
            Rgba outside = ReadPixel(480 + r + 2, 320);
            // One step of tolerance allows for rounding when the ripple is blended over black.
            EXPECT_NEAR(inside.r, k.colour & 255, 1);
            EXPECT_NEAR(inside.g, (k.colour >> 8) & 255, 1);
            EXPECT_EQ(outside.r, 0);
            EXPECT_EQ(rippleFrame, expectedAfter[f]);
        }
        // A seventh frame is drawn with rippleFrame at -1. Its centre was covered in all six
        // frames before, so black there shows that drawing has stopped.
        DrawHudFrame(level);
        EXPECT_EQ(ReadPixel(480, 320).r, 0) << "no ripple after the sixth frame";
    }
}

// The test swaps globals and restores them at its end, so it uses EXPECT throughout: a failing
// ASSERT would return early and leave screenManager pointing at this manager.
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
    // hudSlide is the distance still to go, 64 being fully down. It falls by 6 a frame, but an
    // open overlay puts it back to 64 at once and holds it there; the last step shows the climb
    // starting over.
    const Step steps[] = {{false, 58}, {false, 52}, {true, 64}, {true, 64}, {false, 58}};
    level.hudSlide = 64;
    for (const Step& s : steps) {
        manager->overlayActive = s.overlay;
        DrawHudFrame(level);
        EXPECT_EQ(level.hudSlide, s.slideAfter);
    }
    // From 58, nine frames leave 4 and the tenth would overshoot to -2. The remaining frames check
    // that the slide stops at 0 and stays there.
    for (int f = 0; f < 20; ++f)
        DrawHudFrame(level);
    EXPECT_EQ(level.hudSlide, 0);
    // The bar's top left corner sits at hudY once it has arrived.
    EXPECT_TRUE(SameColour(ReadPixel((int)level.hudX + 1, (int)level.hudY + 1), MakeColour(88, 88, 88)));
    screenManager = nullptr;
    Font* keepFont = font;
    WorldMap* keepMap = worldMap;
    // With font and worldMap null, deleting the manager cannot touch the objects the fixture is
    // still using. Both pointers go back afterwards for the code that runs later.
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
    // The expected rows fit a meter of 24 rows for 675 units with the fraction dropped: 337 * 24 /
    // 675 = 11.98 gives 11. Use beyond 675 stays at 24 rows. The flash darkens the meter while the
    // counter is below 5, hence the pair 4 and 5.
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
    // During the flash the meter is the layer colour less 10 in red and green and 11 in blue.
    const Colour dark = MakeColour((layer & 255) - 10, ((layer >> 8) & 255) - 10, ((layer >> 16) & 255) - 11);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << " used, flash " << c.flash);
        level.concreteUsed = c.used;
        concreteFlash = c.flash;
        DrawHudFrame(level);
        // The counter moves on after it has been used for drawing, so the value set above is the
        // one this frame shows.
        EXPECT_EQ(concreteFlash, c.flash + 1);
        // The meter's left column shows through the truck's drum from its third row to its 22nd.
        const int kFirstShown = 2, kShown = 20;
        // The truck is centred at (30, 32) in button 0's cell, and the meter starts 20 units left
        // of and above that point.
        int x = (int)(level.hudX + 30 - 20);
        int top = (int)(level.hudY + 32 - 20);
        int black = 0, lit = 0;
        for (int y = top + kFirstShown; y < top + kFirstShown + kShown; ++y) {
            Rgba p = ReadPixel(x, y);
            black += SameColour(p, kBlack);
            lit += SameColour(p, c.darker ? dark : layer);
        }
        // Two of the meter's rows are hidden above the first one read. 11 black rows therefore
        // show as 9 black and 11 lit, while 24 would show as 22 and are capped at the 20 rows
        // read.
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
    // Tick 300 is well past tick 6, when the results panel appears, so the panel is up in all of
    // these cases.
    simState = Results;
    simTick = 300;
    struct Case {
        bool reached;
        int framesBefore; // the toolbar counts one more before the panel is drawn
        bool box;
        int wonpic;
    };
    // Add one to framesBefore to get the count the panel sees. The box stays up to 59, and the
    // icon takes over at 60 with the sound. The cases then fit turns of five frames, with the box
    // back at 65 and at 89, and the icon staying from 90 on.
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
        // Both pages must agree on the count, the sound and the box; the icon is checked on the
        // second page.
        for (bool second : {false, true}) {
            SCOPED_TRACE(testing::Message()
                << (c.reached ? "reached, " : "not reached, ") << c.framesBefore << (second ? ", second page" : ""));
            altMenuOpen = second;
            level.goalReached = c.reached;
            level.goalFrames = c.framesBefore;
            // Cleared before each frame, so the count below covers this frame and not the ones
            // before it.
            heardSounds.clear();
            DrawHudFrame(level);
            EXPECT_EQ(level.goalFrames, c.framesBefore + (c.reached ? 1 : 0));
            EXPECT_EQ(Count(kSoundWonpic), c.wonpic);
            for (const HeardSound& s : heardSounds)
                EXPECT_EQ(s.pitch, 1.0f);
            // The goal box's right-hand frame bar, and the icon on the second page's button 3.
            EXPECT_EQ(SameColour(ReadPixel(100 + 56, 260 + 18), level.layerMeshes[0].colour), c.box);
            // Button 3's centre is 3 * 60 + 30 = 210 units along the bar. Any colour there other
            // than the panel's grey 160 means the icon is drawn.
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
        // This spot lies on the panel's frame, just left of its contents, so it takes the layer
        // colour when the panel is up.
        bool panel = SameColour(ReadPixel(100 - 2, 260 + 60), level.layerMeshes[0].colour);
        EXPECT_EQ(panel, tick >= 6);
        // The message timer runs during ticks 0 to 5, from 240 down to 234, and then stands still
        // because the panel has taken the message's place.
        EXPECT_EQ(messageTimer, 240 - (tick < 6 ? tick + 1 : 6));
    }
    // Seven frames show the panel, ticks 6 to 12, yet the sound is played just once.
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
    // One tick short of the end, so the single MeasurementStep below completes the measurement and
    // moves the state to Results. The samples give it a mean speed of 0.5 to work from.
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
        // Nothing in this test opens the second page, yet its grey is expected from the first
        // frame on: completing the measurement has to bring the page up by itself.
        EXPECT_TRUE(SameColour(ReadPixel(x, y), MakeColour(160, 160, 160)));
        // The expectation reads simTick itself, which MeasurementStep keeps advancing in the
        // Results state, so the panel is tied to the tick and not to the number of frames drawn.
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
    // 360 jam frames is the first count that shows the warning; at 359 the progress bar is still
    // there. The third case shows that a jam also cancels the message while editing. A cancelled
    // message has its timer set to 0, whereas a shown one just counts down by 1.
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
        // The three displays share the middle of the screen, so the jam text and the message are
        // told apart by their exact text colours.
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
    // A hint is light while it is the current advice and dim once the player has moved on. Two
    // hints can be light together, as signs and ramps are with 2 pairs left.
    const Case cases[] = {
        {4, kLight, kNone, kNone},
        {3, kDim, kLight, kNone},
        {2, kDim, kLight, kLight},
        {1, kDim, kDim, kLight},
        {0, kDim, kDim, kDim},
    };
    auto shadeIn = [&](const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1) {
        // Light is looked for first, so a rectangle holding both shades counts as light.
        if (CountColour(frame, x0, y0, x1, y1, light) > 0)
            return kLight;
        return CountColour(frame, x0, y0, x1, y1, dim) > 0 ? kDim : kNone;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pairsLeft);
        // A fresh level for each case leaves networkComplete as built. Even with 0 pairs left the
        // hints are therefore dimmed and not yet swapped for the stopwatch hint.
        Level& level = BuildThreeRoads(kFirstLevelCell);
        level.pairsLeft = c.pairsLeft;
        hudVisible = false;
        rampHintLatch = false;
        toolButtonEnabled[2] = true;
        DrawHudFrame(level);
        std::vector<uint8_t> first = ReadFrame();
        EXPECT_EQ(shadeIn(first, 536, 80, 960, 160), c.connectAll);
        EXPECT_EQ(shadeIn(first, 8, 48, 420, 120), c.signs);
        // The first frame sets rampHintLatch and the next one draws the hint, which is why the
        // ramps column is checked after a second frame.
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
    // Now the button is enabled but the second page is open, the other condition that must keep
    // the latch off.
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

TEST_F(LevelHudTest, PressedButtonLightsOnlyOnTheMainPageWhenEnabled)
{
    Level& level = BuildThreeRoads();
    const Colour pressed = MakeColour(82, 115, 79);
    struct Case {
        bool secondPage;
        int button;
        bool enabled;
        bool lit;
    };
    const Case cases[] = {
        {false, 1, true, true}, {false, 2, true, true}, {false, 3, true, true}, {false, 2, false, false},
        {false, 0, true, false}, // the page switch has its tab instead
        {false, -1, true, false}, {true, 2, true, false}, // the second page's panel covers the bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << (c.secondPage ? " second page" : ""));
        altMenuOpen = c.secondPage;
        // -1 means no button is pressed.
        pressedToolButton = c.button;
        for (int k = 0; k < kToolButtons; ++k)
            toolButtonEnabled[k] = k != c.button || c.enabled;
        DrawHudFrame(level);
        // Inside the button's cell, clear of its icon (button 0: of its tab too).
        int x = (int)level.hudX + (c.button > 0 ? c.button * 60 + 3 : c.button == 0 ? 57 : 123);
        EXPECT_EQ(SameColour(ReadPixel(x, (int)level.hudY + 3), pressed), c.lit);
    }
}

TEST_F(LevelHudTest, StopwatchButtonShowsTheLastResultOnlyWhileEditing)
{
    AreaBuilder two;
    two.Road(0, 0, 3).Shares({0, 50});
    two.Road(1, 15, 3).Shares({50});
    // This reference stays good after the next Build, because the fixture's vector moves pointers
    // and not the levels themselves.
    Level& pair = Build(two.def);
    Level& three = BuildThreeRoads();
    ASSERT_EQ(pair.roadCount, 2);
    ASSERT_EQ(three.roadCount, 3);
    enum Icon { kWatch, kResult, kDimWatch, kMap };
    struct Case {
        bool threeRoads;
        int efficiency;
        int32_t state;
        bool enabled;
        Icon icon;
    };
    // A level with two roads has the way back to the map on this button, whatever its efficiency
    // or enabled flag. With three roads, the last result replaces the stopwatch in the Editing
    // state, provided there is one; -1 means none.
    const Case cases[] = {
        {true, -1, Editing, true, kWatch}, {true, 250, Editing, true, kResult}, {true, 250, Measuring, true, kWatch},
        {true, 250, Results, true, kWatch}, {true, -1, Editing, false, kDimWatch}, {false, 250, Editing, true, kMap},
        {false, 250, Editing, false, kMap}, // the way back is never dimmed
    };
    // Button 1's cell of the bar, under a frame of each case.
    auto button1 = [&](const Case& c) {
        Level& level = c.threeRoads ? three : pair;
        level.efficiency = c.efficiency;
        simState = c.state;
        simTick = 0;
        toolButtonEnabled[1] = c.enabled;
        DrawHudFrame(level);
        std::vector<uint8_t> frame = ReadFrame();
        std::vector<uint8_t> cell;
        // Three of each pixel's four bytes are copied, so alpha plays no part when cells are
        // compared.
        for (int y = (int)level.hudY; y < (int)level.hudY + 64; ++y)
            for (int x = (int)level.hudX + 60; x < (int)level.hudX + 120; ++x)
                cell.insert(cell.end(), &frame[((size_t)y * kDesignWidth + x) * 4],
                    &frame[((size_t)y * kDesignWidth + x) * 4 + 3]);
        return cell;
    };
    std::vector<uint8_t> shown[4];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.efficiency << " state " << c.state << (c.enabled ? "" : " disabled"));
        std::vector<uint8_t> cell = button1(c);
        // The first case of each icon becomes its reference picture, and later cases with that
        // icon must match it exactly.
        if (shown[c.icon].empty())
            shown[c.icon] = cell;
        EXPECT_TRUE(cell == shown[c.icon]);
    }
    // Without this, the matches above would also hold if the button looked the same in every case.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_FALSE(shown[a] == shown[b]) << a << " and " << b;
    // The result is written above the small stopwatch, in white.
    three.efficiency = 250;
    simState = Editing;
    toolButtonEnabled[1] = true;
    DrawHudFrame(three);
    EXPECT_GT(CountColour(ReadFrame(), (int)three.hudX + 60, (int)three.hudY, (int)three.hudX + 120,
                  (int)three.hudY + 24, kWhite),
        0);
}

TEST_F(LevelHudTest, RampButtonsAreCoveredInALevelWithoutRamps)
{
    Level& level = BuildThreeRoads();
    auto ramps = [&]() {
        DrawHudFrame(level);
        std::vector<uint8_t> frame = ReadFrame();
        // Takes every row from the top of the bar to the bottom of the frame, over the full width.
        return std::vector<uint8_t>(&frame[((size_t)level.hudY * kDesignWidth) * 4], &frame.back() + 1);
    };
    level.noRamps = 0;
    std::vector<uint8_t> open = ramps();
    level.noRamps = 1;
    EXPECT_FALSE(ramps() == open);
    altMenuOpen = true; // the second page has no ramp buttons to cover
    std::vector<uint8_t> secondCovered = ramps();
    level.noRamps = 0;
    EXPECT_TRUE(ramps() == secondCovered);
}

TEST_F(LevelHudTest, ResultRowsShowTheMeasuredValues)
{
    struct Case {
        float speedSum;
        int samples, concrete;
        int demand[3];
        int strayDemand; // of a slot without a road: not counted
        int efficiency;
        const char *flow, *tons, *complexity, *total;
    };
    // Worked through for the first row: mean speed 650 / 100 = 6.5, times 143 is 929.5, shown as
    // 929. Tons are 1000 + 20 * 337 = 7740. Demands of 100 + 55 + 40 = 195 give a complexity of
    // 19, tens with the rest dropped. An efficiency of -1 is printed as it is.
    const Case cases[] = {
        {650.0f, 100, 337, {100, 55, 40}, 500, 312, "929 km/h", "7740 tons", "19", "312"},
        {50.0f, 0, 0, {9, 0, 0}, 0, 0, "0 km/h", "1000 tons", "0", "0"}, // no samples: no flow
        {1.0f, 3, 675, {0, 0, 0}, 0, -1, "47 km/h", "14500 tons", "0", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        Level& level = BuildThreeRoads();
        hudVisible = false;
        simState = Results;
        simTick = 300;
        speedSum = c.speedSum;
        samples = c.samples;
        level.concreteUsed = c.concrete;
        level.efficiency = c.efficiency;
        level.targetEfficiency = 0;
        for (int k = 0; k < 3; ++k)
            level.roadEnds[k].demandSum = c.demand[k];
        // The level has three roads, so slot 5 belongs to none. Counting its 500 would turn the 19
        // into 69.
        level.roadEnds[5].demandSum = c.strayDemand;
        DrawHudFrame(level);
        std::vector<uint8_t> drawn = ReadFrame();
        // The reference is made by printing the expected texts with the same font, places, sizes
        // and colours on a black screen, so the values are checked without reading text back from
        // pixels.
        ClearScreen(kBlack);
        font->Printf(700, 276, kTextLeft, 2.0f, roadColourBright[2], "%s", c.flow);
        font->Printf(700, 292, kTextLeft, 2.0f, roadColourBright[1], "%s", c.tons);
        font->Printf(700, 308, kTextLeft, 2.0f, roadColourBright[0], "%s", c.complexity);
        font->Printf(698, 332, kTextLeft, 4.0f, kWhite, "%s", c.total);
        std::vector<uint8_t> expected = ReadFrame();
        int differing = 0;
        // The area holds the values alone. Row labels or panel lines inside it would count as
        // differences, as the reference has none.
        for (int y = 270; y < 380; ++y)
            for (int x = 690; x < 860; ++x)
                differing += memcmp(&drawn[((size_t)y * kDesignWidth + x) * 4],
                                 &expected[((size_t)y * kDesignWidth + x) * 4], 3) != 0;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(LevelHudTest, IntroHintAndFirstLevelResultHintsShowInTheirTime)
{
    const Colour light = MakeColour(200, 200, 200);
    struct Case {
        int cell, pairsLeft;
        int32_t state, tick;
        bool draw, wellDone, map;
    };
    // The drawing hint needs the intro cell and a pair still to connect. The two result hints
    // belong to the first level and start at ticks 136 and 226; the pairs of cases sit on either
    // side of each start, and the last one shows that another level has neither.
    const Case cases[] = {
        {kIntroCell, 1, Editing, 0, true, false, false},
        {kIntroCell, 0, Editing, 0, false, false, false},
        {22, 1, Editing, 0, false, false, false},
        {kFirstLevelCell, 0, Results, 135, false, false, false},
        {kFirstLevelCell, 0, Results, 136, false, true, false},
        {kFirstLevelCell, 0, Results, 225, false, true, false},
        {kFirstLevelCell, 0, Results, 226, false, true, true},
        {22, 0, Results, 300, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " pairs " << c.pairsLeft << " tick " << c.tick);
        Level& level = BuildThreeRoads(c.cell);
        hudVisible = false;
        level.pairsLeft = c.pairsLeft;
        // A level without pairs left is marked complete too, so the two fields agree.
        level.networkComplete = c.pairsLeft == 0;
        level.efficiency = 100;
        simState = c.state;
        simTick = c.tick;
        DrawHudFrame(level);
        std::vector<uint8_t> frame = ReadFrame();
        EXPECT_EQ(CountColour(frame, 536, 243, 900, 300, kWhite) > 0, c.draw);
        EXPECT_EQ(CountColour(frame, 380, 420, 580, 440, kWhite) > 0, c.wellDone);
        EXPECT_EQ(CountColour(frame, 64, 512, 900, 545, light) > 0, c.map);
    }
}

TEST_F(LevelHudTest, DozerShowsTheLayerAboveWhileTheSecondButtonIsHeld)
{
    Level& level = BuildThreeRoads();
    hudVisible = false;
    // The dozer is drawn at the cursor during a stroke. Keeping the cursor fixed means that two
    // frames can differ just by the picture chosen.
    strokeActive = true;
    cursorPos = Vec2{300, 300};
    auto dozer = [&](int layer, bool held) {
        currentLayer = layer;
        input.pointerDown[1] = held;
        DrawHudFrame(level);
        return ReadFrame();
    };
    // References without the button held. Neighbouring layers must look different, or the matches
    // below would not tell which layer is shown.
    const std::vector<uint8_t> plain[] = {dozer(0, false), dozer(1, false), dozer(2, false)};
    EXPECT_FALSE(plain[0] == plain[1]);
    EXPECT_FALSE(plain[1] == plain[2]);
    struct Case {
        int layer, shown;
    };
    // Holding the button shows one layer up, and layer 2 stays at 2 because it is the highest.
    const Case cases[] = {{0, 1}, {1, 2}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        EXPECT_TRUE(dozer(c.layer, true) == plain[c.shown]);
    }
}

TEST_F(LevelHudTest, DozerFacesBackOnlyOnTheGroundWhenTheRoadRunsLeft)
{
    Level& level = BuildThreeRoads();
    hudVisible = false;
    level.AddNode({500, 300}, 0);
    // Node b lies 20 units left of the node added before it, which makes the road run left at b.
    int b = level.AddNode({480, 300}, 0);
    strokeActive = true;
    dragging = false;
    cursorPos = Vec2{300, 300};
    struct Case {
        int layer, node;
        bool mirrored;
    };
    // The first case changes the picture. The next two keep the node and change the layer, and the
    // last keeps the ground layer and changes the node, so both conditions are seen to matter.
    const Case cases[] = {{0, b, true}, {1, b, false}, {2, b, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " node " << c.node);
        currentLayer = c.layer;
        // With no node to take a direction from, the dozer faces right. This is drawn anew for
        // each case because the picture also depends on the layer.
        drawNode = -1;
        DrawHudFrame(level);
        std::vector<uint8_t> facingRight = ReadFrame();
        drawNode = c.node;
        DrawHudFrame(level);
        EXPECT_EQ(ReadFrame() != facingRight, c.mirrored);
    }
}

} // namespace
