/*
 * Runs a line-based drawing script and paints straight onto one image, so a later command covers
 * or blends over earlier ones. RunScene reads a line, resolves its colours through ParseColour and
 * its sprites through the context's map, then paints at once. The first command has to be
 * 'canvas', which creates the image the others draw on. An error stops the run with a file and
 * line message and leaves what was painted so far in the image.
 */
#include "Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/Math.h"
#include "base/Utils.h"

const float kDegrees = kPi / 180.0f;
const int kLevelCellWidth = 60; // design units of a level's grid cell
const int kLevelCellHeight = 64;

// The colours the game computes for its roads, lots and layers.
static bool GameColour(const std::string& kind, int k, Rgba* out)
{
    // Steps of 135 degrees set neighbouring indices far apart on the colour wheel. The hue goes to
    // HsvToRgb unreduced: k = 1 gives 374 and k = 6 gives 1049.
    int hue = 239 + 135 * k;
    if (kind == "lot" && k >= 0 && k <= 6)
        *out = FromPacked(HsvToRgb(hue, 30, 80));
    else if (kind == "lot" && k == 7)
        *out = Rgba{204, 204, 204, 255};
    else if (kind == "lot" && k == 8)
        *out = Rgba{91, 124, 201, 255};
    else if (kind == "lot" && k == 9)
        *out = Rgba{255, 255, 255, 255};
    else if (kind == "road" && k >= 0 && k <= 6)
        *out = FromPacked(HsvToRgb(hue, 75, 70));
    else if (kind == "bright" && k >= 0 && k <= 6)
        *out = FromPacked(HsvToRgb(hue, 75, 100));
    else if (kind == "layer" && k >= 0 && k <= 2) {
        static const Rgba kLayers[3] = {{56, 78, 102, 255}, {115, 134, 153, 255}, {172, 182, 191, 255}};
        *out = kLayers[k];
    } else
        return false;
    return true;
}

static bool ParseColour(const std::string& text, Rgba* out)
{
    size_t colon = text.find(':');
    int h = 0, s = 0, v = 0;
    // Tested before the named kinds, since an hsv colour also contains a colon. All three numbers
    // must convert; a malformed one falls through to GameColour, which knows no 'hsv' kind and
    // returns false.
    if (sscanf(text.c_str(), "hsv:%d/%d/%d", &h, &s, &v) == 3) {
        *out = FromPacked(HsvToRgb(h, s, v));
        return true;
    }
    if (colon != std::string::npos)
        return GameColour(text.substr(0, colon), std::atoi(text.c_str() + colon + 1), out);
    return ParseHexColour(text, out);
}

// Walks the canvas pixels around (x, y) and maps them back into the sprite, so an enlarged or
// turned sprite has no holes, as it could if sprite pixels were pushed forward. A negative scale
// mirrors the sprite left to right, because only u divides by the signed value.
void DrawSpriteTransformed(Image* image, const Sprite& sprite, float x, float y, float angle, float scale)
{
    const Image& src = sprite.image;
    float c = std::cos(angle), s = std::sin(angle);
    // Half the side of the square to search: the sprite's diagonal times the scale, with a margin.
    // That is enough at any angle while the hot spot lies inside the image. A 16x16 sprite at
    // scale 3 gives 3.01 * (22.6 + 1), about 71 pixels.
    float reach =
        (std::fabs(scale) + 0.01f) * (std::sqrt((float)(src.width * src.width + src.height * src.height)) + 1.0f);
    for (int j = (int)std::floor(y - reach); j <= (int)std::ceil(y + reach); j++) {
        for (int i = (int)std::floor(x - reach); i <= (int)std::ceil(x + reach); i++) {
            // Back from the pixel centre into the sprite's own pixels.
            float dx = i + 0.5f - x, dy = j + 0.5f - y;
            // Turns the offset by -angle, then undoes the scale. With angle 0, scale 3, x = 10 and
            // hotX = 8, canvas column 13 has dx = 3.5 and u = 9.17, so it shows sprite column 9.
            float u = (dx * c + dy * s) / scale + sprite.hotX;
            float v = (-dx * s + dy * c) / std::fabs(scale) + sprite.hotY;
            // Must come before the casts: (int) rounds towards zero, so a u of -0.5 would become
            // column 0 and widen the sprite's edge.
            if (u < 0 || v < 0 || u >= src.width || v >= src.height)
                continue;
            image->Blend(i, j, src.Get((int)u, (int)v));
        }
    }
}

static std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t k = 0; k < s.size(); k++) {
        if (s[k] == '\\' && k + 1 < s.size() && s[k + 1] == 'n') {
            out += '\n';
            k++;
        } else {
            out += s[k];
        }
    }
    return out;
}

