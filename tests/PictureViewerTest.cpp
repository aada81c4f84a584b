// The picture viewer on a real context with small stand-in pictures: choosing a set,
// paging by thirds of the screen, the fades, and one page in texture memory at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "base/Utils.h"
#include "game/GameTables.h"
#include "game/screens/PictureViewer.h"
#include "input/Input.h"
#include "render/Batch.h"
#include "render/Texture.h"

namespace {

const int kOnePictureCell = 41; // row 0, one picture
const int kFivePictureCell = 65; // row 12, five pages
const int kPictureHeight = 60; // pixels of every stand-in picture
// The product rounds to exactly 320.0f, the last x that still counts as the left third.
const float kThird = 960.0f * 0.33333334f;

// Page k of row 12 is 40 + 10 k pixels wide, so the loaded page shows in its width.
int PageWidth(int page)
{
    return 40 + 10 * page;
}

// Every test starts with its pictures written and the global input cleared; clearing it again
// afterwards keeps a leftover press or release out of the next test.
class PictureViewerTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        input = InputState{};
        WriteSolidImage(exampleSets[0].pictures[0], 80, kPictureHeight, 3);
        for (int page = 0; page < exampleSets[12].pictureCount; page++)
            WriteSolidImage(exampleSets[12].pictures[page], PageWidth(page), kPictureHeight, 3);
    }
    void TearDown() override
    {
        input = InputState{};
        RenderTest::TearDown();
    }

    void Open(int key)
    {
        // SelectSet settles the set and backdrop, and once OnEnter has run the first page is
        // loaded. Tests open the same viewer repeatedly, even in mid-close, so a visit has to
        // start again at page 0 with closing off.
        viewer.SelectSet(key);
        viewer.OnEnter();
    }
    // One update with a release of a pointer slot at x (slot -1: no release).
    void Update(float x = 0.0f, int slot = -1)
    {
        if (slot >= 0) {
            input.pointerX[slot] = x;
            input.pointerY[slot] = 320.0f;
            input.pointerReleased[slot] = 1;
        }
        viewer.Update();
        // The release must last for one update only; left set, it would turn another page on the
        // next one.
        ClearFrameEdges();
    }
    void Release(float x) { Update(x, 0); }
    void Draw()
    {
        // A black screen and a fresh batch make the pixels read later depend on this drawing
        // alone, and they can be read only after the flush has sent the batch out.
        ResetBatchState();
        ClearScreen(MakeColour(0, 0, 0));
        viewer.Draw();
        FlushBatch();
    }
    // Ends the visit, from any page, as a click past the first page's left edge would.
    void CloseFully()
    {
        // From page p this takes p + 1 releases: from page 4, four go back and the fifth closes. A
        // viewer already closing gets none.
        while (!viewer.closing)
            Release(0.0f);
        // The count bounds the wait, so a fade that never ends fails the assertion below instead
        // of hanging the test.
        for (int i = 0; i < kViewerCloseFrames && !viewer.done; i++)
            Update();
        ASSERT_EQ(viewer.done, 1);
    }
    static const Texture& Picture() { return TextureAt(GetTexture("pic")); }
    // Pictures are scaled smoothly: both filters of the page on screen are linear.
    static bool PictureFiltersLinear()
    {
        GLint magnify = 0, minify = 0;
        // The parameter queries read whichever texture is bound, so the page has to be loaded and
        // bound first.
        glBindTexture(GL_TEXTURE_2D, (GLuint)Picture().glName);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magnify);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minify);
        return magnify == GL_LINEAR && minify == GL_LINEAR;
    }
    static int LoadedPages()
    {
        int n = 0;
        // Only entries without a parent that hold a GL name count, so an unloaded "pic" stays in
        // the table but adds nothing.
        for (const Texture& t : textureTable.textures)
            n += t.parent == -1 && t.glName != -1;
        return n;
    }

    PictureViewer viewer;
};

} // namespace

TEST_F(PictureViewerTest, ASetIsChosenByItsCellWithItsBackdrop)
{
    struct Case {
        int key;
        int set;
    };
    // Key 65 gives row 12 and so hue 15 * 12 + 14 = 194. The alpha byte expected with each colour
    // is 0xf0, or 240, the most the backdrop reaches.
    const Case kCases[] = {{41, 0}, {65, 12}, {9, 23}, {30, 1}, {31, -1}, {-1, -1}, {1000, -1}};
    for (const Case& c : kCases) {
        viewer.SelectSet(c.key);
        EXPECT_EQ(viewer.set, c.set) << c.key;
        // No set is row -1: hue -1, which is 359.
        EXPECT_EQ(viewer.backdrop, (HsvToRgb((15 * c.set + 14) % 360, 68, 55) & 0xffffffu) | 0xf0000000u) << c.key;
    }
}

