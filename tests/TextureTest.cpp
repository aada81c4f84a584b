/*
 * Checks the texture table by writing small images and XML atlases, loading them, and reading the
 * records back through GetTexture and TextureAt. A loaded page has an OpenGL name in glName; a
 * sprite has -1 there and points at its page through parent. Looking up an unknown name adds a
 * blank record, so a lookup can change the counts that the tests compare. Where each variant needs
 * a fresh table, FreeAllTextures and InitGraphics empty it first. Unreadable or oversized images
 * end the process, so those loads run in child processes.
 */
#include <cstdlib>
#include <sys/resource.h>

#include "HostileXml.h"
#include "RenderFixture.h"
#include "base/Utils.h"

using TextureTableTest = RenderTest;

// Asks the index directly, because GetTexture would add the missing name and so make it present.
static bool Registered(const std::string& name)
{
    return textureTable.textureIndex.count(name) != 0;
}

TEST_F(TextureTableTest, NewNamesTakeTheTableSize)
{
    // Indices are handed out in order: "one" gets 0, "two" gets 1, and the repeated "one" adds
    // nothing, so "One" is the third name and gets 2.
    int first = GetTexture("one");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(GetTexture("two"), 1);
    EXPECT_EQ(GetTexture("one"), first);
    EXPECT_EQ(GetTexture("One"), 2) << "names are case-sensitive";
    const Texture& blank = TextureAt(first);
    EXPECT_EQ(blank.glName, -1);
    EXPECT_EQ(blank.parent, -1);
    EXPECT_EQ(blank.width, 0.0f);
    EXPECT_EQ(TextureAt(99).glName, -1) << "past the table reads as blank";
}

TEST_F(TextureTableTest, AtlasIsNamedAfterTheTexture)
{
    WriteSolidImage("sprites.png", 8, 8, 4);
    WriteData("sprites.xml", "<atlas><s n=\"FromSprites\" w=\"2\" h=\"2\"/></atlas>");
    WriteSolidImage("blurbm.png", 8, 8, 4);
    WriteData("blurb.xml", "<atlas><s n=\"FromBlurb\" w=\"2\" h=\"2\"/></atlas>");
    // A decoy: the page is loaded from blurbm.png under the name "blurb", so its atlas must come
    // from blurb.xml and not from the file named like the image.
    WriteData("blurbm.xml", "<atlas><s n=\"FromBlurbm\" w=\"2\" h=\"2\"/></atlas>");
    LoadTexture("sprites.png", "", false);
    LoadTexture("blurbm.png", "blurb", false);
    int sprites = GetTexture("sprites");
    EXPECT_NE(TextureAt(sprites).glName, -1);
    EXPECT_EQ(TextureAt(GetTexture("FromSprites")).parent, sprites);
    EXPECT_EQ(TextureAt(GetTexture("FromBlurb")).parent, GetTexture("blurb"));
    EXPECT_FALSE(Registered("FromBlurbm"));
    EXPECT_FALSE(Registered("blurbm"));
}

TEST_F(TextureTableTest, SecondLoadAndSpriteNamesLoadNothing)
{
    WriteSolidImage("page.png", 8, 8, 4);
    WriteData("page.xml", "<atlas><s n=\"A\" w=\"2\" h=\"2\"/></atlas>");
    LoadTexture("page.png", "", false);
    int page = GetTexture("page");
    int glName = TextureAt(page).glName;
    size_t records = textureTable.textures.size();

    // The page and its sprite A make two records so far. This atlas adds a B, so reading it would
    // raise the count to three.
    WriteData("page.xml", "<atlas><s n=\"A\" w=\"2\" h=\"2\"/><s n=\"B\" w=\"2\" h=\"2\"/></atlas>");
    LoadTexture("page.png", "", true);
    EXPECT_EQ(TextureAt(page).glName, glName);
    EXPECT_EQ(textureTable.textures.size(), records) << "the atlas was read again";

    // "A.png" does not exist: a load attempt would be fatal.
    LoadTexture("A.png", "A", false);
    EXPECT_EQ(TextureAt(GetTexture("A")).glName, -1);
    EXPECT_EQ(TextureAt(GetTexture("A")).parent, page);
}

