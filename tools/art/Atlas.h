#pragma once
// Packs sprites onto one page and describes them in the game's atlas XML.
#include <string>
#include <vector>

#include "SpriteSource.h"

struct PackedSprite {
    const Sprite* sprite = nullptr;
    int x = 0;
    int y = 0;
};

struct Atlas {
    int width = 0;
    int height = 0;
    std::vector<PackedSprite> placed; // in atlas order
    Image page;
};

// Places the sprites (kept in their order in the XML) on the smallest power-of-two
// page that holds them, each edge pixel repeated into the gap around it so that
// nearest sampling at an edge never picks up a neighbour; false when they do not fit
// on a 2048 x 2048 page.
bool PackAtlas(const std::vector<const Sprite*>& sprites, Atlas* atlas);

// The XML: one element per sprite, in order, with "n", "x", "y", "w", "h", "oX", "oY",
// "oW", "oH", "hx" and "hy".
std::string AtlasXml(const Atlas& atlas, const std::string& pageFile);