TEST_F(PictureViewerTest, AKeyOfNoSetShowsTheBackdropAndClosesOnAClick)
{
    Open(kIntroCell);
    EXPECT_EQ(viewer.set, -1);
    EXPECT_EQ(LoadedPages(), 0);
    for (int i = 0; i < 64; i++)
        Update();
    Draw();
    EXPECT_GT(ReadPixel(480, 320).r + ReadPixel(480, 320).g + ReadPixel(480, 320).b, 0);
    // In a set with further pages this x would page on; with no set there is nothing to page to,
    // so it closes.
    Release(700.0f);
    EXPECT_EQ(viewer.closing, 1);
}

TEST_F(PictureViewerTest, OnePictureClosesOnAnyRelease)
{
    for (float x : {0.0f, kThird, 321.0f, 700.0f, 959.0f}) {
        Open(kOnePictureCell);
        Release(x);
        EXPECT_EQ(viewer.closing, 1) << x;
        EXPECT_EQ(viewer.frame, 1) << x;
        EXPECT_EQ(viewer.page, 0) << x;
    }
}

TEST_F(PictureViewerTest, ReleasesPageByThirdsOfTheScreen)
{
    struct Case {
        const char* what;
        std::vector<float> releases;
        int page;
        bool closing;
    };
    // Each release moves one page, without waiting for the fade-in. In the last case the pages run
    // 0, 1, 2 and back to 1, as an x of exactly kThird goes back.
    const Case kCases[] = {
        {"the left third of the first page closes", {100}, 0, true},
        {"exactly a third of the width counts as the left", {kThird}, 0, true},
        {"just right of it pages on", {std::nextafter(kThird, 960.0f)}, 1, false},
        {"on to the fifth page", {700, 700, 700, 700}, 4, false},
        {"on from the fifth page closes", {700, 700, 700, 700, 959}, 4, true},
        {"back from the second page", {700, 10}, 0, false},
        {"back from the third page", {700, 700, kThird}, 1, false},
    };
    for (const Case& c : kCases) {
        Open(kFivePictureCell);
        for (float x : c.releases)
            Release(x);
        EXPECT_EQ(viewer.page, c.page) << c.what;
        EXPECT_EQ(viewer.closing, c.closing) << c.what;
        EXPECT_EQ((int)Picture().width, PageWidth(c.page)) << c.what;
        // Closing restarts the frame count: five releases that end in a close leave frame at 1,
        // while four that only page leave it at 4.
        EXPECT_EQ(viewer.frame, c.closing ? 1 : (int)c.releases.size()) << c.what << ": frames run on across pages";
        CloseFully();
    }
}

TEST_F(PictureViewerTest, OtherInputAndClicksDuringTheFadeOutChangeNothing)
{
    Open(kFivePictureCell);
    // The release is in slot 1, and only slot 0 turns pages, so an x that would page on does
    // nothing here.
    Update(700.0f, 1);
    input.pointerPressed[0] = 1;
    input.pointerX[0] = 700.0f;
    for (int key : {13, 27, 32, kRightArrowSlot})
        input.keyPressed[key] = 1;
    Update();
    EXPECT_EQ(viewer.page, 0);
    EXPECT_EQ(viewer.closing, 0);

    Release(100.0f);
    ASSERT_EQ(viewer.closing, 1);
    // The closing release was frame 1, so this loop stops one frame short of the end and the
    // single update after it sets done and unloads the page.
    for (int update = 2; update < kViewerCloseFrames; update++) {
        Release(update % 2 ? 700.0f : 100.0f);
        EXPECT_EQ(viewer.page, 0);
        EXPECT_EQ(viewer.frame, update);
        EXPECT_EQ(viewer.done, 0) << update;
        EXPECT_NE(Picture().glName, -1) << "shown to the end of the fade";
    }
    Update();
    EXPECT_EQ(viewer.done, 1);
    EXPECT_EQ(Picture().glName, -1);
    EXPECT_EQ(LoadedPages(), 0);
}

TEST_F(PictureViewerTest, FadesInAndOutWithTheBackdropHeldBelowFull)
{
    struct Case {
        int updates; // after opening
        bool closeFirst; // a closing release after the fade-in, then these updates
        int alpha;
    };
    // Alpha rises by 4 an update: 30 give 120, and 64 give 256, held at 255. Closing takes off 16
    // a frame, and the release is its first: 255 - 16 = 239, then 13 more updates make 14 frames
    // and 255 - 224 = 31.
    const Case kCases[] = {{0, false, 0}, {30, false, 120}, {60, false, 240}, {64, false, 255}, {200, false, 255},
        {0, true, 239}, {13, true, 31}};
    const Colour tint = HsvToRgb((15 * 0 + 14) % 360, 68, 55);
    for (const Case& c : kCases) {
        Open(kOnePictureCell);
        if (c.closeFirst) {
            for (int i = 0; i < 64; i++)
                Update();
            Release(500.0f);
        }
        for (int i = 0; i < c.updates; i++)
            Update();
        Draw();
        int backdropAlpha = std::min(c.alpha, 240);
        EXPECT_EQ(viewer.backdrop >> 24, (uint32_t)backdropAlpha) << c.updates;
        // The picture starts about 75 pixels in, so this corner shows the backdrop alone, blended
        // over black. Red is the low byte of the colour.
        Rgba side = ReadPixel(5, 5);
        float red = (float)(tint & 255) * backdropAlpha / 255.0f;
        EXPECT_NEAR(side.r, red, 1.5f) << c.updates << " " << c.closeFirst;
        // Here the picture lies over the backdrop, so the backdrop's red shows through by whatever
        // the picture's alpha leaves.
        Rgba centre = ReadPixel(480, 320);
        EXPECT_NEAR(centre.r, 255.0f * c.alpha / 255.0f + red * (1.0f - c.alpha / 255.0f), 2.0f)
            << c.updates << " " << c.closeFirst;
        CloseFully();
    }
}

