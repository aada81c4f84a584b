/*
 * Checks input scripts in two stages: parsing, which turns text into a starting window size and a
 * list of commands, and playing, which drives the frame loop with those commands. Between the two,
 * the mapping test checks that a design position sent to a window pixel comes back as the same
 * unit, since scripts speak in design units while input arrives in pixels. The playing tests put a
 * small screen in place with Show, run a script with Play, then compare what the screen saw and
 * how far framesRun moved. A size change rebuilds the screens, so the starting size is settled
 * before Show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "TempDir.h"
#include "input/Input.h"
#include "shell/App.h"
#include "shell/InputScript.h"

namespace {

TEST(InputScript, ParsesEveryCommand)
{
    const std::string text = "# a comment line\n"
                             "window 1920 1080   # before any frame: the starting size\n"
                             "press 100 200.5\n"
                             "move -20 640\n"
                             "release 3 4\n"
                             "rpress\n"
                             "rrelease\n"
                             "\n"
                             "key ctrl+e\n"
                             "key escape\n"
                             "frame\n"
                             "wait 3\n"
                             "drag 1 2 3 4 5\n"
                             "window 960 640\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, script, error)) << error;
    // The window line ahead of the first frame becomes the starting size and adds no command. The
    // later 960 by 640 line must leave these two values alone.
    EXPECT_EQ(script.windowWidth, 1920);
    EXPECT_EQ(script.windowHeight, 1080);
    struct Expected {
        InputCommandType type;
        float x0, y0, x1, y1;
        int count;
        SDL_Keycode key;
        bool ctrl;
        int line;
    };
    // A window command carries its width in count, hence the 960 in the last row. Its height has a
    // field of its own, checked after the loop.
    const Expected expected[] = {
        {kScriptPress, 100, 200.5f, 0, 0, 0, 0, false, 3},
        {kScriptMove, -20, 640, 0, 0, 0, 0, false, 4},
        {kScriptRelease, 3, 4, 0, 0, 0, 0, false, 5},
        {kScriptRightPress, 0, 0, 0, 0, 0, 0, false, 6},
        {kScriptRightRelease, 0, 0, 0, 0, 0, 0, false, 7},
        {kScriptKey, 0, 0, 0, 0, 0, 'e', true, 9},
        {kScriptKey, 0, 0, 0, 0, 0, SDLK_ESCAPE, false, 10},
        {kScriptFrame, 0, 0, 0, 0, 0, 0, false, 11},
        {kScriptWait, 0, 0, 0, 0, 3, 0, false, 12},
        {kScriptDrag, 1, 2, 3, 4, 5, 0, false, 13},
        // After the first frame a window line resizes where it stands.
        {kScriptWindow, 0, 0, 0, 0, 960, 0, false, 14},
    };
    ASSERT_EQ(script.commands.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); i++) {
        const InputCommand& c = script.commands[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(testing::Message() << "line " << e.line);
        EXPECT_EQ(c.type, e.type);
        EXPECT_EQ(c.x0, e.x0);
        EXPECT_EQ(c.y0, e.y0);
        EXPECT_EQ(c.x1, e.x1);
        EXPECT_EQ(c.y1, e.y1);
        EXPECT_EQ(c.count, e.count);
        EXPECT_EQ(c.key, e.key);
        EXPECT_EQ(c.ctrl, e.ctrl);
        EXPECT_EQ(c.line, e.line);
    }
    EXPECT_EQ(script.commands.back().height, 640);

    // The same script object is parsed into again: the 1920 by 1080 of the first text must give
    // way to the default size, not linger.
    ASSERT_TRUE(ParseInputScript("frame\n", script, error));
    EXPECT_EQ(script.windowWidth, 1440);
    EXPECT_EQ(script.windowHeight, 960);
}

TEST(InputScript, RejectsBadLinesNamingThem)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"frame\njump 1 2\n", "line 2: unknown command \"jump\""},
        {"press 1\n", "line 1: expected \"press X Y\""},
        {"frame\nframe 2\n", "line 2: expected \"frame\""},
        {"move 1 y\n", "line 1:"},
        {"move 1 nan\n", "line 1:"},
        {"move 1e9 0\n", "line 1:"},
        {"\n\nkey f1\n", "line 3: unknown key \"f1\""},
        {"key A\n", "line 1: unknown key"},
        {"key ctrl+\n", "line 1: unknown key"},
        {"wait -1\n", "line 1:"},
        {"wait 2x\n", "line 1:"},
        {"drag 0 0 1 1 0\n", "line 1:"},
        {"window 100 100\n", "line 1:"},
        {"window 1440 99999999999\n", "line 1:"},
        {"Press 1 2\n", "line 1: unknown command"},
    };
    for (const Case& c : cases) {
        InputScript script;
        // Three leftover commands go in first, so the check for an empty list below shows that a
        // failed parse clears what the caller had.
        script.commands.resize(3);
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, script, error)) << c.text;
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a prefix test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
        EXPECT_TRUE(script.commands.empty()) << c.text;
    }
}

TEST(InputScript, LoadsAFileAndNamesItInErrors)
{
    TempDir dir;
    dir.Write("good.txt", "press 1 2\nframe\n");
    dir.Write("bad.txt", "frame\nfly\n");
    InputScript script;
    std::string error;
    ASSERT_TRUE(LoadInputScript((dir.path + "good.txt").c_str(), script, error)) << error;
    EXPECT_EQ(script.commands.size(), 2u);
    EXPECT_FALSE(LoadInputScript((dir.path + "bad.txt").c_str(), script, error));
    // The file's name comes before the line number. The search is for a substring because the
    // temporary directory's path precedes both.
    EXPECT_NE(error.find("bad.txt: line 2:"), std::string::npos) << error;
    EXPECT_FALSE(LoadInputScript((dir.path + "missing.txt").c_str(), script, error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
}

// Keeps the window size across tests that overwrite the global one. The margins follow from the
// size, so they are recomputed instead of saved.
class InputScriptMapping : public testing::Test {
protected:
    void SetUp() override
    {
        savedWidth = screenWidth;
        savedHeight = screenHeight;
    }
    void TearDown() override
    {
        screenWidth = savedWidth;
        screenHeight = savedHeight;
        // Must come after the size is put back, or the margins would still belong to the test's
        // last window.
        ComputeMargins();
        input = InputState();
    }
    int savedWidth = 0;
    int savedHeight = 0;
};

// The window pixel of a design position maps back onto it, or just past it: a
// whole design unit survives the frame's truncation.
TEST_F(InputScriptMapping, DesignPositionsSurviveTheFramesMapping)
{
    // Between them the sizes give no margins, side margins, top and bottom margins, and a window
    // smaller than the design space.
    const int sizes[][2] = {{1440, 960}, {1920, 1080}, {1024, 768}, {480, 320}, {1280, 1024}};
    for (const auto& size : sizes) {
        screenWidth = size[0];
        screenHeight = size[1];
        ComputeMargins();
        for (int axis = 0; axis < 2; axis++) {
            const int margin = axis == 0 ? marginX : marginY;
            const int extent = axis == 0 ? kDesignWidth : kDesignHeight;
            const int pixels = axis == 0 ? screenWidth : screenHeight;
            // Starts in the margin, where design positions are negative, and runs to the last
            // whole unit of the opposite margin.
            for (int unit = -margin; unit < extent + margin; unit++) {
                int pixel = axis == 0 ? DesignToWindowX((float)unit) : DesignToWindowY((float)unit);
                // The pixel next to it, on the side of zero, maps past the unit.
                int neighbour = unit >= 0 ? pixel - 1 : pixel + 1;
                // Slots 0 and 1 carry the pixel and its neighbour, so one mapping call answers for
                // both.
                float* windowPos = axis == 0 ? input.pointerWindowX : input.pointerWindowY;
                windowPos[0] = (float)pixel;
                windowPos[1] = (float)neighbour;
                MapPointersToDesign();
                const float* design = axis == 0 ? input.pointerX : input.pointerY;
                SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " axis " << axis << " unit " << unit);
                // At 1920 by 1080, unit 100 goes to pixel 318, which maps to 100.15, while pixel
                // 317 maps to 99.56 and would truncate to 99. Below zero truncation goes the other
                // way, so the comparisons turn round: unit -50 goes to pixel 64, which maps to
                // -50.13, while pixel 65 gives -49.54.
                if (unit >= 0) {
                    ASSERT_GE(design[0], (float)unit);
                    ASSERT_LT(design[1], (float)unit);
                } else {
                    ASSERT_LE(design[0], (float)unit);
                    ASSERT_GT(design[1], (float)unit);
                }
                // The exact unit comes back when a unit covers at least one pixel. At 480 by 320
                // it covers half of one: unit 1 goes to pixel 1, which maps to 2, so the check is
                // skipped there.
                if (pixels >= extent + 2 * margin) {
                    ASSERT_EQ((int)design[0], unit);
                }
            }
        }
    }
}

// What one update of the screen in play saw.
struct Seen {
    int x = 0; // slot 0, design units truncated
    int y = 0;
    int down = 0;
    int pressed = 0;
    int released = 0;
    int rightDown = 0;
    int rightPressed = 0;
    int rightReleased = 0;
    int key = 0; // keyPressed of the watched key
    int keyHeld = 0; // keyDown of the watched key
    int ctrl = 0;
};

// Compares the whole record; a field added to Seen has to be added here and to the printing below,
// or a difference in it would pass unnoticed or unexplained.
bool operator==(const Seen& a, const Seen& b)
{
    return a.x == b.x && a.y == b.y && a.down == b.down && a.pressed == b.pressed && a.released == b.released &&
        a.rightDown == b.rightDown && a.rightPressed == b.rightPressed && a.rightReleased == b.rightReleased &&
        a.key == b.key && a.keyHeld == b.keyHeld && a.ctrl == b.ctrl;
}

// Lets a failed comparison print the two records by name. It sits in the namespace of Seen so that
// argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "(" << s.x << "," << s.y << ") down " << s.down << " pressed " << s.pressed << " released "
               << s.released << " right " << s.rightDown << s.rightPressed << s.rightReleased << " key " << s.key
               << " held " << s.keyHeld << " ctrl " << s.ctrl;
}

// Copies the input once per update. It has to happen during the update, because the pressed and
// released marks last a single frame and are gone by the time Play returns.
class InputProbe : public Screen {
public:
    void Update() override
    {
        Seen s;
        s.x = (int)input.pointerX[0];
        s.y = (int)input.pointerY[0];
        s.down = input.pointerDown[0];
        s.pressed = input.pointerPressed[0];
        s.released = input.pointerReleased[0];
        s.rightDown = input.pointerDown[1];
        s.rightPressed = input.pointerPressed[1];
        s.rightReleased = input.pointerReleased[1];
        s.key = input.keyPressed['e'];
        s.keyHeld = input.keyDown['e'];
        s.ctrl = input.ctrlPressed;
        seen.push_back(s);
    }
    void Draw() override { }

    std::vector<Seen> seen;
};

class InputScriptPlayTest : public AppTest { };

} // namespace

TEST_F(InputScriptPlayTest, PlaysThroughTheFrameLoopInDesignUnits)
{
    // A wide window: 88 units of margin left and right, 1.69 pixels per unit.
    Play("window 1920 1080\nframe\n");
    ASSERT_EQ(screenWidth, 1920);
    ASSERT_EQ(marginX, 88);
    InputProbe probe;
    // The window already has the script's size by now. Had the second Play been the one to change
    // it, the rebuild would have replaced the probe.
    Show(&probe);
    const uint32_t framesBefore = framesRun;
    Play("window 1920 1080\n"
         "press 100 200\n"
         "frame\n"
         "move 300 400\n"
         "frame\n"
         "release 300 400\n"
         "key ctrl+e\n"
         "frame\n"
         "frame\n"
         "rpress\n"
         "frame\n"
         "rrelease\n"
         "frame\n"
         "drag -50 20 -20 80 3\n"
         "wait 2\n");
    EXPECT_EQ(screenManager->current, &probe) << "the same size rebuilds nothing";
    // One row per frame. The key is down for the whole of frame 3 and up in frame 4, since a press
    // and release within one frame would cancel out. The drag takes five frames: the press at its
    // start, three moves of (10, 20) each, and the release at its end. The wait adds the last two.
    const Seen expected[] = {
        {100, 200, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {300, 400, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {300, 400, 0, 0, 1, 0, 0, 0, 1, 1, 1},
        {300, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {300, 400, 0, 0, 0, 1, 1, 0, 0, 0, 0},
        {300, 400, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        {-50, 20, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {-40, 40, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {-30, 60, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {-20, 80, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {-20, 80, 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {-20, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {-20, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(framesRun - framesBefore, std::size(expected));
    ASSERT_EQ(probe.seen.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); i++)
        EXPECT_EQ(probe.seen[i], expected[i]) << "frame " << i + 1;
    // The right button acts at the window centre.
    EXPECT_NEAR(input.pointerX[1], 480.0f, 1.0f);
    EXPECT_NEAR(input.pointerY[1], 320.0f, 1.0f);
}

TEST_F(InputScriptPlayTest, AWindowLineResizesAndRebuilds)
{
    Play("window 1024 768\n");
    EXPECT_EQ(screenWidth, 1024);
    EXPECT_EQ(screenHeight, 768);
    // 1024 pixels over 960 units is 1.067 pixels a unit, so 768 pixels hold 720 units: 80 more
    // than the design height, 40 on each side.
    EXPECT_EQ(marginY, 40);
    int w = 0, h = 0;
    SDL_GetWindowSize(AppWindow(), &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    ASSERT_NE(screenManager, nullptr);
    // The rebuild ends on the map, whichever screen was showing before.
    EXPECT_EQ(screenManager->current, worldMap);
    // The default size, when a script names none.
    Play("frame\nwindow 1280 800\nframe\n");
    EXPECT_EQ(screenWidth, 1280);
    // Even an empty script sets its starting size, so the 1280 by 800 left by the script before
    // does not carry over.
    Play("");
    EXPECT_EQ(screenWidth, 1440);
    EXPECT_EQ(screenHeight, 960);
}

namespace {

// Asks the game to quit in its third update, as Escape on the map does.
class QuittingScreen : public Screen {
public:
    void Update() override
    {
        if (++updates == 3)
            quitRequested = true;
    }
    void Draw() override { }
    int updates = 0;
};

} // namespace

TEST_F(InputScriptPlayTest, NoFrameRunsOnceTheGameQuits)
{
    // Brings the window to the default size first, so the script below, which names no size,
    // rebuilds nothing and leaves the quitting screen in place.
    Play("");
    QuittingScreen screen;
    Show(&screen);
    const uint32_t framesBefore = framesRun;
    // Ten frames if played out: two of waiting, seven of dragging and one more. The quit comes in
    // the third, the drag's press, so playback has to stop inside a command and not just between
    // commands.
    Play("wait 2\ndrag 0 0 100 100 5\nframe\n");
    EXPECT_EQ(screen.updates, 3);
    EXPECT_EQ(framesRun - framesBefore, 3u);
}
