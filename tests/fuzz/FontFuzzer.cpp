// Feeds each input to the font as "n64.fnt": every glyph it reads lies in a
// byte's slot with finite sizes and texture coordinates, and lines measure finite.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzCommon.h"
#include "base/Paths.h"
#include "render/Font.h"
#include "render/Texture.h"

// Any page size will do: the reader only divides by it.
static const float kPageWidth = 128.0f;
static const float kPageHeight = 64.0f;

static int page = -1;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    dataDir = FuzzScratchFolder("font");
    page = GetTexture("n64_0");
    textureTable.textures[page].width = kPageWidth;
    textureTable.textures[page].height = kPageHeight;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile(dataDir + "n64.fnt", data, size))
        return 0;
    Font reader(page);
    char line[kGlyphSlots] = {};
    for (int slot = 1; slot < kGlyphSlots; slot++) {
        line[slot - 1] = (char)slot;
        const Glyph* glyph = reader.glyphs[slot];
        if (!glyph)
            continue;
        const float values[] = {glyph->width, glyph->height, glyph->xOffset, glyph->yOffset, glyph->u0, glyph->u1,
            glyph->v0, glyph->v1, glyph->advanceExtra};
        for (float value : values)
            Check(std::isfinite(value));
    }
    Check(std::isfinite(reader.MeasureLine(line)));
    return 0;
}