TEST_F(PictureViewerTest, ThePictureIsCentredAtNinetyFivePercentOfTheHeight)
{
    Open(kOnePictureCell);
    for (int i = 0; i < 64; i++)
        Update();
    Draw();
    // The scale is 608 / 60, about 10.13, so the picture is about 811 by 608, with left at 75 and
    // top at 16. The probes stay a pixel or two off each edge to allow for rounding.
    float s = 640.0f * 0.95f / kPictureHeight;
    int left = (int)std::lround(-0.5f * (80.0f * s - 960.0f));
    int top = (int)std::lround(-0.5f * (kPictureHeight * s - 640.0f));
    EXPECT_EQ(ReadPixel(left + 1, 320).r, 255);
    EXPECT_LT(ReadPixel(left - 2, 320).r, 255);
    EXPECT_EQ(ReadPixel(480, top + 1).r, 255);
    EXPECT_LT(ReadPixel(480, top - 2).r, 255);
    EXPECT_EQ(ReadPixel(959 - left - 1, 320).r, 255);
}

TEST_F(PictureViewerTest, PageArrowsShowOnEveryPageOfASetOfMore)
{
    // The arrows sit in the margin m beside the picture, so the probes move with the page width.
    // For page 0, 40 pixels wide, m is about 277 and the probes fall at x 159 and 800. Full green
    // there means an arrow, as the backdrop is darker.
    auto arrowsLit = [&]() {
        const Texture& pic = Picture();
        float s = 640.0f * 0.95f / (float)(int)pic.height;
        float m = -0.5f * ((float)(int)pic.width * s - 960.0f);
        float d = 0.22f * m, c = 0.65f * m;
        int leftX = (int)(c - d / 3.0f), rightX = (int)(960.0f - c + d / 3.0f);
        return ReadPixel(leftX, 320).g == 255 && ReadPixel(rightX, 320).g == 255;
    };
    Open(kFivePictureCell);
    for (int i = 0; i < 64; i++)
        Update();
    for (int page = 0; page < 5; page++) {
        Draw();
        EXPECT_TRUE(arrowsLit()) << page;
        if (page < 4)
            Release(700.0f);
    }
    // The loop left the viewer on page 4, where the right arrow still shows although a release
    // there closes.
    Release(700.0f);
    EXPECT_EQ(viewer.closing, 1) << "on from the fifth page";

    // This picture is 80 pixels wide, the same as page 4, so the very pixels that were lit there
    // must now be dark.
    Open(kOnePictureCell);
    for (int i = 0; i < 64; i++)
        Update();
    Draw();
    EXPECT_FALSE(arrowsLit());
}

TEST_F(PictureViewerTest, OnlyThePageOnScreenHoldsTextureMemory)
{
    Open(kFivePictureCell);
    // Taken with the first page loaded, so "pic" is already counted and any growth later would
    // mean a page got an entry of its own.
    const size_t records = textureTable.textures.size();
    ASSERT_EQ(LoadedPages(), 1);
    EXPECT_TRUE(PictureFiltersLinear());
    for (int page = 1; page < 5; page++) {
        Release(700.0f);
        EXPECT_EQ(LoadedPages(), 1) << page;
        EXPECT_EQ((int)Picture().width, PageWidth(page));
        // Each page is loaded anew into the texture, so the filters have to be set on every load
        // and not just the first.
        EXPECT_TRUE(PictureFiltersLinear()) << page;
    }
    for (int page = 3; page >= 0; page--) {
        Release(100.0f);
        EXPECT_TRUE(PictureFiltersLinear()) << page;
    }
    EXPECT_EQ(textureTable.textures.size(), records) << "every page is the one texture \"pic\"";
    for (int page = 0; page < 5; page++)
        EXPECT_EQ(textureTable.textureIndex.count(exampleSets[12].pictures[page]), 0u);
    CloseFully();
    EXPECT_EQ(LoadedPages(), 0);
}