TEST_F(TextureTableTest, SpriteRecordsFromAtlasAttributes)
{
    WriteSolidImage("page.png", 512, 256, 3);
    // For Percent, hx is a share of w, not of oW, and oX is then taken off: 50% of 64 is 32, minus
    // 2 gives 30. Its u0 is 128 / 512 = 0.25 and its u1 is (128 + 64) / 512 = 0.375.
    WriteData("page.xml",
        "<?xml version=\"1.0\"?>\n<!-- packed -->\n<TextureAtlas imagePath=\"page.png\">\n"
        "<sprite n=\"Percent\" x=\"128\" y=\"64\" w=\"64\" h=\"32\" oX=\"2\" oY=\"0\" oW=\"70\" oH=\"40\" hx=\"50%\" "
        "hy=\"25%\"/>\n"
        "<sprite n=\"Corner\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" oX=\"3\" oY=\"4\"/>\n"
        "<sprite n=\"Pixels\" w=\"10\" h=\"10\" hx=\"6.5\" hy=\"-2\"/>\n"
        "<sprite n=\"Malformed\" x=\"abc\" y=\"12px\" w=\"\" hx=\"%\" hy=\"x%\"/>\n"
        "<sprite n=\"Huge\" x=\"2147483647\" y=\"99999999999\" w=\"1\" h=\"1\"/>\n"
        "</TextureAtlas>");
    LoadTexture("page.png", "", false);
    const Texture& page = TextureAt(GetTexture("page"));
    EXPECT_EQ(page.width, 512.0f);
    EXPECT_EQ(page.height, 256.0f);
    EXPECT_EQ(page.u1, 1.0f);
    EXPECT_EQ(page.v1, 1.0f);

    // Absent hx and hy count as 0, so Corner's origin is just minus its oX and oY. A number is
    // read up to its first bad character: "12px" gives 12, while "abc" and an empty value give 0.
    struct Case {
        const char* name;
        float originX, originY, u0, u1, v0, v1, width, height;
    } cases[] = {
        {"Percent", 30.0f, 8.0f, 0.25f, 0.375f, 0.25f, 0.375f, 64.0f, 32.0f},
        {"Corner", -3.0f, -4.0f, 0.0f, 10.0f / 512.0f, 0.0f, 10.0f / 256.0f, 10.0f, 10.0f},
        {"Pixels", 6.5f, -2.0f, 0.0f, 10.0f / 512.0f, 0.0f, 10.0f / 256.0f, 10.0f, 10.0f},
        {"Malformed", 0.0f, 0.0f, 0.0f, 0.0f, 12.0f / 256.0f, 12.0f / 256.0f, 0.0f, 0.0f},
        // Beyond the int range: saturated, and the far edges do not wrap round.
        {"Huge", 0.0f, 0.0f, 4194304.0f, 4194304.0f, 8388608.0f, 8388608.0f, 1.0f, 1.0f},
    };
    // Huge has x at 2147483647, which as a float is 2 to the 31st; divided by 512 that is 4194304.
    // Adding the width of 1 is lost in float precision, so u0 and u1 agree.
    for (const Case& c : cases) {
        const Texture& sprite = TextureAt(GetTexture(c.name));
        EXPECT_EQ(sprite.parent, GetTexture("page")) << c.name;
        EXPECT_EQ(sprite.glName, -1) << c.name;
        EXPECT_FLOAT_EQ(sprite.originX, c.originX) << c.name;
        EXPECT_FLOAT_EQ(sprite.originY, c.originY) << c.name;
        EXPECT_FLOAT_EQ(sprite.u0, c.u0) << c.name;
        EXPECT_FLOAT_EQ(sprite.u1, c.u1) << c.name;
        EXPECT_FLOAT_EQ(sprite.v0, c.v0) << c.name;
        EXPECT_FLOAT_EQ(sprite.v1, c.v1) << c.name;
        EXPECT_EQ(sprite.width, c.width) << c.name;
        EXPECT_EQ(sprite.height, c.height) << c.name;
    }
}

