// quilmora_art: builds the game's pictures from their sources in assets/.
//   quilmora_art <assets folder> <data folder> <contact sheet png>
// Writes sprites.png + sprites.xml, blurbm.png + blurb.xml, n64.fnt + n64_0.png into
// the data folder and a labelled contact sheet of every sprite for review (the build
// puts it at build/art_contact_sheet.png). The same sources always give the same bytes.
//   quilmora_art --crop <png> <x> <y> <w> <h> <zoom> <out png>
// cuts a part of a picture out, enlarged, for a closer look at the sheet.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <stb/stb_image.h>

#include "Atlas.h"
#include "Generators.h"
#include "PixelFont.h"
#include "Scene.h"
#include "SpriteSource.h"

namespace fs = std::filesystem;

const int kTitleHeight = 64; // both halves of the title together, in pixels

// Replaces an existing file. Binary mode keeps the bytes as given on each platform; a failed open
// leaves the stream in error, so the write does nothing and the result is false.
static bool WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)data, (std::streamsize)size);
    return (bool)out;
}

// Returns the exit code 1, so that main and CropForReview can report and leave in one statement.
static int Fail(const std::string& message)
{
    fprintf(stderr, "quilmora_art: %s\n", message.c_str());
    return 1;
}

// The atlas list: one sprite per line in atlas order, either the name of a drawn
// sprite or a rule that makes one (see assets/art/atlas.txt).
static bool BuildAtlasList(const std::string& path, const std::string& artDir,
    const std::map<std::string, const Sprite*>& drawn, const PixelFont* font, std::vector<Sprite>* made,
    std::vector<std::string>* order, std::set<std::string>* used, std::string* error)
{
    // A false return comes with a message in error; made, order and used may then be partly
    // filled, and main gives up.
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    made->reserve(256); // pointers into it are kept
    size_t n = 0;
    // Looks up a drawn sprite and notes it as used, which main checks at the end. Scene scripts
    // get their sprites from a map of their own, so a sprite that only a script draws is not noted
    // here.
    auto source = [&](const std::string& name) -> const Sprite* {
        auto it = drawn.find(name);
        if (it == drawn.end())
            return nullptr;
        used->insert(name);
        return it->second;
    };
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in a message is the line in the file.
        n++;
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#')
            continue;
        std::string where = path + ":" + std::to_string(n) + ": ";
        std::string name;
        if (first == "shadow") {
            std::string of;
            // A missing or unreadable number leaves 0 here, so the check below catches a short
            // line as well as a bad value. The rules further down start their numbers at 0 for the
            // same reason.
            int alpha = 0;
            words >> name >> of >> alpha;
            const Sprite* s = source(of);
            if (!s || alpha <= 0) {
                *error = where + "shadow <name> <drawn sprite> <alpha>";
                return false;
            }
            made->push_back(MakeShadow(name, *s, alpha));
        } else if (first == "arrow") {
            std::string hex;
            float mix = 0;
            words >> name >> hex >> mix;
            Rgba road;
            // The mix runs from -1 to 1 without 0, which is also what a missing word leaves.
            if (!ParseHexColour(hex, &road) || mix == 0 || mix < -1 || mix > 1) {
                *error = where + "arrow <name> <road colour> <paint mix>";
                return false;
            }
            made->push_back(MakeRoadArrow(name, road, mix));
        } else if (first == "frame") {
            int w = 0, h = 0;
            words >> name >> w >> h;
            if (w < 8 || h < 8) {
                *error = where + "frame <name> <w> <h>";
                return false;
            }
            made->push_back(MakeButtonFrame(name, w, h));
        } else if (first == "framed") {
            int w = 0, h = 0;
            std::string icon;
            words >> name >> w >> h >> icon;
            const Sprite* s = source(icon);
            if (w < 8 || h < 8 || !s) {
                *error = where + "framed <name> <w> <h> <drawn sprite>";
                return false;
            }
            made->push_back(MakeFramedIcon(name, w, h, *s));
        } else if (first == "scene") {
            // A sprite drawn by a script; scripts may use the sprites listed before them.
            std::string file, hx, hy;
            words >> name >> file >> hx >> hy;
            Sprite s;
            s.name = name;
            // Built anew for each scene line: the drawn sprites first, then those made so far, so
            // a made sprite hides a drawn one of the same name. The pointers into made serve just
            // this run of the script; the new sprite is added after it.
            std::map<std::string, const Sprite*> known = drawn;
            for (const Sprite& m : *made)
                known[m.name] = &m;
            SceneContext context{&known, font};
            // RunScene fills in error itself, so no line position is put in front.
            if (!RunScene(artDir + "/" + file, context, &s.image, error))
                return false;
            // The hot spot may fall between pixels: a picture 33 wide gets 16.5. Without the word
            // centre both numbers are required.
            if (hx == "centre") {
                s.hotX = s.image.width * 0.5f;
                s.hotY = s.image.height * 0.5f;
            } else if (!ParseNumber(hx, &s.hotX) || !ParseNumber(hy, &s.hotY)) {
                *error = where + "scene <name> <script> <hot x|centre> [<hot y>]";
                return false;
            }
            made->push_back(s);
        } else if (first == "title") {
            std::string lower, letters;
            words >> name >> lower >> letters;
            if (!MakeTitle(name, lower, artDir + "/" + letters, kTitleHeight, made, error))
                return false;
            // A title line stands for two atlas entries. The first is added here, and name then
            // takes the second so that the common push at the end of the loop adds it right
            // behind.
            order->push_back(name);
            name = lower;
        } else {
            // Any other first word is the name of a drawn sprite, so a sprite named like one of
            // the rule words can't be listed plainly.
            name = first;
            if (!source(name)) {
                *error = where + "no drawn sprite '" + name + "'";
                return false;
            }
        }
        order->push_back(name);
    }
    return true;
}

