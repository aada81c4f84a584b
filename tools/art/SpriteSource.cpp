/*
 * Loads sprites written as text: a palette maps single characters to colours, and a sprite's rows
 * spell out its pixels with them. The palette has to be loaded first, because LoadSpriteFile looks
 * up row characters in it while building the image. A block is collected whole, then checked and
 * turned into pixels, and last given its shadow and hot spot. An error stops the load with a
 * message and leaves entries read before it in the caller's palette or vector.
 */
#include "SpriteSource.h"
#include "TextLines.h"

#include <fstream>
#include <sstream>

// line counts from 1, so callers holding a vector index add 1 to it.
static std::string Where(const std::string& path, size_t line)
{
    return path + ":" + std::to_string(line) + ": ";
}

static std::string StripComment(const std::string& line)
{
    size_t hash = line.find(';');
    std::string s = line.substr(0, hash);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
        s.pop_back();
    return s;
}

bool LoadPalette(const std::string& path, Palette* palette, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    size_t n = 0;
    for (std::string line; std::getline(in, line);) {
        n++;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(StripComment(line));
        std::string key, hex;
        words >> key >> hex;
        if (key.empty())
            continue;
        Rgba c;
        // A key is one character because a row spends one character per pixel, and '.' is taken by
        // clear pixels.
        if (key.size() != 1 || key[0] == '.' || !ParseHexColour(hex, &c)) {
            *error = Where(path, n) + "expected '<char> <#rrggbb[aa]>'";
            return false;
        }
        // Also catches a key that was in the palette before this call, so a second file cannot
        // redefine one.
        if (palette->count(key[0])) {
            *error = Where(path, n) + "'" + key + "' defined twice";
            return false;
        }
        (*palette)[key[0]] = c;
    }
    return true;
}

bool LoadSpriteFile(const std::string& path, const Palette& palette, std::vector<Sprite>* sprites, std::string* error)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(path, &lines, error))
        return false;

    for (size_t n = 0; n < lines.size(); n++) {
        std::string line = StripComment(lines[n]);
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word != "sprite") {
            *error = Where(path, n + 1) + "expected 'sprite <name>'";
            return false;
        }
        Sprite sprite;
        words >> sprite.name;
        bool centred = false;
        int shadowDx = 0, shadowDy = 0, shadowAlpha = 0;
        while (words >> word) {
            if (word == "hot") {
                std::string x;
                words >> x;
                std::string y;
                // Only noted here, as the size is not known until the rows are read.
                if (x == "centre") {
                    centred = true;
                } else if (!(words >> y) || !ParseNumber(x, &sprite.hotX) || !ParseNumber(y, &sprite.hotY)) {
                    *error = Where(path, n + 1) + "expected 'hot <x> <y>' or 'hot centre'";
                    return false;
                }
            } else if (word == "shadow") {
                words >> shadowDx >> shadowDy >> shadowAlpha;
            } else {
                *error = Where(path, n + 1) + "unknown option '" + word + "'";
                return false;
            }
        }
        if (sprite.name.empty()) {
            *error = Where(path, n + 1) + "sprite without a name";
            return false;
        }

        // A copy, so that 'pal' lines end with this sprite. They may replace a shared colour,
        // unlike a repeat in the palette file.
        Palette local = palette;
        std::vector<std::string> rows;
        size_t start = n;
        // Shares n with the outer loop, which goes on after the 'end' line. Rows keep any ';' they
        // contain, since only 'pal' lines pass through StripComment here.
        for (n++; n < lines.size(); n++) {
            std::string row = lines[n];
            while (!row.empty() && (row.back() == '\r' || row.back() == ' '))
                row.pop_back();
            if (row == "end")
                break;
            if (row.compare(0, 4, "pal ") == 0) {
                std::istringstream p(StripComment(row.substr(4)));
                std::string key, hex;
                p >> key >> hex;
                Rgba c;
                if (key.size() != 1 || key[0] == '.' || !ParseHexColour(hex, &c)) {
                    *error = Where(path, n + 1) + "expected 'pal <char> <#colour>'";
                    return false;
                }
                local[key[0]] = c;
                continue;
            }
            // A pixel row therefore cannot begin with '#'.
            if (row.empty() || row[0] == '#')
                continue;
            rows.push_back(row);
        }
        if (n >= lines.size()) {
            *error = Where(path, start + 1) + "sprite '" + sprite.name + "' has no 'end'";
            return false;
        }
        if (rows.empty()) {
            *error = Where(path, start + 1) + "sprite '" + sprite.name + "' has no pixels";
            return false;
        }
        int w = (int)rows[0].size(), h = (int)rows.size();
        sprite.image = Image(w, h);
        for (int j = 0; j < h; j++) {
            if ((int)rows[j].size() != w) {
                *error = Where(path, start + 2 + j) + "sprite '" + sprite.name + "' row " + std::to_string(j) + " is " +
                    std::to_string(rows[j].size()) + " wide, not " + std::to_string(w);
                return false;
            }
            for (int i = 0; i < w; i++) {
                char c = rows[j][i];
                if (c == '.')
                    continue;
                auto it = local.find(c);
                if (it == local.end()) {
                    *error = Where(path, start + 2 + j) + "sprite '" + sprite.name + "' uses unknown colour '" +
                        std::string(1, c) + "'";
                    return false;
                }
                sprite.image.Set(i, j, it->second);
            }
        }
        // Added at the image's own size, so a shadow reaching past the edge is cut off and w and h
        // still hold for the centring below.
        if (shadowAlpha > 0)
            AddDropShadow(&sprite.image, shadowDx, shadowDy, shadowAlpha);
        if (centred) {
            sprite.hotX = w * 0.5f;
            sprite.hotY = h * 0.5f;
        }
        sprites->push_back(sprite);
    }
    return true;
}

void AddDropShadow(Image* image, int dx, int dy, int alpha)
{
    Image shadow(image->width, image->height);
    // A shadow pixel looks back to its source: with dx = 1 and dy = 2, (5, 5) is dark if (4, 3)
    // has alpha 128 or more. Near the edges this asks Get for coordinates outside the image.
    for (int j = 0; j < image->height; j++)
        for (int i = 0; i < image->width; i++)
            if (image->Get(i - dx, j - dy).a >= 128)
                shadow.Set(i, j, Rgba{0, 0, 0, (uint8_t)alpha});
    // The sprite goes over the finished shadow; building that in a separate image keeps new shadow
    // pixels from counting as sprite.
    shadow.Draw(*image, 0, 0);
    *image = shadow;
}
