#pragma once
// An RGBA picture in memory with the few drawing operations the art needs:
// blending, shapes, scaled copies and PNG output.
#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

inline bool operator==(Rgba x, Rgba y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
inline bool operator!=(Rgba x, Rgba y)
{
    return !(x == y);
}

// The whole of text as a number; false (out untouched) when it is not one.
bool ParseNumber(const std::string& text, float* out);
// "#rrggbb" or "#rrggbbaa" (the '#' optional); false on anything else.
bool ParseHexColour(const std::string& text, Rgba* out);
// The colour with its red, green and blue scaled by factor (clamped), alpha kept.
Rgba Shade(Rgba c, float factor);
Rgba WithAlpha(Rgba c, int alpha);
Rgba Mix(Rgba a, Rgba b, float t);
// A packed game colour (red in the low byte) as Rgba.
Rgba FromPacked(uint32_t packed);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    Image() = default;
    Image(int w, int h, Rgba fill = Rgba{});

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgba Get(int x, int y) const { return Inside(x, y) ? pixels[y * width + x] : Rgba{}; }
    void Set(int x, int y, Rgba c)
    {
        if (Inside(x, y))
            pixels[y * width + x] = c;
    }
    // Source-over blending of c onto the pixel.
    void Blend(int x, int y, Rgba c);

    void FillRect(int x, int y, int w, int h, Rgba c);
    void BlendRect(int x, int y, int w, int h, Rgba c);
    // Rounded corners of radius r; pixels whose centre lies inside are painted.
    void FillRoundRect(int x, int y, int w, int h, int r, Rgba c);
    void FillDisc(float cx, float cy, float r, Rgba c);
    // A ring between radius r - halfWidth and r + halfWidth.
    void FillRing(float cx, float cy, float r, float halfWidth, Rgba c);
    // A band of width 2 * halfWidth from a to b, with round ends.
    void FillLine(float x0, float y0, float x1, float y1, float halfWidth, Rgba c);
    // Filled convex or concave polygon (even-odd rule on pixel centres).
    void FillPolygon(const std::vector<float>& xy, Rgba c);

    // Copies src blended at (x, y), each source pixel becoming scale x scale pixels;
    // a negative scale mirrors horizontally. tint multiplies every source pixel.
    void Draw(const Image& src, int x, int y, int scale = 1, Rgba tint = Rgba{255, 255, 255, 255});
    // Copies src without blending (the destination takes the source's alpha).
    void Paste(const Image& src, int x, int y);
    Image Crop(int x, int y, int w, int h) const;
    Image Scaled(int factor) const;
    Image MirroredX() const;
};

// Writes a PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const Image& image);
