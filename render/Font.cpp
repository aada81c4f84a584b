/*
 * Fills a table of glyphs, indexed by byte value, from a binary font file and draws text as one
 * textured rectangle per glyph. ReadGlyphs turns pixel records into texture coordinates with the
 * page's size, so the page must be loaded before a Font is built. Printf formats into a shared
 * buffer, stores the scale and colour in the object and hands over to DrawText, which measures
 * each line to find where its pen starts.
 */
#include "render/Font.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/ByteStream.h"
#include "base/Paths.h"
#include "render/Batch.h"
#include "render/Texture.h"

static const char* const kFontFile = "n64.fnt";
const size_t kCharRecordBytes = 20;
const float kGlyphInset = 1e-6f; // texture units; keeps a glyph from sampling its neighbour
const float kYOffsetShift = 2.0f; // pixels the file's yoffset is raised by

Font* font = nullptr;

// Shared by every Printf: formatting is done on the main thread only.
static char printfBuffer[kPrintfMaxChars + 1];

Font::Font(int textureIndex)
{
    texture = textureIndex;
    size_t length = 0;
    unsigned char* bytes = (unsigned char*)ReadDataFile(kFontFile, &length);
    // Without the file every slot stays null: text then measures zero and draws nothing.
    if (!bytes)
        return;
    ReadGlyphs(bytes, length);
    free(bytes);
}

Font::~Font()
{
    for (Glyph*& glyph : glyphs) {
        delete glyph;
        glyph = nullptr;
    }
}

// The fourth block is the chars block whatever its type byte says, as the
// format's writer always orders info, common, pages, chars. Sizes that run past
// the file end the reading there.
void Font::ReadGlyphs(const unsigned char* bytes, size_t length)
{
    const Texture& page = TextureAt(texture);
    const float inverseWidth = 1.0f / (float)(int)page.width;
    const float inverseHeight = 1.0f / (float)(int)page.height;
    ByteReader in;
    in.data = bytes;
    in.size = length;
    // Past the signature; a file shorter than that holds no glyphs.
    if (length < 4)
        return;
    in.pos = 4;
    uint8_t type = 0;
    uint32_t blockSize = 0;
    // Each block is a type byte and a 32-bit size, then that many bytes; three are skipped whole.
    for (int block = 0; block < 3; block++) {
        if (!in.U8(&type) || !in.U32(&blockSize) || blockSize > in.Left())
            return;
        in.pos += blockSize;
    }
    if (!in.U8(&type) || !in.U32(&blockSize))
        return;
    // Whole records only: a block claiming 100 records with 450 bytes left yields 22.
    uint64_t records = blockSize / kCharRecordBytes;
    uint64_t available = in.Left() / kCharRecordBytes;
    if (records > available)
        records = available;
    for (uint64_t i = 0; i < records; i++) {
        // A reader per record keeps the step at 20 bytes, though only the first 18 are read.
        ByteReader record;
        record.data = in.data + in.pos;
        record.size = kCharRecordBytes;
        in.pos += kCharRecordBytes;
        uint32_t id = 0;
        int16_t x = 0, y = 0, width = 0, height = 0, xOffset = 0, yOffset = 0, xAdvance = 0;
        record.U32(&id);
        record.I16(&x);
        record.I16(&y);
        record.I16(&width);
        record.I16(&height);
        record.I16(&xOffset);
        record.I16(&yOffset);
        record.I16(&xAdvance);
        if (id >= (uint32_t)kGlyphSlots)
            continue;
        Glyph* glyph = new Glyph();
        glyph->width = width;
        glyph->height = height;
        glyph->xOffset = xOffset;
        glyph->yOffset = yOffset - kYOffsetShift;
        // An xadvance of 9 on a glyph 7 wide stores 2; drawing and measuring add the width back to
        // get 9.
        glyph->advanceExtra = xAdvance - glyph->width;
        glyph->u0 = x * inverseWidth + kGlyphInset;
        glyph->u1 = (x + glyph->width) * inverseWidth - kGlyphInset;
        glyph->v0 = y * inverseHeight + kGlyphInset;
        glyph->v1 = (y + glyph->height) * inverseHeight - kGlyphInset;
        // A repeated id replaces the earlier glyph, which would otherwise leak.
        delete glyphs[id];
        glyphs[id] = glyph;
    }
}

float Font::MeasureLine(const char* text) const
{
    float width = 0.0f;
    for (const char* c = text; c && *c && *c != '\n'; c++) {
        // The cast keeps bytes above 127 from becoming negative indices where char is signed.
        const Glyph* glyph = glyphs[(unsigned char)*c];
        if (glyph)
            width += glyph->width + glyph->advanceExtra;
    }
    return width * scale;
}

// Where a line of the given width starts for an alignment.
static float LineStart(float x, float width, int flags)
{
    if (flags == kTextRight)
        return x - width;
    if (flags == kTextCentre)
        return x - width * 0.5f;
    return x;
}

void Font::DrawText(float x, float y, int flags, const char* text)
{
    if (!text)
        text = "";
    float pen = LineStart(x, MeasureLine(text), flags);
    if (colour != currentColour)
        SetColor(colour);
    for (const char* c = text; *c; c++) {
        if (*c == '\n') {
            // The line step is cut to whole pixels: at scale 0.7, size 8 and spacing 1.5, 8.4
            // becomes 8.
            y += (float)(int)(scale * size * lineSpacing);
            // Measured afresh from the character after the newline, so each line aligns on its own
            // width.
            pen = LineStart(x, MeasureLine(c + 1), flags);
            continue;
        }
        const Glyph* glyph = glyphs[(unsigned char)*c];
        if (!glyph)
            continue;
        DrawTexturedRect(texture, pen + glyph->xOffset * scale, y + glyph->yOffset * scale, glyph->width * scale,
            glyph->height * scale, glyph->u0, glyph->u1, glyph->v0, glyph->v1);
        pen += (glyph->width + glyph->advanceExtra) * scale;
    }
    ResetColor();
}

void Font::Printf(float x, float y, int flags, float textScale, Colour textColour, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(printfBuffer, sizeof(printfBuffer), format, args);
    va_end(args);
    // Set before DrawText, which uses both: the scale also decides the measured width and so the
    // aligned start.
    scale = textScale;
    colour = textColour;
    DrawText(x, y, flags, printfBuffer);
}
