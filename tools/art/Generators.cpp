/*
 * Sprites are computed here from sizes, colours and other sprites. The shape makers fill a scratch
 * image, then test its alpha as a mask and write the final pixels with Set, so a translucent value
 * is stored exactly instead of being blended. MakeFramedIcon draws on top of what MakeButtonFrame
 * returns. MakeTitle reads its letters with LoadPixelFont, lays them out as a grid of letter
 * numbers, enlarges that grid twice with Scale2x and then colours each canvas pixel by looking
 * back into the grid.
 */
#include "Generators.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "PixelFont.h"

// Source alpha is cut at 128, so soft edges become a hard silhouette with one uniform alpha. The
// alpha argument is narrowed to a byte, so callers must keep it within 0 to 255.
Sprite MakeShadow(const std::string& name, const Sprite& source, int alpha)
{
    Sprite s;
    s.name = name;
    s.hotX = source.hotX;
    s.hotY = source.hotY;
    // A new image is transparent black, so pixels below the cut need no write.
    s.image = Image(source.image.width, source.image.height);
    for (int j = 0; j < s.image.height; j++)
        for (int i = 0; i < s.image.width; i++)
            if (source.image.Get(i, j).a >= 128)
                s.image.Set(i, j, Rgba{0, 0, 0, (uint8_t)alpha});
    return s;
}

Sprite MakeRoadArrow(const std::string& name, Rgba road, float paintMix)
{
    // The shaft covers rows 14 to 25 and the head rows 2 to 37, both centred on y = 20, half of h.
    // Changing one size means moving the other shapes as well.
    const int w = 64, h = 40;
    // Strokes stay at least 8 pixels thick: the arrow is drawn four times smaller
    // with nearest sampling, so thinner lines would break up.
    Sprite s;
    s.name = name;
    s.image = Image(w, h, WithAlpha(road, 0));
    s.hotX = w * 0.5f;
    s.hotY = h * 0.5f;
    // Starts fully transparent, so a nonzero alpha afterwards marks the arrow. The shaft and the
    // head overlap from x = 30 to 33, which leaves no seam between them.
    Image paint(w, h);
    // A light road takes dark paint (a negative mix): white on it would barely show.
    Rgba ink = paintMix > 0 ? Mix(road, Rgba{255, 255, 255, 255}, paintMix) : Mix(road, Rgba{0, 0, 0, 255}, -paintMix);
    // Mix interpolates alpha too, so a road colour that is not opaque would give translucent ink,
    // and ink with alpha 0 would fail the mask test below.
    ink.a = 255;
    paint.FillRect(4, 14, 30, 12, ink);
    paint.FillPolygon({30, 2, 62, 20, 30, 38}, ink);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            if (paint.Get(i, j).a)
                s.image.Set(i, j, ink);
    return s;
}

// Three layers go from the outside in: dark corners, white rim, shaded face. Each one replaces the
// pixels of the layer before, so the order matters.
Sprite MakeButtonFrame(const std::string& name, int w, int h)
{
    Sprite s;
    s.name = name;
    s.image = Image(w, h);
    const Rgba corner{24, 24, 32, 255}; // the menu behind the buttons is near black
    const int radius = 4;
    // Outside the rounded rim: paint the square corners dark.
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            s.image.Set(i, j, corner);
    Image inside(w, h);
    inside.FillRoundRect(0, 0, w, h, radius, Rgba{255, 255, 255, 255});
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            if (inside.Get(i, j).a)
                s.image.Set(i, j, Rgba{255, 255, 255, 235}); // the rim
    // The face is inset by 2 and its radius is smaller by 2, so both curves share a centre 4
    // pixels in and the rim keeps its thickness round the corners.
    Image face(w, h);
    face.FillRoundRect(2, 2, w - 4, h - 4, radius - 2, Rgba{255, 255, 255, 255});
    for (int j = 0; j < h; j++) {
        for (int i = 0; i < w; i++) {
            if (!face.Get(i, j).a)
                continue;
            // Top rows catch the light, the rest is shaded so that white text stands out.
            Rgba c = j < 2 + (h - 4) / 3 ? Rgba{255, 255, 255, 56} : Rgba{0, 0, 0, 40};
            // The face ends at row h - 3, so this darkens its last two rows. With h = 40 the gloss
            // covers rows 2 to 13, the shade rows 14 to 35 and the dark edge rows 36 and 37.
            if (j >= h - 4)
                c = Rgba{0, 0, 0, 80};
            s.image.Set(i, j, c);
        }
    }
    return s;
}

