/*
 * Builds small binary BMFont files in memory and checks the glyphs that Font reads from them and
 * the rectangles it queues. The fixture loads a 64 x 32 page texture, MakeFont writes the file and
 * constructs a Font on that page, and the drawing tests then look at the shared batch state:
 * vertexBuffer, vertexCount, drawCallCount and currentColour. Since that state outlives a single
 * draw, tests reset it before each case they measure.
 */
#include <memory>

#include "RenderFixture.h"
#include "render/Font.h"

namespace {

// Written field by field, not copied as a block: 4 bytes of id, seven 2-byte values, then the page
// and chnl bytes make 20 bytes in the file.
struct CharRecord {
    uint32_t id = 0;
    int16_t x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0;
};

// Glyphs of the fixture font; yoffset 3 puts every rectangle 1 below the line's top.
const CharRecord kChars[] = {
    {'a', 0, 0, 5, 8, 0, 3, 6},
    {'b', 8, 0, 4, 8, 1, 3, 5},
    {'c', 16, 8, 5, 8, 0, 3, 7},
    {300, 24, 0, 5, 8, 0, 3, 9}, // beyond a byte: ignored, also as 300 mod 256 (',')
    {'d', 24, 0, 3, 8, 0, 3, 6},
    {' ', 0, 0, 0, 0, 0, 0, 3},
};

// Low byte first, whatever the machine's own order: 300 becomes 44, 1, 0, 0.
void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out.push_back((char)((value >> (8 * i)) & 255));
}

// The unsigned cast keeps the bit pattern of a negative value: -2 becomes 254, 255.
void PutI16(std::string& out, int16_t value)
{
    out.push_back((char)(value & 255));
    out.push_back((char)(((uint16_t)value >> 8) & 255));
}

// The stored size counts the data alone, without the 5 bytes of type and size before it.
void PutBlock(std::string& out, uint8_t type, const std::string& data)
{
    out.push_back((char)type);
    PutU32(out, (uint32_t)data.size());
    out += data;
}

// A binary BMFont file: info, common and pages blocks of filler, then the chars.
// chnl and page bytes are written as 15 and 0, as the format's writer does.
std::string FontFile(const std::vector<CharRecord>& chars, uint8_t charsType = 4)
{
    std::string records;
    for (const CharRecord& c : chars) {
        PutU32(records, c.id);
        for (int16_t value : {c.x, c.y, c.width, c.height, c.xoffset, c.yoffset, c.xadvance})
            PutI16(records, value);
        records.push_back(0);
        records.push_back(15);
    }
    std::string file = "BMF";
    file.push_back(3);
    PutBlock(file, 1, std::string(23, 'i'));
    PutBlock(file, 2, std::string(15, 'c'));
    // The closing zero is added as a string of its own, because one written inside the literal
    // would be lost in the conversion to std::string.
    PutBlock(file, 3, "n64_0.png" + std::string(1, '\0'));
    PutBlock(file, charsType, records);
    PutBlock(file, 5, std::string(10, 'k')); // kerning pairs, never read
    return file;
}

class FontTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        WriteSolidImage("n64_0.png", 64, 32, 4);
        LoadTexture("n64_0.png", "", false);
        page = GetTexture("n64_0");
        ResetBatchState();
    }

    std::unique_ptr<Font> MakeFont(const std::string& file)
    {
        // The file must be in place before the constructor runs, as that is where the glyphs are
        // read.
        WriteData("n64.fnt", file);
        return std::make_unique<Font>(page);
    }

    // Top-left corners of the glyph rectangles queued since the last reset.
    std::vector<Vec2> Corners() const
    {
        std::vector<Vec2> corners;
        // A glyph takes six vertices, the first being its top-left corner. Glyphs already flushed
        // are no longer seen, so this suits only texts that fit in one batch.
        for (int i = 0; i < vertexCount; i += 6)
            corners.push_back(Vec2{vertexBuffer[i].x, vertexBuffer[i].y});
        return corners;
    }

    int page = -1;
};

const std::vector<CharRecord> kFixture(std::begin(kChars), std::end(kChars));

