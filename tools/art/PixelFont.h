#pragma once
// The game's pixel font: read from its text drawing, packed into a page and
// written as a binary BMFont file; also used by the tool to letter its own pictures.
#include <map>
#include <string>
#include <vector>

#include "Image.h"

const int kFontLineHeight = 8; // pixels of the page per line at scale 1
const int kFontTopOffset = 2; // the game's reader takes 2 off every yoffset

struct PixelGlyph {
    int code = 0;
    int width = 0; // pixels
    int height = kFontLineHeight;
    int advance = 0; // pen movement in pixels
    int pageX = 0; // place in the page, set by BuildFontPage
    int pageY = 0;
    std::vector<uint8_t> bits; // width * height, 1 = ink
};

struct PixelFont {
    std::vector<PixelGlyph> glyphs;
    const PixelGlyph* Find(int code) const;
};

// Parses a text drawing of glyphs `rows` pixels tall; other "key: value" lines go into
// settings when it is given. False (with a message in error) on a malformed file.
bool LoadPixelFont(const std::string& path, PixelFont* font, std::string* error, int rows = kFontLineHeight,
    std::map<std::string, std::string>* settings = nullptr);
// Places every glyph on a page of white ink with alpha and returns it.
Image BuildFontPage(PixelFont* font);
// The BMFont binary file (version 3: info, common, pages, chars) for a page of the given size.
std::vector<uint8_t> BuildBmFont(const PixelFont& font, int pageWidth, int pageHeight, const std::string& pageFile);

enum TextAlign { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };
// Letters text into image with its top at y; returns the width in pixels of the widest line.
int DrawPixelText(Image* image, const PixelFont& font, int x, int y, const std::string& text, int scale, Rgba colour,
    TextAlign align = kAlignLeft);
int MeasurePixelText(const PixelFont& font, const std::string& line, int scale);