Sprite MakeFramedIcon(const std::string& name, int w, int h, const Sprite& icon)
{
    Sprite s = MakeButtonFrame(name, w, h);
    // Draw blends, so the frame shows through the clear parts of the icon. An odd remainder goes
    // to the right or bottom: an icon 41 wide in a frame of 64 starts at 11 and leaves 12.
    s.image.Draw(icon.image, (w - icon.image.width) / 2, (h - icon.image.height) / 2);
    return s;
}

// One Scale2x step on a grid of small integers (0 empty): rounds stair steps.
static std::vector<int> Scale2x(const std::vector<int>& src, int w, int h)
{
    // Cells beyond the grid read as empty, so letters touching the border are rounded like the
    // others.
    auto at = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : src[y * w + x]; };
    std::vector<int> out((size_t)w * h * 4);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            int p = at(x, y), a = at(x, y - 1), b = at(x + 1, y), c = at(x - 1, y), d = at(x, y + 1);
            // A corner takes its neighbours' value when the two cells meeting there agree and
            // differ from the opposite ones. With p = 0, a = c = 1 and b = d = 0, e0 becomes 1 and
            // the other three stay 0. Values are copied, not averaged, so each result is still a
            // valid letter number.
            int e0 = (c == a && c != d && a != b) ? a : p;
            int e1 = (a == b && a != c && b != d) ? b : p;
            int e2 = (d == c && d != b && c != a) ? c : p;
            int e3 = (b == d && b != a && d != c) ? d : p;
            out[(2 * y) * 2 * w + 2 * x] = e0;
            out[(2 * y) * 2 * w + 2 * x + 1] = e1;
            out[(2 * y + 1) * 2 * w + 2 * x] = e2;
            out[(2 * y + 1) * 2 * w + 2 * x + 1] = e3;
        }
    }
    return out;
}

