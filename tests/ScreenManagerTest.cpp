/*
 * Runs ScreenManager::RunFrame against probe screens that count their updates and draws, and
 * checks the order of a frame: input, updates, drawing, letterbox bars, then the switch to the
 * next screen. The tests work through globals (screenManager, pictureViewer, worldMap, font,
 * input, fastForward), so the fixture saves or resets them around each test. A probe is put in
 * place with Show, input is set by hand, RunFrame is called, and the counters or pixels are read.
 * The sound tests add the audio library and listen to its mixed output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "game/SimState.h"
#include "game/screens/PictureViewer.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "platform/FileSystem.h"
#include "platform/Library.h"
#include "render/Font.h"
#include "sound/Bass.h"
#include "sound/SoundEffects.h"
#include "ui/Screen.h"
#include "ui/ScreenManager.h"

namespace {

const Colour kProbeGreen = MakeColour(0, 200, 0);
const Colour kProbeBlue = MakeColour(0, 0, 200);

// A screen that counts what the manager does with it and paints the design space.
class ProbeScreen : public Screen {
public:
    explicit ProbeScreen(Colour fill) : fill(fill) { }

    void Update() override
    {
        updates++;
        // One update counts at most once even when pointer and key are both pressed, so the count
        // is the number of updates that saw a press.
        if (input.pointerPressed[0] || input.keyPressed['t'])
            pressesSeen++;
        // Counted apart from the presses, because these two flags must survive into the later
        // updates of a fast frame while presses must not.
        if (input.ctrlPressed && input.confirmPressed)
            modifiersSeen++;
        // Only next is written here. The manager goes on using current for the rest of the frame,
        // so this screen is still drawn once after asking for the switch.
        if (switchTo)
            screenManager->next = switchTo;
    }
    void Draw() override
    {
        draws++;
        // Black goes everywhere and the fill only over the design space, so grey found in the
        // margins must have come from the manager.
        ClearScreen(MakeColour(0, 0, 0));
        FillRect(0.0f, 0.0f, (float)kDesignWidth, (float)kDesignHeight, fill);
    }

    Colour fill;
    Screen* switchTo = nullptr;
    int updates = 0;
    int draws = 0;
    int pressesSeen = 0;
    int modifiersSeen = 0;
};

// The picture viewer's place in the frame, without its pictures.
class ProbeViewer : public PictureViewer {
public:
    void Update() override
    {
        updates++;
        // The manager looks at done after the update, so setting closeNow ends the overlay within
        // the next frame.
        done = closeNow;
    }
    void Draw() override { draws++; }
    void OnEnter() override
    {
        entered++;
        setAtEnter = set;
        overlayAtEnter = screenManager->overlayActive;
    }

    bool closeNow = false;
    int entered = 0;
    // Starts at a value the test does not expect, so a viewer that was never entered cannot pass.
    int setAtEnter = -2; // the set chosen before the viewer was entered
    bool overlayAtEnter = true; // the overlay starts only once the viewer is entered
    int updates = 0;
    int draws = 0;
};

// Unpacks a Colour with red in the low byte, then green, then blue. For kProbeBlue the shift by 16
// leaves 200 and the two lower bytes are 0.
Rgba Pixel(Colour colour)
{
    return {(uint8_t)(colour & 255), (uint8_t)(colour >> 8 & 255), (uint8_t)(colour >> 16 & 255), 255};
}

::testing::AssertionResult SameRgb(Rgba seen, Rgba wanted)
{
    if (seen.r == wanted.r && seen.g == wanted.g && seen.b == wanted.b)
        return ::testing::AssertionSuccess();
    // The casts make the stream print numbers; a uint8_t would come out as a character.
    return ::testing::AssertionFailure() << "pixel " << (int)seen.r << "," << (int)seen.g << "," << (int)seen.b
                                         << " wanted " << (int)wanted.r << "," << (int)wanted.g << "," << (int)wanted.b;
}

// The real manager on a real context, as the one global manager; no world map.
class ScreenManagerTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The manager's destructor deletes the font and the world map, so neither may belong to
        // someone else when a test begins.
        ASSERT_EQ(font, nullptr);
        ASSERT_EQ(worldMap, nullptr);
        savedManager = screenManager;
        savedViewer = pictureViewer;
        screenManager = new ScreenManager();
        input = InputState();
        fastForward = 0;
    }

    void TearDown() override
    {
        delete screenManager;
        screenManager = savedManager;
        pictureViewer = savedViewer;
        input = InputState();
        fastForward = 0;
        RenderTest::TearDown();
    }

    // Sets both pointers, because the end of RunFrame makes next the current screen. A next left
    // from an earlier case would replace this screen, and might point to a probe that is already
    // destroyed.
    static void Show(Screen* screen)
    {
        screenManager->current = screen;
        screenManager->next = screen;
    }

    ScreenManager* savedManager = nullptr;
    PictureViewer* savedViewer = nullptr;
};

} // namespace

namespace {

// A world map that tells when it is destroyed, through the screen's virtual destructor.
class ProbeMap : public WorldMap {
public:
    explicit ProbeMap(bool* destroyed) : WorldMap(LayoutOnly{}), destroyed(destroyed) { }
    ~ProbeMap() override { *destroyed = true; }
    // Points outside the object, since the flag has to be readable after the map is gone.
    bool* destroyed;
};

} // namespace

TEST_F(ScreenManagerTest, TheManagerStartsEmptyAndDeletesTheFontAndTheWorldMap)
{
    EXPECT_EQ(screenManager->current, nullptr);
    EXPECT_EQ(screenManager->next, nullptr);
    EXPECT_FALSE(screenManager->overlayActive);

    bool destroyed = false;
    ProbeMap* stale = new ProbeMap(&destroyed);
    worldMap = stale;
    ScreenManager* made = new ScreenManager();
    EXPECT_EQ(worldMap, nullptr); // creating a manager forgets any world map
    // The constructor above only dropped the pointer and did not delete the map, so the same
    // object can be put back for the destructor to delete.
    worldMap = stale;
    font = new Font(0);
    delete made;
    EXPECT_TRUE(destroyed);
    // Both globals must be null again, or the fixture's own manager would delete the same objects
    // a second time in TearDown.
    EXPECT_EQ(worldMap, nullptr);
    EXPECT_EQ(font, nullptr);
}

TEST_F(ScreenManagerTest, ASwitchTakesEffectAfterTheFrame)
{
    ProbeScreen first(kProbeGreen), second(kProbeBlue);
    first.switchTo = &second;
    Show(&first);

    screenManager->RunFrame();
    EXPECT_EQ(first.updates, 1);
    EXPECT_EQ(first.draws, 1);
    EXPECT_EQ(second.updates, 0);
    EXPECT_EQ(second.draws, 0);
    EXPECT_TRUE(SameRgb(ReadPixel(480, 320), Pixel(kProbeGreen)));
    EXPECT_EQ(screenManager->current, &second);

    screenManager->RunFrame();
    EXPECT_EQ(first.updates, 1);
    EXPECT_EQ(second.updates, 1);
    EXPECT_EQ(second.draws, 1);
    EXPECT_TRUE(SameRgb(ReadPixel(480, 320), Pixel(kProbeBlue)));
}

TEST_F(ScreenManagerTest, AFastFrameIsThirtyUpdatesOfWhichOnlyTheFirstSeesThePresses)
{
    struct Case {
        uint8_t fast;
        bool overlay;
        int screenUpdates;
        int screenPresses;
        int viewerUpdates;
    };
    // A fast frame holds 30 updates in total. With the overlay open the viewer takes the first,
    // which is the one with the presses, leaving 30 - 1 = 29 for the screen and none of the
    // presses.
    const Case cases[] = {
        {0, false, 1, 1, 0},
        {1, false, 30, 1, 0},
        {0, true, 0, 0, 1},
        // The viewer takes the frame's presses; the screen still runs the measurement.
        {1, true, 29, 0, 1},
    };
    for (const Case& c : cases) {
        ProbeScreen screen(kProbeGreen);
        ProbeViewer viewer;
        pictureViewer = &viewer;
        Show(&screen);
        screenManager->overlayActive = c.overlay;
        fastForward = c.fast;
        input.pointerPressed[0] = 1;
        input.keyPressed['t'] = 1;
        input.ctrlPressed = 1;
        input.confirmPressed = 1;
        screenManager->RunFrame();
        SCOPED_TRACE(testing::Message() << "fast " << (int)c.fast << " overlay " << c.overlay);
        EXPECT_EQ(screen.updates, c.screenUpdates);
        EXPECT_EQ(screen.pressesSeen, c.screenPresses);
        // Ctrl and the options menu's confirm flag last the whole frame.
        EXPECT_EQ(screen.modifiersSeen, c.screenUpdates);
        EXPECT_EQ(viewer.updates, c.viewerUpdates);
        // However many updates ran, and even beneath the overlay, the screen is drawn once.
        EXPECT_EQ(screen.draws, 1);
        input = InputState();
    }
    // The viewers were locals of the loop, so the global would otherwise keep pointing at a
    // destroyed one.
    pictureViewer = nullptr;
}

TEST_F(ScreenManagerTest, TheOverlayOpensOverTheScreenAndEndsInTheFrameItsViewerIsDone)
{
    ProbeScreen screen(kProbeGreen);
    ProbeViewer viewer;
    pictureViewer = &viewer;
    Show(&screen);
    ShowPictureOverlay(65);
    EXPECT_TRUE(screenManager->overlayActive);
    EXPECT_EQ(viewer.entered, 1);
    EXPECT_EQ(viewer.setAtEnter, 12);
    // The order inside ShowPictureOverlay matters: the set is chosen, then OnEnter runs, and only
    // then does overlayActive turn true.
    EXPECT_FALSE(viewer.overlayAtEnter);

    screenManager->RunFrame();
    EXPECT_TRUE(screenManager->overlayActive);
    EXPECT_EQ(viewer.draws, 1);
    EXPECT_EQ(screen.updates, 0);
    EXPECT_EQ(screen.draws, 1);

    viewer.closeNow = true;
    screenManager->RunFrame();
    EXPECT_FALSE(screenManager->overlayActive);
    EXPECT_EQ(viewer.updates, 2);
    // Still 1: in the frame where the viewer reports done it is updated but no longer drawn. The
    // screen's first update comes one frame later, so the closing frame does not reach it either.
    EXPECT_EQ(viewer.draws, 1);

    screenManager->RunFrame();
    EXPECT_EQ(screen.updates, 1);
    pictureViewer = nullptr;
}

namespace {

// Notes the batch as its draw finds it, and draws its one button in red.
class BatchProbeScreen : public Screen {
public:
    BatchProbeScreen() { AddButton(0, 10, 10, 50, 50, kButtonCustomDraw); }
    void Update() override { }
    void Draw() override
    {
        // Read before DrawButtons, which queues vertices of its own and would hide what the
        // manager left behind.
        countAtDraw = vertexCount;
        textureAtDraw = boundTexture;
        DrawButtons();
        colourAfterButtons = currentColour;
    }
    void DrawCustomButton(int id) override
    {
        // Red is left set on purpose; bringing the colour back to white is up to DrawButtons.
        SetColor(MakeColour(255, 0, 0));
        FillRect(10, 10, 50, 50, kWhite);
    }

    int countAtDraw = -2;
    int textureAtDraw = -2;
    Colour colourAfterButtons = 0;
};

} // namespace

TEST_F(ScreenManagerTest, AFrameDrawsFromAnEmptyBatchAndButtonsLeaveTheColourAtRest)
{
    BatchProbeScreen screen;
    Show(&screen);
    // Left over from before the frame: vertices queued and a page bound.
    FillRect(0, 0, 10, 10, kWhite);
    ASSERT_GT(vertexCount, 0);
    boundTexture = 1;
    screenManager->RunFrame();
    EXPECT_EQ(screen.countAtDraw, 0);
    EXPECT_EQ(screen.textureAtDraw, -1);
    EXPECT_EQ(screen.colourAfterButtons, kWhite);
    EXPECT_EQ(vertexCount, 0); // flushed at the frame's end
}

TEST_F(ScreenManagerTest, LetterboxBarsCoverExactlyTheMargins)
{
    const Rgba grey = {88, 88, 88, 255};
    const Rgba inside = Pixel(kProbeGreen);
    struct Probe {
        int x;
        int y;
        bool bar;
    };
    struct Case {
        int width;
        int height;
        std::vector<Probe> probes;
    };
    // The probes sit on both sides of each edge. At 768 x 768 the scale is 768 / 960 = 0.8, the
    // design space is 640 * 0.8 = 512 rows high, and (768 - 512) / 2 = 128 rows are left above and
    // below. Row 127 is bar and row 128 is not.
    const Case cases[] = {
        // 1136 x 640: 88 units each side at one pixel per unit.
        {1136, 640,
            {{0, 320, true}, {87, 0, true}, {88, 320, false}, {1047, 639, false}, {1048, 320, true},
                {1135, 639, true}}},
        // 768 x 768: 160 units above and below at 0.8 pixels per unit.
        {768, 768,
            {{384, 0, true}, {0, 127, true}, {384, 128, false}, {767, 639, false}, {384, 640, true}, {767, 767, true}}},
        // Exactly 3:2: no bars at all.
        {960, 640, {{0, 0, false}, {959, 0, false}, {0, 639, false}, {959, 639, false}}},
    };
    for (const Case& c : cases) {
        // Comes before the frame so that the margins are worked out for this case's size.
        UseScreen(c.width, c.height);
        ProbeScreen screen(kProbeGreen);
        Show(&screen);
        screenManager->RunFrame();
        for (const Probe& p : c.probes) {
            EXPECT_TRUE(SameRgb(ReadPixel(p.x, p.y), p.bar ? grey : inside))
                << c.width << "x" << c.height << " at " << p.x << "," << p.y;
        }
    }
}

namespace {

// The audio library on its silent device, which renders into memory, with the
// real effect files beside the program.
class ScreenManagerSoundTest : public ScreenManagerTest {
protected:
    void SetUp() override
    {
        ScreenManagerTest::SetUp();
        const char* driver = getenv("SDL_AUDIODRIVER");
        savedDriver = driver ? driver : "";
        // Has to be set before LoadBass, since the driver is picked from the environment when the
        // audio device is opened.
        setenv("SDL_AUDIODRIVER", "quilmora-no-such-driver", 1);
        noSound = false;
        exeDir = PlatformExecutableDir();
        AllocateSampleHandles();
        LoadBass();
        ASSERT_NE(bassModule, nullptr);
        // Made again now that the library is loaded: its creation makes the effects.
        delete screenManager;
        screenManager = new ScreenManager();
        void* symbol = PlatformLibrarySymbol(bassModule, "QmAudioRenderMix");
        ASSERT_NE(symbol, nullptr);
        // Copies the pointer's bytes because C++ does not guarantee a cast from an object pointer
        // to a function pointer.
        memcpy(&renderMix, &symbol, sizeof(symbol));
    }

    void TearDown() override
    {
        UnloadBass();
        FreeSampleHandles();
        noSound = false;
        if (savedDriver.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        ScreenManagerTest::TearDown();
    }

    // The loudest output sample of one play of "but".
    int PlayAndListen()
    {
        // Two channels of 16-bit samples for 8192 frames, which makes 16384 values.
        std::vector<int16_t> mix(2 * 8192);
        renderMix(mix.data(), 8192); // whatever still sounds from before
        PlaySample(kSoundBut, 100, 1.0f, 0);
        renderMix(mix.data(), 8192);
        int loudest = 0;
        for (int16_t s : mix)
            loudest = std::max(loudest, std::abs((int)s));
        return loudest;
    }

    void PressCtrlM()
    {
        input.keyPressed['m'] = 1;
        input.ctrlPressed = 1;
        screenManager->RunFrame();
        // Without this the M press would still be set in the next frame and count again.
        ClearFrameEdges();
    }

    std::string savedDriver;
    QmAudioRenderMixFn renderMix = nullptr;
};

} // namespace

TEST_F(ScreenManagerSoundTest, CreatingTheManagerMakesEveryEffect)
{
    // Zero marks an effect that was not made, so one missing file is reported by its name.
    for (int id = 0; id < kSoundCount; id++)
        EXPECT_NE(sampleHandles[id], 0u) << SoundTable[id].name;
}

TEST_F(ScreenManagerSoundTest, CtrlMSilencesAndASecondCtrlMStaysSilent)
{
    ProbeScreen screen(kProbeGreen);
    Show(&screen);
    // Proves that the effect can be heard at all; without it the silence checked below would mean
    // nothing.
    EXPECT_GT(PlayAndListen(), 0);
    input.keyPressed['m'] = 1; // M alone is no mute
    screenManager->RunFrame();
    ClearFrameEdges();
    EXPECT_GT(PlayAndListen(), 0);

    PressCtrlM();
    EXPECT_EQ(PlayAndListen(), 0);
    PressCtrlM();
    EXPECT_EQ(PlayAndListen(), 0);
}