// Every sprite enlarged on a checkerboard with its name and atlas position under it,
// then the font, the options backdrop and a level drawn the way the game draws one.
struct Review {
    std::string caption;
    Image picture;
};

static Image ContactSheet(const std::vector<const Sprite*>& sprites, const PixelFont& font, const Image& fontPage,
    const std::vector<Review>& reviews)
{
    // Works in two passes: the first places every cell to find the height of the sheet, the second
    // draws into an image of that size.
    const int width = 1600, pad = 10, labelHeight = 22;
    // Place of one sprite in sheet pixels; w and h take in the label as well as the enlarged
    // picture.
    struct Cell {
        const Sprite* s;
        int zoom, x, y, w, h;
    };
    std::vector<Cell> cells;
    int x = pad, y = pad + 30, rowHeight = 0;
    for (const Sprite* s : sprites) {
        int big = std::max(s->image.width, s->image.height);
        // The largest whole zoom that keeps the longer side within 72 pixels, held between 1 and
        // 8. A side of 30 gives 72 / 30 = 2, a side of 5 gives 14 and is cut to 8, and a side of
        // 100 gives 0 and is raised to 1.
        int zoom = std::max(1, std::min(8, 72 / big));
        int w = std::max(s->image.width * zoom, MeasurePixelText(font, s->name, 1) + 4);
        int h = s->image.height * zoom + labelHeight;
        // Starts a new row when the cell would cross the right margin. The tallest cell of the
        // finished row sets the step down.
        if (x + w + pad > width) {
            x = pad;
            y += rowHeight + pad;
            rowHeight = 0;
        }
        cells.push_back(Cell{s, zoom, x, y, w, h});
        x += w + pad;
        rowHeight = std::max(rowHeight, h);
    }
    // The loop adds a row's height only when it wraps, so the last row is added here.
    int spritesBottom = y + rowHeight + pad;
    int fontTop = spritesBottom + 10;
    // The factor 4 is the zoom the font page is drawn with below; the 40 holds its heading and the
    // caption of the first review picture.
    int sceneTop = fontTop + fontPage.height * 4 + 40;
    int height = sceneTop;
    // The same 40 is added per picture when they are drawn. Both must change together, or the last
    // pictures run off the sheet.
    for (const Review& r : reviews)
        height += r.picture.height + 40;

    Image sheet(width, height, Rgba{40, 42, 54, 255});
    DrawPixelText(&sheet, font, pad, 10, "Quilmora sprites: atlas order, zoomed; hot spots marked in red", 2,
        Rgba{255, 255, 255, 255});
    int index = 0;
    for (const Cell& c : cells) {
        const Image& img = c.s->image;
        for (int j = 0; j < img.height * c.zoom; j++)
            for (int i = 0; i < img.width * c.zoom; i++) {
                // Squares of 4 sheet pixels whatever the zoom, laid under the picture first so
                // that its transparent parts can be told from grey ones.
                bool dark = ((i / 4) + (j / 4)) % 2;
                sheet.Set(c.x + i, c.y + j, dark ? Rgba{96, 100, 112, 255} : Rgba{128, 132, 144, 255});
            }
        sheet.Draw(img, c.x, c.y, c.zoom);
        // The hot spot is in sprite pixels and grows with the zoom: 16.5 at zoom 2 lands 33 pixels
        // in. The mark is 3 x 3 around that point.
        int hx = c.x + (int)(c.s->hotX * c.zoom), hy = c.y + (int)(c.s->hotY * c.zoom);
        sheet.BlendRect(hx - 1, hy - 1, 3, 3, Rgba{255, 40, 40, 220});
        int ty = c.y + img.height * c.zoom + 3;
        DrawPixelText(&sheet, font, c.x, ty, c.s->name, 1, Rgba{255, 255, 255, 255});
        DrawPixelText(&sheet, font, c.x, ty + 10,
            std::to_string(index) + "  " + std::to_string(img.width) + "x" + std::to_string(img.height), 1,
            Rgba{150, 200, 255, 255});
        index++;
    }
    DrawPixelText(&sheet, font, pad, fontTop, "n64 font page (x4) and sample text:", 2, Rgba{255, 255, 255, 255});
    // The font page is laid on an opaque dark image before enlarging, so its transparent pixels
    // show dark.
    Image checker(fontPage.width, fontPage.height, Rgba{20, 20, 30, 255});
    checker.Draw(fontPage, 0, 0);
    sheet.Draw(checker, pad, fontTop + 20, 4);
    int sx = pad + fontPage.width * 4 + 20;
    DrawPixelText(&sheet, font, sx, fontTop + 20,
        "The quick brown fox jumps over the lazy dog.\nTHE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!\n"
        "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
        1, Rgba{255, 255, 255, 255});
    DrawPixelText(&sheet, font, sx, fontTop + 70, "network complete.\ntraffic flow: 93 km/h\nTotal Efficiency: 412", 2,
        Rgba{200, 255, 200, 255});
    DrawPixelText(&sheet, font, sx + 400, fontTop + 70, "jammed!", 4, Rgba{255, 255, 30, 255});
    int top = sceneTop;
    for (const Review& r : reviews) {
        DrawPixelText(&sheet, font, pad, top - 18, r.caption, 2, Rgba{255, 255, 255, 255});
        sheet.Draw(r.picture, pad, top);
        top += r.picture.height + 40;
    }
    return sheet;
}

