/*
 * A text drawing becomes glyph bitmaps, then a page image, then a binary font description. The
 * calls must come in that order: LoadPixelFont fills the glyphs, BuildFontPage stores each one's
 * place in the font, and BuildBmFont writes those places out. Measuring and drawing text work from
 * the bitmaps alone and need no page. Page, export and text drawing all take glyphs to be
 * kFontLineHeight rows tall, so a font loaded with another row count has to be read through its
 * bits directly.
 */
#include "PixelFont.h"
#include "TextLines.h"

#include <algorithm>
#include <fstream>
#include <sstream>

// Page layout: glyphs sit in rows with one clear pixel around each, so that a scaled
// glyph never samples its neighbour.
const int kGlyphGap = 1;

// Returns null for a character without a glyph. The pointer refers into the vector and becomes
// invalid when glyphs are added.
const PixelGlyph* PixelFont::Find(int code) const
{
    for (const PixelGlyph& g : glyphs)
        if (g.code == code)
            return &g;
    return nullptr;
}

// Empty cells are kept, so the number of parts is one more than the number of bars; even an empty
// row gives one part. Carriage returns are dropped so that they do not count towards a glyph's
// width.
static std::vector<std::string> SplitBars(const std::string& row)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : row) {
        if (c == '|') {
            parts.push_back(current);
            current.clear();
        } else if (c != '\r') {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

// Glyphs are appended to whatever the font holds, and a failure part of the way through leaves
// those already added. Callers should discard the font when this returns false.
bool LoadPixelFont(const std::string& path, PixelFont* font, std::string* error, int rows,
    std::map<std::string, std::string>* settings)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(path, &lines, error))
        return false;

    for (size_t n = 0; n < lines.size(); n++) {
        const std::string& line = lines[n];
        // A leading # marks a comment just between blocks. Glyph rows may begin with # as ink,
        // because the loop jumps over them after reading a block.
        if (line.empty() || line[0] == '#')
            continue;
        size_t colon = line.find(": ");
        // A chars: line is excluded first, since its character list could itself contain a colon
        // and a space. Without a settings map such key lines fall through to the error below.
        if (settings && line.compare(0, 6, "chars:") != 0 && colon != std::string::npos) {
            (*settings)[line.substr(0, colon)] = line.substr(colon + 2);
            continue;
        }
        if (line.compare(0, 6, "chars:") != 0) {
            *error = path + ":" + std::to_string(n + 1) + ": expected a chars: line";
            return false;
        }
        // Everything after the colon counts, spaces included: "chars: AB" announces three glyphs,
        // the first of them a space.
        std::string chars = line.substr(6);
        if (!chars.empty() && chars.back() == '\r')
            chars.pop_back();
        // n + rows is the index of the block's last row. With 10 lines and 8 rows, a header at
        // index 1 just fits and one at index 2 does not.
        if (n + rows >= lines.size()) {
            *error = path + ":" + std::to_string(n + 1) + ": glyph rows missing";
            return false;
        }
        // The block's glyphs are all added before its rows are read, so the references taken below
        // stay valid while bits are filled in.
        size_t first = font->glyphs.size();
        for (char c : chars) {
            PixelGlyph g;
            // Going through unsigned char keeps codes above 127 positive, matching how the text
            // functions call Find.
            g.code = (unsigned char)c;
            g.height = rows;
            font->glyphs.push_back(g);
        }
        for (int row = 0; row < rows; row++) {
            size_t lineNo = n + 1 + row;
            std::vector<std::string> parts = SplitBars(lines[lineNo]);
            if (parts.size() != chars.size()) {
                *error = path + ":" + std::to_string(lineNo + 1) + ": " + std::to_string(parts.size()) +
                    " glyphs for " + std::to_string(chars.size()) + " chars";
                return false;
            }
            for (size_t k = 0; k < parts.size(); k++) {
                PixelGlyph& g = font->glyphs[first + k];
                // The first row fixes the width of each glyph and the remaining rows must agree,
                // so bits ends up with exactly width * height entries in row order.
                if (row == 0)
                    g.width = (int)parts[k].size();
                if ((int)parts[k].size() != g.width) {
                    *error = path + ":" + std::to_string(lineNo + 1) + ": ragged glyph '" +
                        std::string(1, (char)g.code) + "'";
                    return false;
                }
                for (char p : parts[k]) {
                    if (p != '#' && p != '.') {
                        *error = path + ":" + std::to_string(lineNo + 1) + ": stray character in a glyph";
                        return false;
                    }
                    g.bits.push_back(p == '#' ? 1 : 0);
                }
            }
        }
        // One clear column is added to the width so that neighbouring letters do not touch.
        for (size_t k = first; k < font->glyphs.size(); k++)
            font->glyphs[k].advance = font->glyphs[k].width + 1;
        // Skips the rows just read; the loop's own increment then moves past the header line.
        n += rows;
    }
    // Checked once everything is loaded, because the same character may appear in two different
    // blocks.
    for (size_t a = 0; a < font->glyphs.size(); a++)
        for (size_t b = a + 1; b < font->glyphs.size(); b++)
            if (font->glyphs[a].code == font->glyphs[b].code) {
                *error = path + ": glyph '" + std::string(1, (char)font->glyphs[a].code) + "' drawn twice";
                return false;
            }
    return true;
}

