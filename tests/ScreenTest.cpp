#include <gtest/gtest.h>

#include <vector>

#include "SoundSpy.h"
#include "input/Input.h"
#include "ui/Screen.h"

namespace {

class PanelScreen : public Screen {
public:
    void Update() override { UpdateButtons(); }
    void Draw() override { DrawButtons(); }
    void DrawCustomButton(int id) override { drawn.push_back(id); }

    std::vector<int> drawn;
};

// Button panels read the input state; each test starts and ends with none.
class ScreenTest : public testing::Test {
protected:
    void SetUp() override { input = InputState(); }
    void TearDown() override { input = InputState(); }

    // One frame of the panel with the pointer of slot at (x, y) in design units.
    static void Frame(Screen& screen, float x, float y, bool press, bool release, int slot = 0)
    {
        input.pointerX[slot] = x;
        input.pointerY[slot] = y;
        input.pointerPressed[slot] = press;
        input.pointerReleased[slot] = release;
        screen.UpdateButtons();
        ClearFrameEdges();
    }
};

} // namespace

TEST_F(ScreenTest, EmptySlotsAreNeverHitAndTheHigherIdWinsAnOverlap)
{
    PanelScreen screen;
    screen.AddButton(0, 0, 0, 100, 50, kButtonCustomDraw).label = "zero";
    screen.AddButton(4, 200, 0, 100, 50, kButtonCustomDraw);
    screen.AddButton(10, 250, 0, 100, 50, kButtonCustomDraw);
    ASSERT_EQ(screen.buttons.size(), 11u);
    for (int id : {1, 2, 3, 5, 6, 7, 8, 9}) {
        EXPECT_EQ(screen.buttons[id].id, -1) << id;
        EXPECT_TRUE(screen.buttons[id].label.empty()) << id;
    }
    // A negative id is refused without touching the panel.
    EXPECT_DEBUG_DEATH(screen.AddButton(-1, 0, 0, 960, 640, kButtonCustomDraw), "button ids");
    ASSERT_EQ(screen.buttons.size(), 11u);
    EXPECT_EQ(screen.buttons[0].w, 100);
    // Re-adding a button moves it and keeps its label.
    Button& again = screen.AddButton(0, 0, 100, 100, 50, kButtonCustomDraw);
    EXPECT_EQ(again.label, "zero");
    EXPECT_EQ(again.y, 100);

    struct Case {
        float x;
        float y;
        int pressed;
    };
    const Case cases[] = {
        {0, 100, 0},
        {99.9f, 149.9f, 0},
        {100, 100, -1},
        {0, 150, -1},
        {50, 10, -1},
        {220, 10, 4},
        {249, 49, 4},
        {250, 0, 10},
        {299, 49, 10},
        {349, 49, 10},
        {350, 10, -1},
        {-1, 100, -1},
    };
    for (const Case& c : cases) {
        Frame(screen, c.x, c.y, true, false);
        EXPECT_EQ(screen.pressedButton, c.pressed) << c.x << "," << c.y;
        Frame(screen, c.x, c.y, false, true);
    }

    screen.buttons[10].visible = false;
    Frame(screen, 260, 10, true, false);
    EXPECT_EQ(screen.pressedButton, 4) << "a hidden button is not hit";

    screen.Draw();
    EXPECT_EQ(screen.drawn, (std::vector<int>{0, 4}));
}

TEST_F(ScreenTest, AClickIsAReleaseOverTheButtonThePressBeganOn)
{
    // Two buttons side by side; positions: 0 over A, 1 over B, 2 over nothing.
    const float xs[] = {10, 110, 300};
    const int none = -1;
    struct Case {
        const char* what;
        std::vector<int> path; // pointer place per frame: press in the first, release in the last
        int clicked;
        std::vector<SoundId> sounds;
    };
    const Case cases[] = {
        {"press and release on A", {0, 0}, 0, {kSoundButdown, kSoundBut}},
        {"press and release in one frame", {0}, 0, {kSoundButdown, kSoundBut}},
        {"out and back before the release", {0, 2, 1, 0}, 0, {kSoundButdown, kSoundBut}},
        {"released over the other button", {0, 1}, none, {kSoundButdown}},
        {"released over nothing", {1, 2}, none, {kSoundButdown}},
        {"pressed on nothing, released on A", {2, 0}, none, {}},
    };
    for (const Case& c : cases) {
        SoundSpy spy;
        PanelScreen screen;
        screen.AddButton(0, 0, 0, 100, 50, kButtonCustomDraw);
        screen.AddButton(1, 100, 0, 100, 50, kButtonCustomDraw);
        int clicked = none;
        for (size_t i = 0; i < c.path.size(); i++) {
            Frame(screen, xs[c.path[i]], 20, i == 0, i + 1 == c.path.size());
            if (screen.clickedButton != none)
                clicked = screen.clickedButton;
        }
        EXPECT_EQ(clicked, c.clicked) << c.what;
        EXPECT_EQ(screen.pressedButton, none) << c.what;
        ASSERT_EQ(spy.played.size(), c.sounds.size()) << c.what;
        for (size_t i = 0; i < c.sounds.size(); i++) {
            const PlayedSound& played = spy.played[i];
            EXPECT_EQ(played.id, c.sounds[i]) << c.what;
            EXPECT_EQ(played.volume, c.sounds[i] == kSoundButdown ? 35 : 100) << c.what;
            EXPECT_EQ(played.pitch, 1.0f) << c.what;
            EXPECT_EQ(played.pan, 0) << c.what;
        }
        // The click lasts its frame only.
        Frame(screen, xs[0], 20, false, false);
        EXPECT_EQ(screen.clickedButton, none) << c.what;
    }
}

TEST_F(ScreenTest, ThePanelFollowsTheSlotOfTheLatestPress)
{
    PanelScreen screen;
    screen.AddButton(0, 0, 0, 100, 50, kButtonCustomDraw);
    screen.AddButton(1, 400, 300, 100, 50, kButtonCustomDraw);
    input.pointerX[0] = 10;
    input.pointerY[0] = 10;
    // The right button's slot sits over button 1 and is pressed there.
    Frame(screen, 450, 320, true, false, 1);
    EXPECT_EQ(screen.pointerIndex, 1);
    EXPECT_EQ(screen.pressedButton, 1);
    // A release of slot 0 is not the one the panel follows.
    input.pointerX[1] = 450;
    input.pointerY[1] = 320;
    Frame(screen, 10, 10, false, true, 0);
    EXPECT_EQ(screen.pressedButton, 1);
    Frame(screen, 450, 320, false, true, 1);
    EXPECT_EQ(screen.clickedButton, 1);
}