TEST_F(TextureTableTest, EveryElementIsOneSpriteInDocumentOrder)
{
    WriteSolidImage("page.png", 8, 8, 4);
    WriteData("page.xml",
        "<root><a n=\"Run0\"/>text<!-- note --><b n=\"Run1\"/><c n=\"Run2\"><d n=\"Inner\"/></c></root>"
        "<second><e n=\"Late\"/></second>");
    LoadTexture("page.png", "", false);
    // Unknown names would also receive consecutive indices, so the order is proved only together
    // with the parent check below, which shows that Run2 came from the atlas.
    int base = GetTexture("Run0");
    EXPECT_EQ(GetTexture("Run1"), base + 1);
    EXPECT_EQ(GetTexture("Run2"), base + 2);
    EXPECT_EQ(TextureAt(base + 2).parent, GetTexture("page"));
    EXPECT_FALSE(Registered("Inner"));
    EXPECT_FALSE(Registered("Late"));
}

TEST_F(TextureTableTest, DamagedAtlasesGiveFewerSprites)
{
    // Nested deep enough, XML parsing would run out of stack: no sprites at all.
    std::string deep = "<atlas><s n=\"Before\"/>";
    for (int i = 0; i < 200000; i++)
        deep += "<a>";
    // At most the elements that were complete; the page itself always loads.
    struct Case {
        // Borrowed: one case points into deep, so that string must not change while the table is
        // in use.
        const char* atlas;
        // Counts the page too, so 1 means no sprites and 2 leaves room for Cut.
        size_t maxRecords;
    } cases[] = {
        {"", 1},
        {"<?xml version=\"1.0\"?><!-- nothing -->", 1},
        {"<atlas><s n=\"Cut\" w=\"4", 2},
        {"\x01\xff garbage <<<", 1},
        {deep.c_str(), 1},
    };
    WriteSolidImage("page.png", 8, 8, 4);
    for (const Case& c : cases) {
        const char* atlas = c.atlas;
        // Each case starts from an empty table; otherwise the page would already be loaded and its
        // new atlas would not be read.
        FreeAllTextures();
        InitGraphics();
        WriteData("page.xml", atlas);
        LoadTexture("page.png", "", false);
        EXPECT_NE(TextureAt(GetTexture("page")).glName, -1) << atlas;
        EXPECT_LE(textureTable.textures.size(), c.maxRecords) << std::string(atlas).substr(0, 40);
    }

    // A long flat atlas is not deep: closed tags, comments and quoted '>' and "/>" count right.
    std::string wide = "<?xml version=\"1.0\"?><!-- <a><a> --><atlas>";
    // Each round adds two sprites, whatever the quotes and the CDATA hold: 300 times 2 plus the
    // page gives the 601 records expected below.
    for (int i = 0; i < 300; i++)
        wide += StringFormat("<s n=\"S%d\" note='/>' x=\">\"/><t n=\"T%d\"></t><![CDATA[<a>]]>", i, i);
    wide += "</atlas>";
    FreeAllTextures();
    InitGraphics();
    WriteData("page.xml", wide);
    LoadTexture("page.png", "", false);
    EXPECT_EQ(textureTable.textures.size(), 601u);
}

// Nested past the parser's stack behind any disguise: the page loads, its atlas
// gives no sprites, and the next page's atlas is read as usual.
TEST_F(TextureTableTest, HostileNestingGivesNoSpritesOfThatPage)
{
    WriteSolidImage("page.png", 8, 8, 4);
    WriteSolidImage("next.png", 8, 8, 4);
    WriteData("next.xml", "<atlas><s n=\"Next\"/></atlas>");
    for (const HostileXml& hostile : HostileXmlTexts("<atlas", 100000)) {
        FreeAllTextures();
        InitGraphics();
        WriteData("page.xml", hostile.text);
        LoadTexture("page.png", "", false);
        EXPECT_NE(TextureAt(GetTexture("page")).glName, -1) << hostile.form;
        // Has to be counted before next.png is loaded, as that adds two more records.
        EXPECT_EQ(textureTable.textures.size(), 1u) << hostile.form;
        LoadTexture("next.png", "", false);
        EXPECT_EQ(TextureAt(GetTexture("Next")).parent, GetTexture("next")) << hostile.form;
    }
}