Image BuildFontPage(PixelFont* font)
{
    const int pageWidth = 128;
    int x = kGlyphGap, y = kGlyphGap;
    for (PixelGlyph& g : font->glyphs) {
        // A glyph that would leave no clear column at the right edge starts a new row, 9 pixels
        // further down.
        if (x + g.width + kGlyphGap > pageWidth) {
            x = kGlyphGap;
            y += kFontLineHeight + kGlyphGap;
        }
        g.pageX = x;
        g.pageY = y;
        x += g.width + kGlyphGap;
    }
    // Doubles until the last row and its gap fit: a third row starts at y = 19 and needs 28, so
    // the page is 32 high.
    int pageHeight = 16;
    while (pageHeight < y + kFontLineHeight + kGlyphGap)
        pageHeight *= 2;
    // Clear pixels are white as well, so filtering at a glyph's edge fades the alpha without
    // darkening the colour.
    Image page(pageWidth, pageHeight, Rgba{255, 255, 255, 0});
    for (const PixelGlyph& g : font->glyphs)
        for (int j = 0; j < kFontLineHeight; j++)
            for (int i = 0; i < g.width; i++)
                if (g.bits[j * g.width + i])
                    page.Set(g.pageX + i, g.pageY + j, Rgba{255, 255, 255, 255});
    return page;
}

static void PutU8(std::vector<uint8_t>* out, int v)
{
    out->push_back((uint8_t)v);
}
// The low byte goes first: 300 is written as 44, 1.
static void PutU16(std::vector<uint8_t>* out, int v)
{
    out->push_back((uint8_t)(v & 255));
    out->push_back((uint8_t)((v >> 8) & 255));
}
static void PutU32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int k = 0; k < 4; k++)
        out->push_back((uint8_t)((v >> (8 * k)) & 255));
}
// The length covers the data alone, not the five bytes of type and length before it.
static void PutBlock(std::vector<uint8_t>* out, int type, const std::vector<uint8_t>& data)
{
    PutU8(out, type);
    PutU32(out, (uint32_t)data.size());
    out->insert(out->end(), data.begin(), data.end());
}

