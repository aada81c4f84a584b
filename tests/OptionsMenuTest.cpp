// The options menu over a real world map: its panel, the two-click reset, the
// example icons, the sound and small-screen switches and the ways to close it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "OpenLevelState.h"
#include "RenderFixture.h"
#include "SoundSpy.h"
#include "game/CarPool.h"
#include "game/GameTables.h"
#include "game/Level.h"
#include "game/RoadTool.h"
#include "game/screens/OptionsMenu.h"
#include "game/screens/PictureViewer.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "platform/FileSystem.h"
#include "render/Font.h"
#include "sound/Bass.h"
#include "sound/SoundEffects.h"
#include "ui/ScreenManager.h"

namespace {

// An audio library stand-in that only remembers the global sample volumes it was given.
struct FakeAudio {
    static inline std::vector<uint32_t> sampleVolumes;

    static int SetConfig(uint32_t option, uint32_t value)
    {
        if (option == BASS_CONFIG_GVOL_SAMPLE)
            sampleVolumes.push_back(value);
        return 1;
    }
    static int GetInfo(uint32_t, BassSampleInfo* info)
    {
        *info = BassSampleInfo{};
        return 1;
    }
    static uint32_t GetChannel(uint32_t, int) { return 0; }
    static int SetAttributes(uint32_t, int, int, int) { return 1; }
    static int SetFlags(uint32_t, uint32_t) { return 1; }
    static int Play(uint32_t, int) { return 1; }

    FakeAudio()
    {
        savedModule = bassModule;
        savedApi = bassApi;
        savedHandles = sampleHandles;
        sampleVolumes.clear();
        bassApi = BassApi{};
        bassApi.SetConfig = SetConfig;
        bassApi.SampleGetInfo = GetInfo;
        bassApi.SampleGetChannel = GetChannel;
        bassApi.ChannelSetAttributes = SetAttributes;
        bassApi.ChannelSetFlags = SetFlags;
        bassApi.ChannelPlay = Play;
        sampleHandles = handles;
        bassModule = handles;
    }
    ~FakeAudio()
    {
        bassModule = savedModule;
        bassApi = savedApi;
        sampleHandles = savedHandles;
    }

    uint32_t handles[kSampleHandleCount] = {};
    void* savedModule = nullptr;
    BassApi savedApi;
    uint32_t* savedHandles = nullptr;
};

// A 9 x 9 world of empty cells whose saves go to a scratch folder, the menu on it,
// and the screen manager and picture viewer the icons open.
class OptionsMenuTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        savedMap = worldMap;
        savedManager = screenManager;
        savedViewer = pictureViewer;
        savedFont = font;
        font = nullptr;
        // The manager forgets any world map when it is made, and makes no effects
        // without the library.
        bassModule = nullptr;
        manager = std::make_unique<ScreenManager>();
        bassModule = audio.handles;
        screenManager = manager.get();
        pictureViewer = &viewer;
        dataDir = PlatformExecutableDir() + "data/";
        InitGameTables();
        map = new WorldMap(LayoutOnly{});
        map->size = 9;
        map->cellCount = 81;
        map->areas = new AreaDef[81];
        memset((void*)map->areas, 0, sizeof(AreaDef) * 81);
        map->levels = new Level*[81];
        for (int c = 0; c < 81; c++)
            map->levels[c] = new Level(c, &map->areas[c]);
        map->state = Options;
        worldMap = map;
        OpenLevelState::Reset();
        smallScreenMode = 0;
        menu = std::make_unique<OptionsMenu>();
        menu->OnEnter();
    }

    void TearDown() override
    {
        menu.reset();
        for (int c = 0; c < map->cellCount; c++)
            map->levels[c]->ClearCars();
        delete map;
        // Deleting the manager deletes the world map and the font it holds: there are none.
        worldMap = nullptr;
        manager.reset();
        worldMap = savedMap;
        screenManager = savedManager;
        pictureViewer = savedViewer;
        font = savedFont;
        RenderTest::TearDown();
    }

    // One frame of the menu: a click (press and release) at a design point, keys
    // pressed, then the frame's edges cleared as the frame loop does.
    void Frame(float x, float y, bool click, std::initializer_list<int> keys = {})
    {
        input.pointerX[0] = x;
        input.pointerY[0] = y;
        input.pointerPressed[0] = click;
        input.pointerReleased[0] = click;
        for (int key : keys)
            input.keyPressed[key] = 1;
        menu->Update();
        confirmAfterUpdate = input.confirmPressed;
        ClearFrameEdges();
    }
    void ClickButton(int id)
    {
        const Button& b = menu->buttons[id];
        Frame((float)(b.x + b.w / 2), (float)(b.y + b.h / 2), true);
    }

    OpenLevelState openLevel;
    FakeAudio audio;
    SoundSpy sounds;
    std::unique_ptr<ScreenManager> manager;
    PictureViewer viewer;
    std::unique_ptr<OptionsMenu> menu;
    WorldMap* map = nullptr;
    WorldMap* savedMap = nullptr;
    ScreenManager* savedManager = nullptr;
    PictureViewer* savedViewer = nullptr;
    Font* savedFont = nullptr;
    uint8_t confirmAfterUpdate = 0;
};

} // namespace

