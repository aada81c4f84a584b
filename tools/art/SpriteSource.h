#pragma once
// Sprites drawn as text: a shared palette file and sprite files whose pixels are
// palette characters, each sprite with its hot spot.
#include <map>
#include <string>
#include <vector>

#include "Image.h"

struct Sprite {
    std::string name;
    Image image;
    float hotX = 0.0f; // pixels from the top-left corner
    float hotY = 0.0f;
};

using Palette = std::map<char, Rgba>;

// Lines "<char> <#rrggbb[aa]>"; '.' is always clear and cannot be redefined.
bool LoadPalette(const std::string& path, Palette* palette, std::string* error);

// Blocks of
//   (text after a ";" is a comment)
//   sprite <name> [hot <x> <y> | hot centre] [shadow <dx> <dy> <alpha>]
//   pal <char> <#colour>        (optional, this sprite only)
//   <rows of palette characters>
//   end
// appended to sprites; false on a malformed block, an unknown character or ragged rows.
bool LoadSpriteFile(const std::string& path, const Palette& palette, std::vector<Sprite>* sprites, std::string* error);

// A soft shadow of the sprite's opaque pixels, offset by (dx, dy), under the sprite.
void AddDropShadow(Image* image, int dx, int dy, int alpha);