TEST_F(TextureTableTest, AtlasCannotTurnALoadedPageIntoASprite)
{
    WriteSolidImage("other.png", 4, 4, 4);
    WriteSolidImage("page.png", 8, 8, 4);
    // The atlas claims the names of its own page and of a page loaded earlier. Both entries are
    // ignored, while Fine is still added.
    WriteData(
        "page.xml", "<atlas><s n=\"page\" w=\"2\" h=\"2\"/><s n=\"other\" w=\"2\" h=\"2\"/><s n=\"Fine\"/></atlas>");
    LoadTexture("other.png", "", false);
    LoadTexture("page.png", "", false);
    for (const char* name : {"page", "other"}) {
        EXPECT_EQ(TextureAt(GetTexture(name)).parent, -1) << name;
        EXPECT_NE(TextureAt(GetTexture(name)).glName, -1) << name;
    }
    EXPECT_EQ(TextureAt(GetTexture("Fine")).parent, GetTexture("page"));
}

TEST_F(TextureTableTest, ImagesByChannelCount)
{
    // 2 channels: no upload, but the record has its size. 3 channels with rows
    // of 15 bytes: must upload without reading past the image.
    struct Case {
        const char* file;
        int channels;
        int width;
        int height;
        // The width OpenGL reports for level 0; 0 means no image was stored there, as for one and
        // two channels.
        int uploadedWidth;
    } cases[] = {
        {"grey.png", 1, 6, 4, 0},
        {"greyalpha.png", 2, 6, 4, 0},
        {"rgb.png", 3, 5, 3, 5},
        {"rgba.png", 4, 6, 4, 6},
    };
    for (const Case& c : cases) {
        // A 5-pixel RGB row takes 15 bytes, which is not a multiple of OpenGL's default 4-byte row
        // alignment; under that default each row would be taken as 16 bytes.
        WriteSolidImage(c.file, c.width, c.height, c.channels);
        LoadTexture(c.file, "", false);
        const Texture& page = TextureAt(GetTexture(std::string(c.file).substr(0, std::string(c.file).find('.'))));
        EXPECT_EQ(page.width, (float)c.width) << c.file;
        EXPECT_EQ(page.height, (float)c.height) << c.file;
        ASSERT_NE(page.glName, -1) << c.file;
        glBindTexture(GL_TEXTURE_2D, (GLuint)page.glName);
        GLint uploaded = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &uploaded);
        EXPECT_EQ(uploaded, c.uploadedWidth) << c.file;
    }
    ResetBatchState();
}

TEST_F(TextureTableTest, UnloadByFileNameKeepsTheRecord)
{
    WriteSolidImage("pic.png", 8, 4, 4);
    LoadTexture("pic.png", "pic", true);
    int pic = GetTexture("pic");
    GLuint object = (GLuint)TextureAt(pic).glName;
    UnloadTexture("pic.any.thing");
    EXPECT_EQ(TextureAt(pic).glName, -1);
    EXPECT_EQ(TextureAt(pic).width, 8.0f);
    EXPECT_FALSE(glIsTexture(object));
    LoadTexture("pic.png", "pic", true);
    EXPECT_NE(TextureAt(pic).glName, -1);

    size_t records = textureTable.textures.size();
    UnloadTexture("never.png");
    // Unloading an unknown name registers it as a blank record. The count is compared before
    // "never" is looked up, because the lookup could add it too.
    EXPECT_EQ(textureTable.textures.size(), records + 1);
    EXPECT_EQ(TextureAt(GetTexture("never")).glName, -1);
}

