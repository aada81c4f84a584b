#pragma once
// The game's one bitmap font: the glyphs of the binary BMFont file "n64.fnt",
// drawn as textured rectangles of its page "n64_0".
#include <cstddef>

#include "base/Types.h"

const int kGlyphSlots = 256; // one per byte value of a text
const int kPrintfMaxChars = 1023; // Font::Printf cuts longer output here
const int kTextLeft = 0; // DrawText flags
const int kTextRight = 1;
const int kTextCentre = 2;

// Sizes and offsets in pixels of the page.
struct Glyph {
    float width = 0.0f;
    float height = 0.0f;
    float xOffset = 0.0f; // rectangle start right of the pen
    float yOffset = 0.0f; // rectangle start below the line's top
    float u0 = 0.0f;
    float u1 = 0.0f;
    float v0 = 0.0f;
    float v1 = 0.0f;
    float advanceExtra = 0.0f; // xadvance minus width
};

class Font {
public:
    explicit Font(int textureIndex);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // (x, y) is the top of the first line at the alignment point; flags kText*.
    void DrawText(float x, float y, int flags, const char* text);
    // Sets the scale and colour, which stay, and draws the formatted text.
    void Printf(float x, float y, int flags, float scale, Colour colour, const char* format, ...)
        __attribute__((format(printf, 7, 8)));
    // The width of the text's first line at the current scale.
    float MeasureLine(const char* text) const;

    int texture = -1;
    Glyph* glyphs[kGlyphSlots] = {};
    float size = 8.0f; // line height at scale 1, pixels of the page
    float scale = 1.0f;
    float lineSpacing = 1.5f; // line advance over line height
    Colour colour = kWhite;

private:
    void ReadGlyphs(const unsigned char* bytes, size_t length);
};

// Created by LoadResources once the page is loaded.
extern Font* font;