TEST_F(FontTest, GlyphsFromTheCharsBlock)
{
    // The same glyphs are expected when the chars block carries another type number in the same
    // position.
    for (uint8_t charsType : {4, 9}) {
        std::unique_ptr<Font> font = MakeFont(FontFile(kFixture, charsType));
        EXPECT_EQ(font->texture, page);
        EXPECT_EQ(font->size, 8.0f);
        EXPECT_EQ(font->scale, 1.0f);
        EXPECT_EQ(font->lineSpacing, 1.5f);
        EXPECT_EQ(font->colour, kWhite);
        const Glyph* c = font->glyphs['c'];
        ASSERT_NE(c, nullptr) << "chars block of type " << (int)charsType;
        EXPECT_EQ(c->width, 5.0f);
        EXPECT_EQ(c->height, 8.0f);
        EXPECT_EQ(c->yOffset, 1.0f);
        // The advance beyond the glyph's own width: 7 - 5.
        EXPECT_EQ(c->advanceExtra, 2.0f);
        // The rectangle is drawn in by 1e-6 on each side. Near these values EXPECT_FLOAT_EQ
        // tolerates well under 1e-6, so a missing inset would fail.
        EXPECT_FLOAT_EQ(c->u0, 16.0f / 64.0f + 1e-6f);
        EXPECT_FLOAT_EQ(c->u1, 21.0f / 64.0f - 1e-6f);
        EXPECT_FLOAT_EQ(c->v0, 8.0f / 32.0f + 1e-6f);
        EXPECT_FLOAT_EQ(c->v1, 16.0f / 32.0f - 1e-6f);
        EXPECT_EQ(font->glyphs[','], nullptr);
    }
}

TEST_F(FontTest, CharRecordOfId300IsIgnored)
{
    std::unique_ptr<Font> font = MakeFont(FontFile({{300, 24, 0, 5, 8, 0, 3, 9}}));
    for (int i = 0; i < kGlyphSlots; i++)
        EXPECT_EQ(font->glyphs[i], nullptr) << i;
}

TEST_F(FontTest, DamagedFilesGiveFewerGlyphs)
{
    const std::string whole = FontFile(kFixture);
    // Every cut of the file, and a chars block claiming more than the file holds.
    for (size_t length = 0; length < whole.size(); length++) {
        // The cuts run from an empty file to one byte short of the whole. Nothing is compared:
        // loading and drawing just have to survive, with glyphs missing.
        std::unique_ptr<Font> font = MakeFont(whole.substr(0, length));
        font->DrawText(0, 0, kTextLeft, "abcd ");
    }
    std::string overlong = FontFile({{'a', 0, 0, 5, 8, 0, 3, 6}});
    overlong.resize(overlong.size() - 15); // drop the kerning block
    // Offset of the chars block's size: the 4-byte file header, three blocks with their 5-byte
    // headers, and the type byte give 68. Setting its highest byte to 0x7f claims over two billion
    // bytes where 20 follow, yet the one record present must still be read.
    size_t charsSizeAt = 4 + 5 + 23 + 5 + 15 + 5 + 10 + 1;
    overlong[charsSizeAt + 3] = (char)0x7f;
    std::unique_ptr<Font> font = MakeFont(overlong);
    EXPECT_NE(font->glyphs['a'], nullptr);
    ResetBatchState();
}

TEST_F(FontTest, MissingFileDrawsNothing)
{
    // Bypasses MakeFont so that no font file is written.
    std::unique_ptr<Font> font = std::make_unique<Font>(page);
    for (const Glyph* glyph : font->glyphs)
        EXPECT_EQ(glyph, nullptr);
    font->DrawText(10, 10, kTextLeft, "abc");
    EXPECT_EQ(vertexCount, 0);
}

TEST_F(FontTest, AlignmentOfTwoLines)
{
    std::unique_ptr<Font> font = MakeFont(FontFile(kFixture));
    // "ab" measures 6 + 5 = 11 and "cd" 7 + 6 = 13; b sits 1 right of its pen.
    struct Case {
        // Each line is aligned by its own width: right-aligned at 100, "ab" starts at 100 - 11 =
        // 89 and b lands at 89 + 6 + 1 = 96, while "cd" starts at 87. The second line is 8 * 1.5 =
        // 12 lower.
        int flags;
        float a, b, c, d;
    } cases[] = {
        {kTextLeft, 100, 107, 100, 107},
        {kTextRight, 89, 96, 87, 94},
        {kTextCentre, 94.5f, 101.5f, 93.5f, 100.5f},
    };
    for (const Case& c : cases) {
        ResetBatchState();
        font->DrawText(100, 40, c.flags, "ab\ncd");
        std::vector<Vec2> corners = Corners();
        ASSERT_EQ(corners.size(), 4u) << c.flags;
        const float expectedX[4] = {c.a, c.b, c.c, c.d};
        const float expectedY[4] = {41, 41, 53, 53};
        for (int i = 0; i < 4; i++) {
            EXPECT_FLOAT_EQ(corners[i].x, expectedX[i]) << "flags " << c.flags << " glyph " << i;
            EXPECT_FLOAT_EQ(corners[i].y, expectedY[i]) << "flags " << c.flags << " glyph " << i;
        }
    }
}