bool RunScene(const std::string& path, const SceneContext& context, Image* image, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    // Number of the line being read, from 1; fail captures it by reference and so reports the
    // current line.
    size_t n = 0;
    auto fail = [&](const std::string& why) {
        *error = path + ":" + std::to_string(n) + ": " + why;
        return false;
    };
    auto sprite = [&](const std::string& name) -> const Sprite* {
        auto it = context.sprites->find(name);
        return it == context.sprites->end() ? nullptr : it->second;
    };
    for (std::string line; std::getline(in, line);) {
        n++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string cmd;
        if (!(words >> cmd) || cmd[0] == '#')
            continue;
        std::string colourText;
        Rgba colour;
        if (cmd == "canvas") {
            int w = 0, h = 0;
            words >> w >> h >> colourText;
            if (w <= 0 || h <= 0 || !ParseColour(colourText, &colour))
                return fail("canvas <w> <h> <colour>");
            *image = Image(w, h, colour);
        } else if (cmd == "rect" || cmd == "rrect") {
            int x, y, w, h, r = 0;
            words >> x >> y >> w >> h;
            if (cmd == "rrect")
                words >> r;
            words >> colourText;
            if (!words || !ParseColour(colourText, &colour))
                return fail(cmd + " needs a rectangle and a colour");
            if (cmd == "rect")
                image->BlendRect(x, y, w, h, colour);
            else
                image->FillRoundRect(x, y, w, h, r, colour);
        } else if (cmd == "disc" || cmd == "ring") {
            float cx, cy, r, hw = 0;
            words >> cx >> cy >> r;
            if (cmd == "ring")
                words >> hw;
            words >> colourText;
            if (!words || !ParseColour(colourText, &colour))
                return fail(cmd + " needs a centre, a radius and a colour");
            if (cmd == "disc")
                image->FillDisc(cx, cy, r, colour);
            else
                image->FillRing(cx, cy, r, hw, colour);
        } else if (cmd == "line") {
            float hw;
            words >> hw >> colourText;
            std::vector<float> xy;
            for (float v; words >> v;)
                xy.push_back(v);
            if (!ParseColour(colourText, &colour) || xy.size() < 4 || xy.size() % 2)
                return fail("line <halfWidth> <colour> <x0> <y0> <x1> <y1> ...");
            // Painted once per pixel so that a translucent path does not darken at its joints.
            Image band(image->width, image->height);
            // Successive segments share a point: six numbers give k = 0 and k = 2, the segments
            // from point 0 to 1 and from 1 to 2.
            for (size_t k = 0; k + 3 < xy.size(); k += 2)
                band.FillLine(xy[k], xy[k + 1], xy[k + 2], xy[k + 3], hw, Rgba{255, 255, 255, 255});
            for (int j = 0; j < image->height; j++)
                for (int i = 0; i < image->width; i++)
                    if (band.Get(i, j).a)
                        image->Blend(i, j, colour);
        } else if (cmd == "poly") {
            words >> colourText;
            std::vector<float> xy;
            for (float v; words >> v;)
                xy.push_back(v);
            if (!ParseColour(colourText, &colour) || xy.size() < 6 || xy.size() % 2)
                return fail("poly <colour> <x0> <y0> <x1> <y1> <x2> <y2> ...");
            image->FillPolygon(xy, colour);
        } else if (cmd == "mask" || cmd == "border") {
            int x, y, w, h, r, t = 0;
            words >> x >> y >> w >> h >> r;
            if (cmd == "border")
                words >> t >> colourText;
            if (!words || (cmd == "border" && !ParseColour(colourText, &colour)))
                return fail(cmd == "mask" ? "mask <x> <y> <w> <h> <radius>"
                                          : "border <x> <y> <w> <h> <radius> <thickness> <colour>");
            // Stencils the size of the canvas: outer marks the full rounded rectangle, inner the
            // same shape shrunk by t on each side. A 100x50 border with radius 8 and thickness 3
            // has an inner shape of 94x44 with radius 5. A mask uses only outer.
            Image outer(image->width, image->height), inner(image->width, image->height);
            outer.FillRoundRect(x, y, w, h, r, Rgba{255, 255, 255, 255});
            // The radius shrinks with the rim to keep its width even round the corners, and stops
            // at 0 when the rim is thicker than the radius.
            inner.FillRoundRect(x + t, y + t, w - 2 * t, h - 2 * t, std::max(0, r - t), Rgba{255, 255, 255, 255});
            for (int j = 0; j < image->height; j++)
                for (int i = 0; i < image->width; i++) {
                    if (cmd == "mask" && !outer.Get(i, j).a)
                        image->Set(i, j, Rgba{});
                    if (cmd == "border" && outer.Get(i, j).a && !inner.Get(i, j).a)
                        image->Set(i, j, colour);
                }
        } else if (cmd == "clear") {
            int x, y, w, h;
            words >> x >> y >> w >> h;
            if (!words)
                return fail("clear <x> <y> <w> <h>");
            image->FillRect(x, y, w, h, Rgba{});
        } else if (cmd == "sprite") {
            std::string name;
            float x, y, scale, degrees = 0;
            words >> name >> x >> y >> scale;
            if (!words)
                return fail("sprite <name> <x> <y> <scale> [<degrees>] [<tint>]");
            Rgba tint{255, 255, 255, 255};
            // Angle and tint may come in either order; an extra word is tried as a colour first,
            // then as a number.
            for (std::string extra; words >> extra;) {
                if (!ParseColour(extra, &tint) && !ParseNumber(extra, &degrees))
                    return fail("sprite: '" + extra + "' is neither an angle nor a colour");
            }
            const Sprite* s = sprite(name);
            if (!s)
                return fail("no sprite '" + name + "'");
            // The map's sprite is const and may be drawn again, so the tint goes onto a copy.
            // Channels multiply and divide by 255: 200 under a tint of 128 becomes 100, and a tint
            // of 255 changes nothing.
            Sprite tinted = *s;
            for (Rgba& px : tinted.image.pixels)
                px = Rgba{(uint8_t)(px.r * tint.r / 255), (uint8_t)(px.g * tint.g / 255),
                    (uint8_t)(px.b * tint.b / 255), (uint8_t)(px.a * tint.a / 255)};
            DrawSpriteTransformed(image, tinted, x, y, degrees * kDegrees, scale);
        } else if (cmd == "lot") {
            int x, y, w, h, scale;
            std::string name;
            words >> x >> y >> w >> h >> colourText >> name >> scale;
            const Sprite* s = sprite(name);
            if (!words || !ParseColour(colourText, &colour) || !s)
                return fail("lot <x> <y> <w> <h> <colour> <sprite> <scale>");
            image->FillRect(x, y, w + 1, h + 1, colour);
            // The level's tiling: one sprite per 16 pixels of its width in grid cells,
            // twice that for the double-size styles.
            int sw = s->image.width;
            int cells = sw / 16 * (scale == 6 ? 2 : 1);
            int stepX = cells * kLevelCellWidth, stepY = cells * kLevelCellHeight;
            // Buildings sit at the middle of their steps, and one is left out when its centre
            // would fall within 10 pixels of the far edge or beyond. With w = 300 and stepX = 120,
            // ox takes 60 and 180; 300 fails the test against 290.
            for (int oy = stepY / 2; oy < h - 10; oy += stepY)
                for (int ox = stepX / 2; ox < w - 10; ox += stepX)
                    image->Draw(s->image, x + ox - sw * scale / 2, y + oy - sw * scale / 2, scale);
        } else if (cmd == "car") {
            std::string body, shadow;
            float x, y, degrees, scale = 3;
            words >> body >> shadow >> x >> y >> degrees;
            const Sprite* b = sprite(body);
            const Sprite* s = sprite(shadow);
            if (!words || !b || !s)
                return fail("car <sprite> <shadowSprite> <x> <y> <degrees> [<scale>]");
            // Read after the test of words, so leaving the scale out is no error and the default
            // of 3 stands.
            words >> scale;
            // One sprite pixel is scale canvas pixels. The offset is not turned with the car, so
            // the shadow falls straight down the picture for any heading, and the body is then
            // painted over it.
            DrawSpriteTransformed(image, *s, x, y + scale, degrees * kDegrees, scale);
            DrawSpriteTransformed(image, *b, x, y, degrees * kDegrees, scale);
        } else if (cmd == "text") {
            int x, y, scale;
            std::string align;
            words >> x >> y >> scale >> colourText >> align;
            std::string rest;
            std::getline(words, rest);
            // getline leaves the blank after the align word in front of the text. Only that one is
            // removed, so further blanks indent the text.
            if (!rest.empty() && rest[0] == ' ')
                rest.erase(0, 1);
            if (!words.eof() && !words)
                return fail("text <x> <y> <scale> <colour> <align> <text>");
            if (!ParseColour(colourText, &colour))
                return fail("text: bad colour");
            TextAlign a = align == "right" ? kAlignRight : align == "centre" ? kAlignCentre : kAlignLeft;
            DrawPixelText(image, *context.font, x, y, Unescape(rest), scale, colour, a);
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        // Tested after the command has run, so that 'canvas' itself passes. It relies on the
        // caller handing in an empty image.
        if (image->width == 0)
            return fail("the script must start with 'canvas'");
    }
    return true;
}
