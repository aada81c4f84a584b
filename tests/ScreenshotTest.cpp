/*
 * Draws a picture that is red above and blue below, has it saved as a PNG, then loads the file and
 * checks its size, name and orientation. The first fixture calls SaveScreenshot directly on a
 * rendering context; the second sends key events through the application's loop. Both reset the
 * global screenshotNumber and restore it afterwards, since it decides the file names. Files go to
 * a relative folder "capture", which a test must create before anything can be written.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "DebugCapture.h"
#include "RenderFixture.h"
#include "base/Utils.h"
#include "render/Screenshot.h"
#include "ui/Screen.h"

namespace {

const Colour kTopRed = MakeColour(255, 0, 0);
const Colour kBottomBlue = MakeColour(0, 0, 255);

// Red over the upper half of the design space, blue over the lower.
void DrawHalves()
{
    ClearScreen(MakeColour(0, 0, 0));
    FillRect(0, 0, (float)kDesignWidth, (float)kDesignHeight / 2, kTopRed);
    FillRect(0, (float)kDesignHeight / 2, (float)kDesignWidth, (float)kDesignHeight / 2, kBottomBlue);
    // Fills a strip in the left margin only, so the picture is not the same when mirrored. With a
    // marginX of 0 it has no width and draws nothing.
    FillRect(-(float)marginX, 0, (float)marginX, 10, MakeColour(0, 255, 0));
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first
    bool loaded = false;
};

Image LoadPng(const std::string& path)
{
    Image image;
    int channels = 0;
    // The last argument forces four bytes per pixel whatever the file holds; channels receives the
    // file's own count and is not used.
    unsigned char* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    if (!pixels)
        return image;
    image.rgba.assign(pixels, pixels + (size_t)image.width * image.height * 4);
    image.loaded = true;
    stbi_image_free(pixels);
    return image;
}

bool FileExists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// A capture's red at the top and blue at the bottom: the image is upright.
void ExpectUpright(const Image& image)
{
    // Leaves this helper before the empty pixel list is indexed. The calling test carries on after
    // the failure.
    ASSERT_TRUE(image.loaded);
    // Row 5, middle column, four bytes per pixel: at 1136 x 640 that is (5 * 1136 + 568) * 4 =
    // 24992. The middle column stays clear of side margins.
    const uint8_t* top = &image.rgba[((size_t)5 * image.width + image.width / 2) * 4];
    const uint8_t* bottom = &image.rgba[((size_t)(image.height - 5) * image.width + image.width / 2) * 4];
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[2], 255);
}

// Captures on a real context, into the folder "capture" of a scratch working folder.
class ScreenshotTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        char cwd[PATH_MAX] = {};
        // A failed getcwd leaves the string empty, and TearDown then skips the change back.
        savedWorkingDir = getcwd(cwd, sizeof(cwd)) ? cwd : "";
        ASSERT_EQ(chdir(temp->path.c_str()), 0);
        savedNumber = screenshotNumber;
        screenshotNumber = 0;
    }
    void TearDown() override
    {
        screenshotNumber = savedNumber;
        // Steps out of the scratch folder before the base fixture finishes with it.
        if (!savedWorkingDir.empty())
            (void)chdir(savedWorkingDir.c_str());
        RenderTest::TearDown();
    }

    std::string savedWorkingDir;
    int savedNumber = 0;
};

} // namespace

TEST_F(ScreenshotTest, CapturesAreNumberedAndHoldTheFrameUpright)
{
    UseScreen(1136, 640);
    DrawHalves();
    FlushBatch();
    const int w = screenWidth, h = screenHeight;
    std::vector<uint8_t> frame((size_t)w * h * 4);
    // Taken before the captures as the reference picture. Four bytes per pixel keep rows aligned
    // to OpenGL's default packing of 4, so no padding falls between them.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    temp->MakeFolder("capture");

    SaveScreenshot();
    SaveScreenshot();
    EXPECT_EQ(screenshotNumber, 2);
    for (const char* name : {"capture/1136x640-0001.png", "capture/1136x640-0002.png"}) {
        Image image = LoadPng(name);
        ASSERT_TRUE(image.loaded) << name;
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        // Row r of the file is row h - 1 - r of what OpenGL read, bottom-up.
        for (int r = 0; r < h; r++) {
            ASSERT_EQ(memcmp(&image.rgba[(size_t)r * w * 4], &frame[(size_t)(h - 1 - r) * w * 4], (size_t)w * 4), 0)
                << name << " row " << r;
        }
        ExpectUpright(image);
    }
}

TEST_F(ScreenshotTest, WithoutTheFolderNothingIsWrittenAndTheNumberIsUsedUp)
{
    UseScreen(960, 640);
    DrawHalves();
    FlushBatch();
    {
        DebugCapture debug;
        SaveScreenshot();
        EXPECT_NE(debug.text.find("capture/960x640-0001.png skipped"), std::string::npos) << debug.text;
    }
    // The number goes up before the write is tried, so the skipped capture uses up 0001 and the
    // next file is 0002.
    EXPECT_EQ(screenshotNumber, 1);
    EXPECT_FALSE(FileExists("capture"));

    temp->MakeFolder("capture");
    SaveScreenshot();
    EXPECT_FALSE(FileExists("capture/960x640-0001.png"));
    ExpectUpright(LoadPng("capture/960x640-0002.png"));
}

namespace {

// Paints the halves and counts its updates.
class HalvesScreen : public Screen {
public:
    void Update() override { updates++; }
    void Draw() override { DrawHalves(); }
    int updates = 0;
};

class ScreenshotLoopTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        savedNumber = screenshotNumber;
        screenshotNumber = 0;
        home->MakeFolder("capture");
    }
    void TearDown() override
    {
        screenshotNumber = savedNumber;
        AppTest::TearDown();
    }

    // Queues a key press without running a frame, so several keys can arrive in the same one. SDL
    // copies the event, which is why a local is enough.
    static void PushKey(SDL_Keycode key, uint16_t mod)
    {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    }

    int savedNumber = 0;
};

} // namespace

TEST_F(ScreenshotLoopTest, CtrlPCapturesTheDrawnFrameAlsoInAFastFrameAndBeforeAFullScreenSwitch)
{
    Play("window 1440 960\nframe\n");
    HalvesScreen screen;
    Show(&screen);
    fastForward = 1;
    Play("window 1440 960\nkey ctrl+p\nframe\n");
    // Thirty updates ran, yet the count below rises by one: the capture belongs to the drawn frame
    // and not to an update.
    EXPECT_EQ(screen.updates, 30);
    EXPECT_EQ(screenshotNumber, 1);
    ExpectUpright(LoadPng("capture/1440x960-0001.png"));
    fastForward = 0;

    // P without Ctrl takes nothing.
    Play("window 1440 960\nkey p\nframe\nframe\n");
    EXPECT_EQ(screenshotNumber, 1);

    // Taken at the old size, before the switch.
    PushKey('p', KMOD_LCTRL);
    // Queued behind Ctrl+P for the same frame. The file's width of 1440 shows that the capture
    // came before the window changed size.
    PushKey(SDLK_RETURN, KMOD_LALT);
    RunOneFrame();
    EXPECT_TRUE(fullScreen);
    EXPECT_EQ(screenshotNumber, 2);
    Image image = LoadPng("capture/1440x960-0002.png");
    EXPECT_EQ(image.width, 1440);
    ExpectUpright(image);

    // In full screen the name carries the new size, and the count runs on.
    RunOneFrame();
    PushKey('p', KMOD_LCTRL);
    RunOneFrame();
    EXPECT_EQ(screenshotNumber, 3);
    EXPECT_NE(screenWidth, 1440) << "full screen takes the display's size";
    // The name is built at run time because the full screen size depends on the display.
    Image full = LoadPng(StringFormat("capture/%dx%d-0003.png", screenWidth, screenHeight));
    EXPECT_EQ(full.width, screenWidth);
    EXPECT_EQ(full.height, screenHeight);

    // Returns to a window, so that full screen does not carry over into later tests.
    PushKey(SDLK_RETURN, KMOD_LALT);
    RunOneFrame();
    EXPECT_FALSE(fullScreen);
    Play("window 1440 960\nframe\n");
}