TEST_F(OptionsMenuTest, ThePanelHoldsItsButtonsAtTheirPlaces)
{
    struct Slot {
        int id;
        int x, y, w, h;
        const char* label;
    };
    const Slot kSlots[] = {
        {0, 627, 576, 214, 52, "reset world"},
        {2, 119, 576, 214, 52, ""},
        {3, 789, 12, 52, 52, ""},
        {4, 373, 576, 214, 52, "okay"},
        {5, 120, 100, 720, 440, ""},
    };
    OptionsMenu fresh;
    ASSERT_EQ(fresh.buttons.size(), 34u);
    EXPECT_EQ(fresh.exampleCount, 24);
    EXPECT_EQ(fresh.muted, 0);
    for (const Slot& s : kSlots) {
        const Button& b = fresh.buttons[s.id];
        EXPECT_EQ(b.id, s.id);
        EXPECT_EQ(b.x, s.x) << s.id;
        EXPECT_EQ(b.y, s.y) << s.id;
        EXPECT_EQ(b.w, s.w) << s.id;
        EXPECT_EQ(b.h, s.h) << s.id;
        EXPECT_EQ(b.label, s.label) << s.id;
        EXPECT_EQ(b.flags, kButtonCustomDraw) << s.id;
        EXPECT_TRUE(b.visible) << s.id;
    }
    for (int id : {1, 6, 7, 8, 9})
        EXPECT_EQ(fresh.buttons[id].id, -1) << id;
    for (int i = 0; i < 24; i++) {
        const Button& b = fresh.buttons[10 + i];
        EXPECT_EQ(b.id, 10 + i);
        EXPECT_EQ(b.x, i < 12 ? 40 : 884) << i;
        EXPECT_EQ(b.y, 88 + 40 * (i % 12)) << i;
        EXPECT_EQ(b.w, 36);
        EXPECT_EQ(b.h, 24);
        EXPECT_EQ(b.flags, kButtonCustomDraw);
        EXPECT_TRUE(b.visible) << "icons are created visible";
    }
}

TEST_F(OptionsMenuTest, TheWorldIsResetOnlyOnASecondClickInTheSameVisit)
{
    ClickButton(kOptionsReset);
    EXPECT_EQ(menu->buttons[kOptionsReset].label, "yes reset!!");
    EXPECT_EQ(menu->resetArmed, 1);
    EXPECT_EQ(map->state, Options);

    // Leaving and coming back disarms it.
    menu->OnEnter();
    EXPECT_EQ(menu->buttons[kOptionsReset].label, "reset world");
    EXPECT_EQ(menu->resetArmed, 0);
    ClickButton(kOptionsReset);
    EXPECT_EQ(sounds.Count(kSoundClear), 0);
    EXPECT_EQ(map->state, Options);

    // Clicks elsewhere in between, on empty ground or on other buttons, leave it armed.
    Frame(60, 600, true);
    ClickButton(kOptionsSmallScreen);
    ClickButton(kOptionsSound);
    EXPECT_EQ(menu->resetArmed, 1);
    EXPECT_EQ(menu->buttons[kOptionsReset].label, "yes reset!!");
    EXPECT_EQ(sounds.Count(kSoundClear), 0);
    EXPECT_EQ(map->state, Options);

    map->levels[41]->goalReached = 1;
    ClickButton(kOptionsReset);
    EXPECT_TRUE(sounds.Played(kSoundClear, 100));
    EXPECT_EQ(map->state, Playing);
    EXPECT_EQ(map->current, kIntroCell);
    EXPECT_EQ(map->levels[41]->goalReached, 0) << "every cell is rebuilt";
    EXPECT_EQ(menu->closing, 0);
}