// Fields have no names or tags inside a block, so their order and widths are the format and must
// not change. Glyph places come from BuildFontPage, and the page size given here should be that of
// the image it returned.
std::vector<uint8_t> BuildBmFont(const PixelFont& font, int pageWidth, int pageHeight, const std::string& pageFile)
{
    std::vector<uint8_t> out = {'B', 'M', 'F', 3};

    std::vector<uint8_t> info;
    PutU16(&info, kFontLineHeight); // font size
    PutU8(&info, 0); // no smoothing, not unicode, not italic or bold
    PutU8(&info, 0); // ANSI charset
    PutU16(&info, 100); // no vertical stretch
    PutU8(&info, 1); // no supersampling
    for (int k = 0; k < 4; k++)
        PutU8(&info, 0); // padding up, right, down, left
    PutU8(&info, kGlyphGap); // spacing horizontal
    PutU8(&info, kGlyphGap); // spacing vertical
    PutU8(&info, 0); // no outline
    for (char c : std::string("Quilmora Pixel"))
        PutU8(&info, c);
    // The name has no length of its own; this zero ends it, as the one after the page file name
    // does below.
    PutU8(&info, 0);
    PutBlock(&out, 1, info);

    std::vector<uint8_t> common;
    PutU16(&common, kFontLineHeight); // line height
    PutU16(&common, kFontTopOffset + 6); // base: caps stand on the sixth row
    PutU16(&common, pageWidth);
    PutU16(&common, pageHeight);
    PutU16(&common, 1); // one page
    PutU8(&common, 0); // not packed
    PutU8(&common, 0); // alpha holds the glyph
    PutU8(&common, 4); // red, green, blue set to one
    PutU8(&common, 4);
    PutU8(&common, 4);
    PutBlock(&out, 2, common);

    std::vector<uint8_t> pages(pageFile.begin(), pageFile.end());
    pages.push_back(0);
    PutBlock(&out, 3, pages);

    std::vector<uint8_t> chars;
    // Each glyph takes 20 bytes. No count is written, since a reader gets it by dividing the block
    // length by 20.
    for (const PixelGlyph& g : font.glyphs) {
        PutU32(&chars, (uint32_t)g.code);
        PutU16(&chars, g.pageX);
        PutU16(&chars, g.pageY);
        PutU16(&chars, g.width);
        PutU16(&chars, kFontLineHeight);
        PutU16(&chars, 0); // xoffset
        PutU16(&chars, kFontTopOffset); // yoffset
        PutU16(&chars, g.advance);
        PutU8(&chars, 0); // page
        PutU8(&chars, 15); // all channels
    }
    PutBlock(&out, 4, chars);
    return out;
}

// Stops at the first line break and skips characters without a glyph, as drawing does, so both
// agree on the width. The clear column after the last letter is included: advances of 6 and 4 at
// scale 3 give 30.
int MeasurePixelText(const PixelFont& font, const std::string& line, int scale)
{
    int w = 0;
    for (char c : line) {
        if (c == '\n')
            break;
        if (const PixelGlyph* g = font.Find((unsigned char)c))
            w += g->advance;
    }
    return w * scale;
}

int DrawPixelText(
    Image* image, const PixelFont& font, int x, int y, const std::string& text, int scale, Rgba colour, TextAlign align)
{
    int widest = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        int w = MeasurePixelText(font, line, scale);
        widest = std::max(widest, w);
        // Each line is aligned by itself, with x as its left edge, right edge or centre. For x =
        // 100 and a width of 30 the pen starts at 100, 70 or 85.
        int pen = align == kAlignLeft ? x : align == kAlignRight ? x - w : x - w / 2;
        for (char c : line) {
            const PixelGlyph* g = font.Find((unsigned char)c);
            if (!g)
                continue;
            // Every ink pixel becomes a separate scale x scale square. The squares of a glyph do
            // not overlap, so a translucent colour stays even.
            for (int j = 0; j < kFontLineHeight; j++)
                for (int i = 0; i < g->width; i++)
                    if (g->bits[j * g->width + i])
                        image->BlendRect(pen + i * scale, y + j * scale, scale, scale, colour);
            pen += g->advance * scale;
        }
        // Lines are one and a half glyph heights apart, 12 pixels at scale 1. An empty line moves
        // down by the same amount.
        y += kFontLineHeight * scale * 3 / 2;
    }
    return widest;
}