// Review aid: quilmora_art --crop <png> <x> <y> <w> <h> <zoom> <out png>
static int CropForReview(char** argv)
{
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb convert any picture to RGBA, whatever n reports about the
    // file. The copy below depends on that and on four bytes per pixel; the size_t cast keeps the
    // byte count from overflowing int.
    unsigned char* pixels = stbi_load(argv[2], &w, &h, &n, 4);
    if (!pixels)
        return Fail(std::string("cannot read ") + argv[2]);
    Image full(w, h);
    std::copy(pixels, pixels + (size_t)w * h * 4, (unsigned char*)full.pixels.data());
    stbi_image_free(pixels);
    // main has checked that there are nine arguments, so argv[8] exists. Text that is no number
    // reads as 0, which for the zoom is raised to 1.
    Image part = full.Crop(atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]));
    return WritePng(argv[8], part.Scaled(std::max(1, atoi(argv[7])))) ? 0 : Fail("cannot write the crop");
}

// Runs the steps in the order they depend on each other: palette, drawn sprites, font, atlas list,
// packed page, backdrop, contact sheet. The first failure ends the run with code 1, and files
// written before it stay in the data folder.
int main(int argc, char** argv)
{
    if (argc == 9 && std::string(argv[1]) == "--crop")
        return CropForReview(argv);
    if (argc != 4)
        return Fail("usage: quilmora_art <assets folder> <data folder> <contact sheet png>");
    std::string assets = argv[1], data = argv[2], sheetPath = argv[3];
    std::string artDir = assets + "/art", error;

    Palette palette;
    if (!LoadPalette(artDir + "/palette.txt", &palette, &error))
        return Fail(error);
    std::vector<std::string> spriteFiles;
    for (const auto& entry : fs::directory_iterator(artDir + "/sprites"))
        if (entry.path().extension() == ".txt")
            spriteFiles.push_back(entry.path().string());
    // A directory is listed in no fixed order; sorting keeps the loading order, and so which error
    // shows up first, the same everywhere.
    std::sort(spriteFiles.begin(), spriteFiles.end());
    std::vector<Sprite> drawn;
    for (const std::string& file : spriteFiles)
        if (!LoadSpriteFile(file, palette, &drawn, &error))
            return Fail(error);
    // Holds pointers into drawn, so drawn must not grow from here on.
    std::map<std::string, const Sprite*> drawnByName;
    for (const Sprite& s : drawn)
        if (!drawnByName.emplace(s.name, &s).second)
            return Fail("sprite '" + s.name + "' is drawn twice");

    // The font first: the tool letters its own pictures with it.
    PixelFont font;
    if (!LoadPixelFont(assets + "/font/n64.txt", &font, &error))
        return Fail(error);
    // Covers printable ASCII. It runs before the page is built, so a gap in the font stops the
    // tool before anything is written.
    for (int c = 32; c <= 126; c++)
        if (!font.Find(c))
            return Fail("the font has no glyph for '" + std::string(1, (char)c) + "'");
    Image fontPage = BuildFontPage(&font);
    // The font file is given the size and name of its page, so the page comes first and the name
    // must match the file written below.
    std::vector<uint8_t> fnt = BuildBmFont(font, fontPage.width, fontPage.height, "n64_0.png");
    if (!WritePng(data + "/n64_0.png", fontPage) || !WriteFile(data + "/n64.fnt", fnt.data(), fnt.size()))
        return Fail("cannot write the font into " + data);

    std::vector<Sprite> made;
    std::vector<std::string> order;
    std::set<std::string> used;
    if (!BuildAtlasList(artDir + "/atlas.txt", artDir, drawnByName, &font, &made, &order, &used, &error))
        return Fail(error);
    // A made sprite replaces a drawn one of the same name here. The pointers go into made, which
    // must stay as it is from now on.
    std::map<std::string, const Sprite*> all = drawnByName;
    for (const Sprite& s : made)
        all[s.name] = &s;
    std::vector<const Sprite*> atlasSprites;
    std::set<std::string> seen;
    for (const std::string& name : order) {
        // A name twice would give one texture record, and the runs would break.
        if (!seen.insert(name).second)
            return Fail("'" + name + "' stands twice in the atlas");
        atlasSprites.push_back(all[name]);
    }
    // Serving as the source of a shadow or a framed icon counts as use, so a sprite need not be on
    // the page itself.
    for (const Sprite& s : drawn)
        if (!used.count(s.name))
            return Fail("sprite '" + s.name + "' is drawn but not used in atlas.txt");

    Atlas atlas;
    if (!PackAtlas(atlasSprites, &atlas))
        return Fail("the sprites do not fit on one page");
    std::string xml = AtlasXml(atlas, "sprites.png");
    if (!WritePng(data + "/sprites.png", atlas.page) || !WriteFile(data + "/sprites.xml", xml.data(), xml.size()))
        return Fail("cannot write the sprite page into " + data);

    SceneContext context{&all, &font};
    Image blurb;
    if (!RunScene(artDir + "/blurb.scene", context, &blurb, &error))
        return Fail(error);
    // The size is written out as 512 in the XML below, so a backdrop of another size would
    // contradict it.
    if (blurb.width != 512 || blurb.height != 512)
        return Fail("the options backdrop must be 512 x 512");
    // The backdrop is a page of its own without sprites; its atlas says so.
    std::string blurbXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!-- Generated by quilmora_art: the options backdrop has no sprites. -->\n"
                           "<TextureAtlas imagePath=\"blurbm.png\" width=\"512\" height=\"512\"/>\n";
    if (!WritePng(data + "/blurbm.png", blurb) || !WriteFile(data + "/blurb.xml", blurbXml.data(), blurbXml.size()))
        return Fail("cannot write the options backdrop into " + data);

    // The backdrop joins the sprites for the review pictures of the menu.
    Sprite blurbSprite;
    blurbSprite.name = "blurb";
    blurbSprite.image = blurb;
    // The context points at this map, so the review scripts below can find the backdrop without a
    // new context. It is added after the page was packed, which keeps it out of sprites.png.
    all["blurb"] = &blurbSprite;
    std::vector<Review> reviews = {{"a level as the game draws it (1 unit = 1 pixel):", Image()},
        {"the results panel and its goal box:", Image()}, {"the options menu over the map:", Image()}};
    // Matched to the captions above by position; both lists need the same order and length.
    const char* reviewScripts[] = {"level", "results", "menu"};
    for (size_t k = 0; k < reviews.size(); k++)
        if (!RunScene(artDir + "/review/" + reviewScripts[k] + ".scene", context, &reviews[k].picture, &error))
            return Fail(error);
    if (!WritePng(sheetPath, ContactSheet(atlasSprites, font, fontPage, reviews)))
        return Fail("cannot write " + sheetPath);
    printf("quilmora_art: %zu sprites on a %d x %d page, %zu glyphs\n", atlasSprites.size(), atlas.width, atlas.height,
        font.glyphs.size());
    return 0;
}