TEST_F(OptionsMenuTest, OnlyIconsOfWonLevelsAreLitAndClickable)
{
    for (int row : {0, 12, 23})
        map->levels[exampleSets[row].cell]->goalReached = 1;
    menu->OnEnter();
    for (int i = 0; i < 24; i++) {
        bool won = i == 0 || i == 12 || i == 23;
        EXPECT_EQ(menu->buttons[10 + i].visible, won) << i;
    }

    // A dark icon does nothing; a lit one opens its set over the menu.
    ClickButton(10 + 1);
    EXPECT_FALSE(manager->overlayActive);
    ClickButton(10 + 12);
    EXPECT_TRUE(manager->overlayActive);
    EXPECT_EQ(viewer.set, 12);
    EXPECT_EQ(menu->closing, 0);

    // Drawn: a grey frame round a lit icon, none round a dark one; no backdrop under the viewer.
    // As the frame does after the updates, which load textures behind the renderer's back.
    ResetBatchState();
    ClearScreen(MakeColour(0, 0, 0));
    menu->Draw();
    FlushBatch();
    const Button& lit = menu->buttons[10 + 12];
    const Button& dark = menu->buttons[10 + 1];
    EXPECT_EQ(ReadPixel(lit.x - 1, lit.y - 1).r, 160);
    EXPECT_EQ(ReadPixel(dark.x - 1, dark.y - 1).r, 0);
    EXPECT_EQ(ReadPixel(480, 320).r, 0) << "the backdrop is left out while the viewer shows";
}

TEST_F(OptionsMenuTest, TheSoundButtonSwitchesTheSampleVolumeAfterCtrlM)
{
    // Ctrl+M through the frame: silence, with the menu still showing sound on.
    input.keyPressed['m'] = 1;
    input.ctrlPressed = 1;
    manager->RunFrame();
    ClearFrameEdges();
    ASSERT_EQ(FakeAudio::sampleVolumes, (std::vector<uint32_t>{0}));
    EXPECT_EQ(menu->muted, 0);
    ClickButton(kOptionsSound);
    EXPECT_EQ(menu->muted, 1);
    ClickButton(kOptionsSound);
    EXPECT_EQ(menu->muted, 0);
    EXPECT_EQ(FakeAudio::sampleVolumes, (std::vector<uint32_t>{0, 0, 100}));

    // Without the library the switch still flips.
    bassModule = nullptr;
    ClickButton(kOptionsSound);
    EXPECT_EQ(menu->muted, 1);
    EXPECT_EQ(FakeAudio::sampleVolumes.size(), 3u);
    menu->OnEnter();
    EXPECT_EQ(menu->muted, 1) << "kept across visits";
}

TEST_F(OptionsMenuTest, SmallScreenModeFlipsAndOutlivesTheVisit)
{
    ClickButton(kOptionsSmallScreen);
    EXPECT_EQ(smallScreenMode, 1);
    menu->OnEnter();
    EXPECT_EQ(smallScreenMode, 1);
    ClickButton(kOptionsSmallScreen);
    EXPECT_EQ(smallScreenMode, 0);
}

