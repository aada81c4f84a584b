/*
 * Runs the real program in a real window and checks start-up, full screen, resizing, input and
 * frame timing. The suite starts the game once and its tests share that window, so a test that
 * changes the size or the input state puts it back. Most tests queue SDL events, let RunOneFrame
 * handle them and then read the game's globals. The timing test instead runs the whole frame loop
 * on a fake clock that also ends it.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_opengl.h>
#include <cstdlib>
#include <vector>

#include "TempDir.h"
#include "game/screens/PictureViewer.h"
#include "game/screens/WorldEditor.h"
#include "game/screens/WorldMap.h"
#include "input/Input.h"
#include "platform/Clock.h"
#include "render/Font.h"
#include "render/Texture.h"
#include "shell/App.h"
#include "sound/Bass.h"
#include "sound/SoundEffects.h"
#include "ui/ScreenManager.h"

namespace {

// The real window and OpenGL context, once for the whole suite.
class AppWindowTest : public testing::Test {
protected:
    static TempDir* home;

    static void SetUpTestSuite()
    {
        home = new TempDir();
        // Keep the player's own saves out of reach of the tests.
        setenv("XDG_DATA_HOME", home->path.c_str(), 1);
        quitRequested = false;
        AppStart();
    }
    static void TearDownTestSuite()
    {
        // The game stops first, while the folder its data path points to is still there.
        AppStop();
        PlatformSetClock(nullptr);
        delete home;
    }
    void SetUp() override
    {
        // Tests such as AltF4Quits leave the flag set, and the next one must not start with it.
        quitRequested = false;
        PlatformSetClock(nullptr);
    }

    // Only queues the key press; it takes effect in the next frame. No release follows, so the
    // game goes on seeing the key as held.
    static void PushKey(SDL_Keycode key, uint16_t mod)
    {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }
};

TempDir* AppWindowTest::home = nullptr;

TEST_F(AppWindowTest, OpensTheWindowFromTheConfigurationDefaults)
{
    SDL_Window* window = AppWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Quilmora");
    SDL_DisplayMode desktop = {};
    SDL_GetDesktopDisplayMode(0, &desktop);
    // The window takes three quarters of the desktop's width and a 3:2 shape: a desktop 1920 wide
    // gives 1440 by 960.
    EXPECT_EQ(screenWidth, desktop.w * 3 / 4);
    EXPECT_EQ(screenHeight, screenWidth * 2 / 3);
    EXPECT_FALSE(fullScreen);
    EXPECT_EQ(virtualWidth, 960);
    EXPECT_EQ(virtualHeight, 640);
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL, (uint32_t)SDL_WINDOW_OPENGL);
}

TEST_F(AppWindowTest, AltReturnTogglesFullScreenAndBack)
{
    const int windowedWidth = screenWidth, windowedHeight = screenHeight;
    PushKey(SDLK_RETURN, KMOD_LALT);
    RunOneFrame();
    // The frame that sees the keys must also carry out the request and clear it.
    EXPECT_FALSE(fullscreenToggleRequested);
    ASSERT_TRUE(fullScreen);
    EXPECT_TRUE(SDL_GetWindowFlags(AppWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);

    PushKey(SDLK_RETURN, KMOD_LALT);
    RunOneFrame();
    EXPECT_FALSE(fullScreen);
    EXPECT_EQ(screenWidth, windowedWidth);
    EXPECT_EQ(screenHeight, windowedHeight);
    // SDL_WINDOW_FULLSCREEN_DESKTOP has more than one bit, so this demands that all of them are
    // clear, while the check above passes with any of them set.
    EXPECT_FALSE(SDL_GetWindowFlags(AppWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(AppWindowTest, ResizeRebuildsWithNewMargins)
{
    const int savedWidth = screenWidth, savedHeight = screenHeight;
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(AppWindow());
    event.window.event = SDL_WINDOWEVENT_RESIZED;
    event.window.data1 = 1920;
    event.window.data2 = 1080;
    SDL_PushEvent(&event);
    RunOneFrame();
    EXPECT_EQ(screenWidth, 1920);
    EXPECT_EQ(screenHeight, 1080);
    // The height decides the scale: 1080 / 640 is 1.6875, so 960 units take 1620 pixels. The 300
    // left over are 150 a side, or 88.9 design units, expected here as 88.
    EXPECT_EQ(marginX, 88);
    EXPECT_EQ(marginY, 0);
    RunOneFrame(); // the rebuilt program keeps running
    // Later tests expect the window the suite opened.
    RebuildAfterResize(savedWidth, savedHeight);
}

TEST_F(AppWindowTest, AResizeToNothingKeepsTheWindowAsItWas)
{
    const int width = screenWidth, height = screenHeight;
    ScreenManager* manager = screenManager;
    // A size of zero has no usable scale. The unchanged manager pointer shows that the call
    // returned without rebuilding.
    RebuildAfterResize(0, 0);
    EXPECT_EQ(screenWidth, width);
    EXPECT_EQ(screenHeight, height);
    EXPECT_EQ(screenManager, manager) << "nothing was rebuilt";
    RunOneFrame();
}

// The shared pages, loaded in order with nearest filtering, the font on its page
// and every effect made: what start-up and every rebuild leave behind.
void ExpectResourcesLoaded(const char* when)
{
    const char* pages[] = {"sprites", "n64_0", "blurb"};
    int previous = -1;
    for (const char* name : pages) {
        const Texture& page = TextureAt(GetTexture(name));
        // Handles must rise from page to page, which shows the loading order; starting at -1 lets
        // the first be 0.
        EXPECT_GT(GetTexture(name), previous) << name << " " << when;
        previous = GetTexture(name);
        ASSERT_NE(page.glName, -1) << name << " " << when;
        // glGetTexParameteriv reports on the bound texture, so the page is bound before its
        // filters are read.
        glBindTexture(GL_TEXTURE_2D, (GLuint)page.glName);
        GLint minFilter = 0, magFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        EXPECT_EQ(minFilter, GL_NEAREST) << name << " " << when;
        EXPECT_EQ(magFilter, GL_NEAREST) << name << " " << when;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_NE(font, nullptr) << when;
    EXPECT_EQ(font->texture, GetTexture("n64_0")) << when;
    EXPECT_NE(font->glyphs['Q'], nullptr) << when;
    ASSERT_NE(screenManager, nullptr) << when;
    EXPECT_NE(worldMap, nullptr) << when;
    EXPECT_EQ(screenManager->current, worldMap) << when;
    EXPECT_EQ(screenManager->next, worldMap) << when;
    EXPECT_FALSE(screenManager->overlayActive) << when;
    EXPECT_NE(worldEditor, nullptr) << when;
    EXPECT_NE(pictureViewer, nullptr) << when;
    ASSERT_NE(sampleHandles, nullptr) << when;
    // Without a usable device a rebuild leaves the library unloaded and the game silent.
    if (!bassModule) {
        EXPECT_TRUE(noSound) << when;
        return;
    }
    for (int id = 0; id < kSoundCount; id++)
        EXPECT_NE(sampleHandles[id], 0u) << SoundTable[id].name << " " << when;
}

TEST_F(AppWindowTest, StartUpAndRebuildLoadTheSharedResources)
{
    ExpectResourcesLoaded("after start-up");
    // Passing the current size leaves the rebuild itself as the one thing under test.
    RebuildAfterResize(screenWidth, screenHeight);
    ExpectResourcesLoaded("after a rebuild");
    RunOneFrame();
}

TEST_F(AppWindowTest, AFrameClearsItsEdgesAndARebuildReleasesThePointers)
{
    RunOneFrame(); // whatever the window reported on its own is handled first
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    // The middle of the window is 480, 320 in the 960 by 640 design units at any window size. The
    // tolerance covers the rounding of an odd size.
    motion.motion.x = screenWidth / 2;
    motion.motion.y = screenHeight / 2;
    SDL_PushEvent(&motion);
    SDL_Event press = {};
    press.type = SDL_MOUSEBUTTONDOWN;
    // The press carries position 0, 0, so the pointer checks below also show that a press doesn't
    // move the pointer.
    press.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&press);
    PushKey('a', KMOD_LCTRL);
    RunOneFrame();

    // Edges last one frame; what is held stays, and the pointer is in design units.
    EXPECT_EQ(input.keyDown['a'], 1);
    EXPECT_EQ(input.keyPressed['a'], 0);
    EXPECT_EQ(input.ctrlPressed, 0);
    EXPECT_EQ(input.pointerDown[0], 1);
    EXPECT_EQ(input.pointerPressed[0], 0);
    EXPECT_NEAR(input.pointerX[0], 480.0f, 0.5f);
    EXPECT_NEAR(input.pointerY[0], 320.0f, 0.5f);

    // A rebuild lets go of the pointers but not of the keys.
    RebuildAfterResize(screenWidth, screenHeight);
    EXPECT_EQ(input.pointerDown[0], 0);
    EXPECT_EQ(input.pointerX[0], 0.0f);
    EXPECT_EQ(input.keyDown['a'], 1);
    // No release was queued for the key, so it would stay held in later tests.
    input = InputState();
}

TEST_F(AppWindowTest, AltF4Quits)
{
    PushKey(SDLK_F4, KMOD_LALT);
    RunOneFrame();
    EXPECT_TRUE(quitRequested);
}

// A clock that moves one millisecond on every read and notes when each frame begins.
uint32_t fakeNow = 0;
uint32_t fakeEnd = 0;
uint32_t framesSeen = 0;
std::vector<uint32_t> frameStarts;

// Reads are the only thing that moves this time, so the loop must keep asking for it to make
// progress. The first read after framesRun changes is logged as the start of the next frame.
uint32_t FakeClock()
{
    if (framesRun != framesSeen) {
        framesSeen = framesRun;
        frameStarts.push_back(fakeNow);
    }
    // Equality works across the wrap, where an ordering test would not, and no value is skipped
    // since time moves by 1. The quit event is what makes RunFrameLoop return.
    if (fakeNow == fakeEnd) {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return fakeNow++;
}

TEST_F(AppWindowTest, FramesBeginNoCloserThan17MsAcrossTheClockWrap)
{
    fakeNow = 0xffffff00u; // wraps after 256 ms
    // The sum wraps as well: 256 ms lie before the wrap and 744 after it, so the end is 744.
    fakeEnd = fakeNow + 1000;
    // Without this the first read could log a frame begun before the test.
    framesSeen = framesRun;
    frameStarts.clear();
    PlatformSetClock(FakeClock);
    RunFrameLoop();
    PlatformSetClock(nullptr);
    ASSERT_GE(frameStarts.size(), 50u);
    // At 17 ms a frame, 1000 ms hold 58 whole frames, and one more start may fall at the edge.
    EXPECT_LE(frameStarts.size(), 1000u / kFrameMs + 1);
    // Unsigned subtraction gives the true gap across the wrap: from 0xfffffffa to 11 is 17.
    for (size_t i = 1; i < frameStarts.size(); i++)
        EXPECT_GE(frameStarts[i] - frameStarts[i - 1], kFrameMs) << "frame " << i;
}

} // namespace
