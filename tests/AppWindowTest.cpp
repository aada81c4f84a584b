#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <vector>

#include "TempDir.h"
#include "platform/Clock.h"
#include "shell/App.h"
#include "shell/Input.h"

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
        AppStop();
        PlatformSetClock(nullptr);
        delete home;
    }
    void SetUp() override
    {
        quitRequested = false;
        PlatformSetClock(nullptr);
    }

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
    EXPECT_FALSE(fullscreenToggleRequested);
    ASSERT_TRUE(fullScreen);
    EXPECT_TRUE(SDL_GetWindowFlags(AppWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);

    PushKey(SDLK_RETURN, KMOD_LALT);
    RunOneFrame();
    EXPECT_FALSE(fullScreen);
    EXPECT_EQ(screenWidth, windowedWidth);
    EXPECT_EQ(screenHeight, windowedHeight);
    EXPECT_FALSE(SDL_GetWindowFlags(AppWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(AppWindowTest, ResizeRebuildsWithNewMargins)
{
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
    EXPECT_EQ(marginX, 88);
    EXPECT_EQ(marginY, 0);
    RunOneFrame(); // the rebuilt program keeps running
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

uint32_t FakeClock()
{
    if (framesRun != framesSeen) {
        framesSeen = framesRun;
        frameStarts.push_back(fakeNow);
    }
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
    fakeEnd = fakeNow + 1000;
    framesSeen = framesRun;
    frameStarts.clear();
    PlatformSetClock(FakeClock);
    RunFrameLoop();
    PlatformSetClock(nullptr);
    ASSERT_GE(frameStarts.size(), 50u);
    EXPECT_LE(frameStarts.size(), 1000u / kFrameMs + 1);
    for (size_t i = 1; i < frameStarts.size(); i++)
        EXPECT_GE(frameStarts[i] - frameStarts[i - 1], kFrameMs) << "frame " << i;
}

} // namespace