TEST_F(OptionsMenuTest, WaysToCloseTheMenu)
{
    struct Case {
        const char* what;
        float x, y;
        bool click;
        std::initializer_list<int> keys;
        bool closes;
        bool confirm;
    };
    const Case kCases[] = {
        {"okay", 480, 600, true, {}, true, false},
        {"the central panel", 130, 110, true, {}, true, false},
        {"outside every button", 60, 600, true, {}, false, false},
        {"Return", 0, 0, false, {13}, true, true},
        {"Space", 0, 0, false, {32}, true, true},
        {"Escape", 0, 0, false, {27}, true, false},
        {"another key", 0, 0, false, {'a'}, false, false},
        {"Return while a button is clicked", 200, 600, true, {13}, false, true},
    };
    for (const Case& c : kCases) {
        menu->OnEnter();
        smallScreenMode = 0;
        Frame(c.x, c.y, c.click, c.keys);
        EXPECT_EQ(menu->closing, c.closes) << c.what;
        EXPECT_EQ(confirmAfterUpdate, c.confirm) << c.what;
    }
    EXPECT_EQ(smallScreenMode, 1) << "the clicked button acted";
    menu->OnEnter();
    EXPECT_EQ(menu->closing, 0);
}

TEST_F(OptionsMenuTest, ButtonsShowTheirLotColoursAndThePressedOneIsDarkened)
{
    // No sprites and no font are loaded: each button shows its bare fill.
    const int litRow = 5;
    map->levels[exampleSets[litRow].cell]->goalReached = 1;
    menu->OnEnter();
    const int litIcon = kOptionsFirstIcon + litRow;
    struct Look {
        int id;
        Colour fill;
    };
    const Look kLooks[] = {
        {kOptionsOkay, lotColour[2]}, {kOptionsReset, lotColour[1]}, {kOptionsSmallScreen, lotColour[0]},
        {kOptionsSound, lotColour[3]}, {litIcon, MakeColour(160, 160, 160)}, // the frame shows through the bare icon
    };
    for (int pressed : {-1, kOptionsOkay, kOptionsReset, kOptionsSmallScreen, kOptionsSound, litIcon}) {
        menu->pressedButton = pressed;
        ResetBatchState();
        ClearScreen(MakeColour(0, 0, 0));
        menu->Draw();
        FlushBatch();
        for (const Look& look : kLooks) {
            const Button& b = menu->buttons[look.id];
            Rgba seen = ReadPixel(b.x + b.w - 3, b.y + b.h - 3);
            // Black at alpha 64 over the pressed one.
            float keep = look.id == pressed ? 1.0f - 64.0f / 255.0f : 1.0f;
            SCOPED_TRACE(testing::Message() << "button " << look.id << ", pressed " << pressed);
            EXPECT_NEAR(seen.r, (float)(look.fill & 255) * keep, 1.0f);
            EXPECT_NEAR(seen.g, (float)(look.fill >> 8 & 255) * keep, 1.0f);
            EXPECT_NEAR(seen.b, (float)(look.fill >> 16 & 255) * keep, 1.0f);
        }
    }
    menu->pressedButton = -1;
}

TEST_F(OptionsMenuTest, TheBackgroundIsCentredInTheWindowDoubledInATallOneAndLeftOutUnderTheViewer)
{
    const std::string realData = dataDir;
    dataDir = exeDir + "data/";
    WriteSolidImage("blurbm.png", 512, 512, 3, 200);
    LoadTexture("blurbm.png", "blurb", false);
    dataDir = realData;
    struct Case {
        int height; // window pixels, 1136 wide
        bool overlay;
        int scale;
    };
    // The window keeps its drawing surface: only its lowest 800 rows are read.
    const Case kCases[] = {{800, false, 1}, {1124, false, 1}, {1125, false, 2}, {1125, true, 2}};
    for (const Case& c : kCases) {
        UseScreen(1136, c.height);
        manager->overlayActive = c.overlay;
        ResetBatchState();
        ClearScreen(MakeColour(0, 0, 0));
        menu->Draw();
        FlushBatch();
        // The centre, and a point left of the page at scale 1 that the page covers at scale 2.
        const int probeX = 100, probeY = c.height - 60;
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", overlay " << c.overlay);
        EXPECT_EQ(ReadPixel(568, c.height / 2).r, c.overlay ? 0 : 200);
        EXPECT_EQ(ReadPixel(probeX, probeY).r, !c.overlay && c.scale == 2 ? 200 : 0);
    }
    manager->overlayActive = false;
}
