/*
 * Pixels are stored row by row with colour not multiplied by alpha. Set and Blend ignore
 * coordinates outside the picture, so shapes and copies may overhang its edges. The curved and
 * polygonal shapes test pixel centres without softening their edges and pass each hit to Blend.
 * Scaled and MirroredX index the pixel array directly and rely on width and height matching its
 * size.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <stb/stb_image_write.h>

static int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseNumber(const std::string& text, float* out)
{
    char* end = nullptr;
    float v = strtof(text.c_str(), &end);
    // An empty string also leaves end at a terminator, so it needs its own test. For "12px" the
    // parse stops at the p and the text is rejected.
    if (text.empty() || *end != 0)
        return false;
    *out = v;
    return true;
}

// All digits are checked before out is written, so a bad string leaves the colour unchanged.
bool ParseHexColour(const std::string& text, Rgba* out)
{
    std::string s = (!text.empty() && text[0] == '#') ? text.substr(1) : text;
    if (s.size() != 6 && s.size() != 8)
        return false;
    int v[8] = {};
    for (size_t i = 0; i < s.size(); i++) {
        v[i] = HexDigit(s[i]);
        if (v[i] < 0)
            return false;
    }
    // Two digits make a byte, the high one first: "1f" gives 1 * 16 + 15 = 31.
    out->r = (uint8_t)(v[0] * 16 + v[1]);
    out->g = (uint8_t)(v[2] * 16 + v[3]);
    out->b = (uint8_t)(v[4] * 16 + v[5]);
    out->a = s.size() == 8 ? (uint8_t)(v[6] * 16 + v[7]) : 255;
    return true;
}

// Clamping has to come before the cast, since converting a float outside the byte range is
// undefined.
static uint8_t ClampByte(float v)
{
    return (uint8_t)std::max(0.0f, std::min(255.0f, std::round(v)));
}

Rgba Shade(Rgba c, float factor)
{
    return Rgba{ClampByte(c.r * factor), ClampByte(c.g * factor), ClampByte(c.b * factor), c.a};
}

Rgba WithAlpha(Rgba c, int alpha)
{
    c.a = (uint8_t)std::max(0, std::min(255, alpha));
    return c;
}

// t = 0 gives a and t = 1 gives b, alpha included. t itself is not limited; values beyond 0 to 1
// extrapolate until the channels clamp.
Rgba Mix(Rgba a, Rgba b, float t)
{
    return Rgba{ClampByte(a.r + (b.r - a.r) * t), ClampByte(a.g + (b.g - a.g) * t), ClampByte(a.b + (b.b - a.b) * t),
        ClampByte(a.a + (b.a - a.a) * t)};
}

// The bytes from low to high are red, green, blue and alpha: 0x80FF0010 becomes r 16, g 0, b 255,
// a 128.
Rgba FromPacked(uint32_t packed)
{
    return Rgba{(uint8_t)(packed & 255), (uint8_t)((packed >> 8) & 255), (uint8_t)((packed >> 16) & 255),
        (uint8_t)(packed >> 24)};
}

// The size is multiplied as size_t so that a large page does not overflow int. Neither dimension
// may be negative.
Image::Image(int w, int h, Rgba fill) : width(w), height(h), pixels((size_t)w * h, fill) { }

void Image::Blend(int x, int y, Rgba c)
{
    if (!Inside(x, y) || c.a == 0)
        return;
    Rgba& d = pixels[y * width + x];
    // An opaque source or an empty destination needs no arithmetic, and copying keeps the colour
    // free of rounding.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    float sa = c.a / 255.0f;
    float da = d.a / 255.0f;
    // Dividing by the combined alpha returns the channels to unmultiplied form. Alpha 128 over
    // alpha 128 gives about 0.502 + 0.502 * 0.498 = 0.752, stored as 192.
    float oa = sa + da * (1 - sa);
    auto channel = [&](uint8_t s, uint8_t dd) { return ClampByte((s * sa + dd * da * (1 - sa)) / oa); };
    d = Rgba{channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), ClampByte(oa * 255)};
}

// Overwrites with Set, so a colour with alpha 0 erases; BlendRect would leave the pixels as they
// were.
void Image::FillRect(int x, int y, int w, int h, Rgba c)
{
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            Set(i, j, c);
}

void Image::BlendRect(int x, int y, int w, int h, Rgba c)
{
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            Blend(i, j, c);
}

void Image::FillRoundRect(int x, int y, int w, int h, int r, Rgba c)
{
    for (int j = y; j < y + h; j++) {
        for (int i = x; i < x + w; i++) {
            // Distance from the pixel centre to the nearest point of the inner rectangle.
            float px = i + 0.5f, py = j + 0.5f;
            // Clamping to the inner rectangle gives distance 0 everywhere but near the border.
            // With r = 4 at the origin, pixel (0, 0) has squared distance 24.5 against 16 and is
            // left out, while (1, 1) has 12.5 and is painted.
            float nx = std::max((float)x + r, std::min(px, (float)(x + w - r)));
            float ny = std::max((float)y + r, std::min(py, (float)(y + h - r)));
            float dx = px - nx, dy = py - ny;
            if (dx * dx + dy * dy <= (float)r * r)
                Blend(i, j, c);
        }
    }
}

void Image::FillDisc(float cx, float cy, float r, Rgba c)
{
    // A ring centred on half the radius and reaching half the radius each way spans 0 to r, which
    // is the whole disc.
    FillRing(cx, cy, r * 0.5f, r * 0.5f, c);
}

void Image::FillRing(float cx, float cy, float r, float halfWidth, Rgba c)
{
    // When halfWidth exceeds r the hole vanishes, and the zero limit makes that a full disc.
    float outer = r + halfWidth, inner = std::max(0.0f, r - halfWidth);
    for (int j = (int)std::floor(cy - outer); j <= (int)std::ceil(cy + outer); j++) {
        for (int i = (int)std::floor(cx - outer); i <= (int)std::ceil(cx + outer); i++) {
            float dx = i + 0.5f - cx, dy = j + 0.5f - cy;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d <= outer && d >= inner)
                Blend(i, j, c);
        }
    }
}

void Image::FillLine(float x0, float y0, float x1, float y1, float halfWidth, Rgba c)
{
    float minX = std::min(x0, x1) - halfWidth, maxX = std::max(x0, x1) + halfWidth;
    float minY = std::min(y0, y1) - halfWidth, maxY = std::max(y0, y1) + halfWidth;
    float dx = x1 - x0, dy = y1 - y0;
    float len2 = dx * dx + dy * dy;
    for (int j = (int)std::floor(minY); j <= (int)std::ceil(maxY); j++) {
        for (int i = (int)std::floor(minX); i <= (int)std::ceil(maxX); i++) {
            float px = i + 0.5f - x0, py = j + 0.5f - y0;
            // t is the nearest position along the segment, held within 0 to 1, which rounds the
            // ends. A segment of zero length takes t = 0 and becomes a dot instead of dividing by
            // zero.
            float t = len2 > 0 ? std::max(0.0f, std::min(1.0f, (px * dx + py * dy) / len2)) : 0.0f;
            float ex = px - t * dx, ey = py - t * dy;
            if (ex * ex + ey * ey <= halfWidth * halfWidth)
                Blend(i, j, c);
        }
    }
}

// xy holds x and y in turn, and the last point joins back to the first. Fewer than three points
// draw nothing.
void Image::FillPolygon(const std::vector<float>& xy, Rgba c)
{
    size_t n = xy.size() / 2;
    if (n < 3)
        return;
    float minY = xy[1], maxY = xy[1];
    for (size_t k = 0; k < n; k++) {
        minY = std::min(minY, xy[2 * k + 1]);
        maxY = std::max(maxY, xy[2 * k + 1]);
    }
    for (int j = (int)std::floor(minY); j <= (int)std::ceil(maxY); j++) {
        float py = j + 0.5f;
        std::vector<float> xs;
        for (size_t k = 0; k < n; k++) {
            float ax = xy[2 * k], ay = xy[2 * k + 1];
            float bx = xy[2 * ((k + 1) % n)], by = xy[2 * ((k + 1) % n) + 1];
            // An edge includes its smaller y but not its larger one. A corner where the outline
            // passes through is thus counted once, crossings come in pairs, and a horizontal edge
            // is skipped before it could divide by zero.
            if ((ay <= py && by > py) || (by <= py && ay > py))
                xs.push_back(ax + (py - ay) / (by - ay) * (bx - ax));
        }
        std::sort(xs.begin(), xs.end());
        // Pixels between the first and second crossing are inside, then between the third and
        // fourth, and so on. Crossings at 30 and 61.1 paint columns 30 to 60, whose centres lie
        // between them.
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int i = (int)std::ceil(xs[k] - 0.5f); i + 0.5f < xs[k + 1]; i++)
                Blend(i, j, c);
    }
}

void Image::Draw(const Image& src, int x, int y, int scale, Rgba tint)
{
    bool mirror = scale < 0;
    int s = std::abs(scale);
    if (s == 0)
        return;
    for (int j = 0; j < src.height; j++) {
        for (int i = 0; i < src.width; i++) {
            Rgba p = src.pixels[j * src.width + i];
            // The products are computed as int and truncated: 200 with a tint of 128 gives 100,
            // and a tint of 255 changes nothing.
            p = Rgba{(uint8_t)(p.r * tint.r / 255), (uint8_t)(p.g * tint.g / 255), (uint8_t)(p.b * tint.b / 255),
                (uint8_t)(p.a * tint.a / 255)};
            // Mirroring changes just the target column, so the copy covers the same rectangle
            // either way round.
            int di = mirror ? src.width - 1 - i : i;
            for (int v = 0; v < s; v++)
                for (int u = 0; u < s; u++)
                    Blend(x + di * s + u, y + j * s + v, p);
        }
    }
}

// Clear source pixels are written too and erase what was there, unlike with Draw.
void Image::Paste(const Image& src, int x, int y)
{
    for (int j = 0; j < src.height; j++)
        for (int i = 0; i < src.width; i++)
            Set(x + i, y + j, src.pixels[j * src.width + i]);
}

// The rectangle may reach outside the picture; Get supplies transparent pixels there.
Image Image::Crop(int x, int y, int w, int h) const
{
    Image out(w, h);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            out.Set(i, j, Get(x + i, y + j));
    return out;
}

// factor must be positive. Integer division finds the source pixel: with factor 4, columns 8 to 11
// all read column 2.
Image Image::Scaled(int factor) const
{
    Image out(width * factor, height * factor);
    for (int j = 0; j < out.height; j++)
        for (int i = 0; i < out.width; i++)
            out.pixels[j * out.width + i] = pixels[(j / factor) * width + i / factor];
    return out;
}

Image Image::MirroredX() const
{
    Image out(width, height);
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++)
            out.pixels[j * width + i] = pixels[j * width + (width - 1 - i)];
    return out;
}

bool WritePng(const std::string& path, const Image& image)
{
    // The pixel array is handed over as raw bytes, so Rgba must remain four bytes in the order r,
    // g, b, a.
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4) != 0;
}
