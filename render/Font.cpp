#include "render/Font.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "render/Batch.h"
#include "render/Texture.h"
#include "shell/Paths.h"

static const char* const kFontFile = "n64.fnt";
const size_t kBlockHeaderBytes = 5;  // u8 type, u32 size
const size_t kCharRecordBytes = 20;
const float kGlyphInset = 1e-6f;     // texture units; keeps a glyph from sampling its neighbour
const float kYOffsetShift = 2.0f;    // pixels the file's yoffset is raised by

Font* font = nullptr;

// Shared by every Printf: formatting is done on the main thread only.
static char printfBuffer[kPrintfMaxChars + 1];

static uint32_t ReadU32(const unsigned char* at)
{
    return (uint32_t)at[0] | ((uint32_t)at[1] << 8) | ((uint32_t)at[2] << 16) | ((uint32_t)at[3] << 24);
}

static int16_t ReadI16(const unsigned char* at)
{
    return (int16_t)(uint16_t)(at[0] | (at[1] << 8));
}

Font::Font(int textureIndex)
{
    texture = textureIndex;
    size_t length = 0;
    unsigned char* bytes = (unsigned char*)ReadDataFile(kFontFile, &length);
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
    uint64_t at = 4;  // past the signature
    for (int block = 0; block < 3; block++) {
        if (at + kBlockHeaderBytes > length)
            return;
        at += kBlockHeaderBytes + ReadU32(bytes + at + 1);
    }
    if (at + kBlockHeaderBytes > length)
        return;
    uint64_t records = ReadU32(bytes + at + 1) / kCharRecordBytes;
    at += kBlockHeaderBytes;
    uint64_t available = (length - at) / kCharRecordBytes;
    if (records > available)
        records = available;
    for (uint64_t i = 0; i < records; i++, at += kCharRecordBytes) {
        const unsigned char* record = bytes + at;
        uint32_t id = ReadU32(record);
        if (id >= (uint32_t)kGlyphSlots)
            continue;
        float x = ReadI16(record + 4);
        float y = ReadI16(record + 6);
        Glyph* glyph = new Glyph();
        glyph->width = ReadI16(record + 8);
        glyph->height = ReadI16(record + 10);
        glyph->xOffset = ReadI16(record + 12);
        glyph->yOffset = ReadI16(record + 14) - kYOffsetShift;
        glyph->advanceExtra = ReadI16(record + 16) - glyph->width;
        glyph->u0 = x * inverseWidth + kGlyphInset;
        glyph->u1 = (x + glyph->width) * inverseWidth - kGlyphInset;
        glyph->v0 = y * inverseHeight + kGlyphInset;
        glyph->v1 = (y + glyph->height) * inverseHeight - kGlyphInset;
        delete glyphs[id];
        glyphs[id] = glyph;
    }
}

float Font::MeasureLine(const char* text) const
{
    float width = 0.0f;
    for (const char* c = text; c && *c && *c != '\n'; c++) {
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
            y += (float)(int)(scale * size * lineSpacing);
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
    scale = textScale;
    colour = textColour;
    DrawText(x, y, flags, printfBuffer);
}