TEST_F(FontTest, NewlineAdvanceIsTruncated)
{
    std::unique_ptr<Font> font = MakeFont(FontFile(kFixture));
    // The advance is 8 * 1.5 * scale without its fraction: 1.1 gives 13.2, cut to 13. Comparing
    // two corners cancels the glyph's own offset from the line's top.
    struct Case {
        float scale;
        float advance;
    } cases[] = {{1, 12}, {1.25f, 15}, {1.5f, 18}, {1.1f, 13}, {2, 24}};
    for (const Case& c : cases) {
        ResetBatchState();
        font->scale = c.scale;
        font->DrawText(0, 0, kTextLeft, "a\na");
        std::vector<Vec2> corners = Corners();
        ASSERT_EQ(corners.size(), 2u);
        EXPECT_FLOAT_EQ(corners[1].y - corners[0].y, c.advance) << c.scale;
    }
}

TEST_F(FontTest, PenAdvance)
{
    std::unique_ptr<Font> font = MakeFont(FontFile(kFixture));
    struct Case {
        const char* text;
        std::vector<float> x;
    } cases[] = {
        {"ab", {10, 17}},
        {"aZb", {10, 17}}, // Z has no glyph and does not move the pen
        {"a b", {10, 20}}, // the space advances by its xadvance of 3 and draws a 0 x 0 rectangle
        {"", {}},
    };
    for (const Case& c : cases) {
        ResetBatchState();
        font->DrawText(10, 0, kTextLeft, c.text);
        std::vector<Vec2> corners = Corners();
        std::vector<float> xs;
        for (size_t i = 0; i < corners.size(); i++) {
            // The space's own rectangle is there but shows nothing.
            if (vertexBuffer[i * 6].x != vertexBuffer[i * 6 + 1].x)
                xs.push_back(corners[i].x);
        }
        EXPECT_EQ(xs, c.x) << c.text;
    }
}

TEST_F(FontTest, MeasureLineStopsAtTheFirstNewline)
{
    std::unique_ptr<Font> font = MakeFont(FontFile(kFixture));
    EXPECT_EQ(font->MeasureLine("abc\ndcd"), font->MeasureLine("abc"));
    // The advances add up to 6 + 5 + 7; the glyph widths do not matter.
    EXPECT_EQ(font->MeasureLine("abc"), 18.0f);
    EXPECT_EQ(font->MeasureLine("\nabc"), 0.0f);
    EXPECT_EQ(font->MeasureLine(""), 0.0f);
    font->scale = 1.5f;
    EXPECT_EQ(font->MeasureLine("abZc"), 27.0f);
}

TEST_F(FontTest, ColouredTextIsOneDrawCallOfItsOwn)
{
    std::unique_ptr<Font> font = MakeFont(FontFile(kFixture));
    const Colour red = MakeColour(255, 0, 0);
    struct Case {
        const char* text;
        Colour colour;
        uint32_t calls;
    } cases[] = {
        {"ab", kWhite, 1}, // the pending one joins the batch
        {"ab", red, 2}, // the pending one, then the text itself
        {"", red, 1}, // colour set and reset: the pending one is flushed
    };
    for (const Case& c : cases) {
        ResetBatchState();
        // The counter keeps running, so only the difference counts. The white "a" drawn next is
        // the pending glyph, and the closing FlushBatch sends whatever is still queued.
        uint32_t before = drawCallCount;
        font->DrawText(0, 0, kTextLeft, "a");
        font->colour = c.colour;
        font->DrawText(0, 0, kTextLeft, c.text);
        font->colour = kWhite;
        FlushBatch();
        EXPECT_EQ(drawCallCount - before, c.calls) << c.text << " " << c.colour;
        EXPECT_EQ(currentColour, kWhite);
    }
}

TEST_F(FontTest, PrintfCutsAt1023AndKeepsScaleAndColour)
{
    std::unique_ptr<Font> font = MakeFont(FontFile(kFixture));
    uint32_t before = drawCallCount;
    std::string longText(2000, 'a');
    font->Printf(0, 0, kTextLeft, 1, kWhite, "%s", longText.c_str());
    // Every flushed batch of white glyphs of one page holds 99 of them.
    int glyphs = (int)(drawCallCount - before) * 99 + vertexCount / 6;
    EXPECT_EQ(glyphs, 1023);

    const Colour blue = MakeColour(0, 0, 255);
    ResetBatchState();
    font->Printf(5, 5, kTextRight, 1.5f, blue, "%d", 42);
    // Printf leaves its scale and colour set on the font, while the batch colour goes back to
    // white.
    EXPECT_EQ(font->scale, 1.5f);
    EXPECT_EQ(font->colour, blue);
    EXPECT_EQ(currentColour, kWhite);
}

} // namespace