// Every failure returns before halves is touched; on success the upper half is appended first,
// then the lower.
bool MakeTitle(const std::string& upperName, const std::string& lowerName, const std::string& lettersPath, int height,
    std::vector<Sprite>* halves, std::string* error)
{
    PixelFont letters;
    std::map<std::string, std::string> settings;
    int rows = 12;
    {
        // The drawing says how tall its letters are before any of them.
        std::ifstream probe(lettersPath);
        for (std::string line; std::getline(probe, line);)
            if (line.compare(0, 6, "rows: ") == 0)
                rows = atoi(line.c_str() + 6);
    }
    // atoi gives 0 for text that is not a number, so this range check catches that case as well.
    if (rows < 1 || rows > 64) {
        *error = lettersPath + ": 'rows: ' must give 1 to 64";
        return false;
    }
    if (!LoadPixelFont(lettersPath, &letters, error, rows, &settings))
        return false;
    // Indexing the map creates an empty string for a missing key, which the emptiness check
    // further down reports.
    std::string word = settings["word"];
    std::vector<Rgba> colours;
    std::istringstream list(settings["colours"]);
    for (std::string hex; list >> hex;) {
        Rgba c;
        if (!ParseHexColour(hex, &c)) {
            *error = lettersPath + ": bad colour " + hex;
            return false;
        }
        colours.push_back(c);
    }
    if (word.empty() || colours.empty()) {
        *error = lettersPath + ": needs 'word: ' and 'colours: ' lines";
        return false;
    }

    // The word at drawing size, each pixel holding its letter's number + 1.
    const int gap = 1;
    int w = 0;
    for (char c : word) {
        const PixelGlyph* g = letters.Find((unsigned char)c);
        if (!g) {
            *error = lettersPath + ": no letter '" + std::string(1, c) + "'";
            return false;
        }
        w += g->width + gap;
    }
    // Each letter added a gap after itself, and the last one is taken back: widths 7 and 5 give 7
    // + 1 + 5 + 1 - 1 = 13.
    w -= gap;
    std::vector<int> grid((size_t)w * rows, 0);
    int pen = 0;
    for (size_t k = 0; k < word.size(); k++) {
        // Find cannot return null here, because the measuring loop above has already looked up
        // each letter of the word.
        const PixelGlyph* g = letters.Find((unsigned char)word[k]);
        for (int j = 0; j < rows; j++)
            for (int i = 0; i < g->width; i++)
                if (g->bits[j * g->width + i])
                    grid[j * w + pen + i] = (int)k + 1;
        pen += g->width + gap;
    }
    grid = Scale2x(grid, w, rows);
    // The grid is already twice as large after the first step, so the doubled size must be passed.
    grid = Scale2x(grid, w * 2, rows * 2);
    int gw = w * 4, gh = rows * 4;

    // The shadow lies 2 pixels to the right and spreads 2 further, so it needs exactly this much
    // room beside the letters.
    const int margin = 4;
    int cw = gw + 2 * margin;
    cw += cw & 1;
    Image canvas(cw, height);
    int ox = margin, oy = (height - gh) / 2 - 1;
    auto letterAt = [&](int x, int y) {
        int gx = x - ox, gy = y - oy;
        return (gx < 0 || gy < 0 || gx >= gw || gy >= gh) ? 0 : grid[gy * gw + gx];
    };
    // The extra 1 in the limit widens the disc: for r = 2 the limit is 5, which admits the offset
    // (2, 1) but not (2, 2).
    auto nearInk = [&](int x, int y, int r) {
        for (int dy = -r; dy <= r; dy++)
            for (int dx = -r; dx <= r; dx++)
                if (dx * dx + dy * dy <= r * r + 1 && letterAt(x + dx, y + dy))
                    return true;
        return false;
    };
    const Rgba outline{36, 30, 64, 255};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < cw; x++) {
            // Shadow, outline and letter are written in this order with Set, so the later one wins
            // wherever they overlap.
            if (nearInk(x - 2, y - 3, 2))
                canvas.Set(x, y, Rgba{0, 0, 0, 110});
            if (nearInk(x, y, 2))
                canvas.Set(x, y, outline);
            int k = letterAt(x, y);
            if (!k)
                continue;
            // Letter numbers start at 1 because 0 means empty. The colours repeat when the word is
            // longer than the list.
            Rgba base = colours[(size_t)(k - 1) % colours.size()];
            float t = (float)(y - oy) / (float)gh; // 0 at the top of the letters
            Rgba c = t < 0.5f ? Mix(Mix(base, Rgba{255, 255, 255, 255}, 0.45f), base, t * 2)
                              : Mix(base, Shade(base, 0.72f), (t - 0.5f) * 2);
            if (!letterAt(x, y - 1) || !letterAt(x, y - 2))
                c = Mix(c, Rgba{255, 255, 255, 255}, 0.7f); // light on the upper edges
            else if (!letterAt(x, y + 1))
                c = Shade(c, 0.8f);
            // A colour given with eight digits may carry its own alpha; the letters are made
            // opaque regardless.
            c.a = 255;
            canvas.Set(x, y, c);
        }
    }
    // An odd height gives its spare row to the lower half: 65 splits into 32 and 33.
    int half = height / 2;
    Sprite upper, lower;
    upper.name = upperName;
    upper.image = canvas.Crop(0, 0, cw, half);
    lower.name = lowerName;
    lower.image = canvas.Crop(0, half, cw, height - half);
    upper.hotX = lower.hotX = cw * 0.5f;
    upper.hotY = half * 0.5f;
    lower.hotY = (height - half) * 0.5f;
    halves->push_back(upper);
    halves->push_back(lower);
    return true;
}