TEST_F(TextureTableTest, IndicesStableAcrossFreeAndReload)
{
    WriteSolidImage("sprites.png", 16, 16, 4);
    WriteData("sprites.xml", "<a><s n=\"Car0\"/><s n=\"Car1\"/><s n=\"Title\"/></a>");
    WriteSolidImage("n64_0.png", 8, 8, 4);
    WriteSolidImage("blurbm.png", 8, 8, 4);
    WriteData("blurb.xml", "<a><s n=\"Panel\"/></a>");
    const char* names[] = {"sprites", "Car0", "Car1", "Title", "n64_0", "blurb", "Panel"};
    std::vector<int> before;
    // Round 0 notes the indices and then frees everything; round 1 repeats the loads in the same
    // order and must get the same numbers, so an index kept from before still names the same
    // texture.
    for (int round = 0; round < 2; round++) {
        LoadTexture("sprites.png", "", false);
        LoadTexture("n64_0.png", "", false);
        LoadTexture("blurbm.png", "blurb", false);
        std::vector<int> indices;
        for (const char* name : names)
            indices.push_back(GetTexture(name));
        if (round == 0) {
            before = indices;
            FreeAllTextures();
            EXPECT_TRUE(textureTable.textures.empty());
            EXPECT_EQ(vertexBuffer, nullptr);
            InitGraphics();
        } else {
            EXPECT_EQ(indices, before);
        }
    }
}

TEST_F(TextureTableTest, UnreadableImageIsFatal)
{
    WriteData("broken.png", "not an image");
    const char* files[] = {"missing.png", "broken.png"};
    for (const char* file : files) {
        // Under the threadsafe style the child runs this test again from its start, so broken.png
        // is written there too. The environment changes do not reach the parent.
        EXPECT_EXIT(
            {
                // No message box may block the test: keep SDL away from any display.
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                LoadTexture(file, "", false);
            },
            testing::ExitedWithCode(1), std::string("stbi_load_from_memory failed: ") + file);
    }
}

// The peak memory of the process when the bomb test began, in KB.
static long bombBaselineKb = 0;

// ru_maxrss is the highest resident size so far, in KB on Linux. It does not drop when memory is
// freed, so a decode that was released again still shows.
static long PeakMemoryKb()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs as the fatal error exits: a refusal that decoded or uploaded first ends differently.
static void FailIfThePageTookMemory()
{
    const long kSlackKb = 64 * 1024; // far below the 1 GB the bomb asks for
    if (PeakMemoryKb() - bombBaselineKb > kSlackKb) {
        fprintf(stderr, "the refused page took %ld KB\n", PeakMemoryKb() - bombBaselineKb);
        // _exit, because this already runs inside exit; the code 2 replaces the 1 that the test
        // expects and so fails it.
        _exit(2);
    }
}

// A page's size is checked before it is decoded: a tiny file claiming a huge
// image is refused with the decoder's fatal message, and so is any page wider
// or taller than 8192 pixels; 8192 itself is used.
TEST_F(TextureTableTest, OversizedPagesAreFatalBeforeDecoding)
{
    // An uncompressed 32-bit TGA header of 16384 x 16384 and five bytes of pixels.
    const unsigned char kBomb[23] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x40, 0x00, 0x40, 32, 8, 1, 2, 3, 4, 5};
    // The length is passed because the array holds zero bytes, which would end a C string.
    WriteData("sprites.png", std::string((const char*)kBomb, sizeof kBomb));
    WriteSolidImage("wide.png", 8193, 1, 4);
    WriteSolidImage("tall.png", 1, 8193, 3);
    for (const char* file : {"sprites.png", "wide.png", "tall.png"}) {
        // The baseline is taken in the child just before the load, so start-up memory does not
        // count. The exit handler is registered there too and does not run in the parent.
        EXPECT_EXIT(
            {
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                bombBaselineKb = PeakMemoryKb();
                atexit(FailIfThePageTookMemory);
                LoadTexture(file, "", false);
            },
            testing::ExitedWithCode(1), std::string("stbi_load_from_memory failed: ") + file);
    }

    WriteSolidImage("widest.png", 8192, 1, 4);
    LoadTexture("widest.png", "", false);
    EXPECT_EQ(TextureAt(GetTexture("widest")).width, 8192.0f);
    EXPECT_NE(TextureAt(GetTexture("widest")).glName, -1);
}
