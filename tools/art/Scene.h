#pragma once
// Pictures composed from a small drawing script: the options menu's backdrop and the
// review picture of a level as the game would draw it.
#include <map>
#include <string>

#include "Image.h"
#include "PixelFont.h"
#include "SpriteSource.h"

struct SceneContext {
    const std::map<std::string, const Sprite*>* sprites = nullptr;
    const PixelFont* font = nullptr;
};

// Runs a script; one command per line ('#' starts a comment line):
//   canvas <w> <h> <colour>
//   rect <x> <y> <w> <h> <colour>            rrect <x> <y> <w> <h> <radius> <colour>
//   disc <cx> <cy> <r> <colour>               ring <cx> <cy> <r> <halfWidth> <colour>
//   poly <colour> <x0> <y0> <x1> <y1> <x2> <y2> [...]      clear <x> <y> <w> <h>  (to transparent)
//   mask <x> <y> <w> <h> <radius>   (clears all outside that rounded rectangle)
//   border <x> <y> <w> <h> <radius> <thickness> <colour>   (a rim inside it)
//   line <halfWidth> <colour> <x0> <y0> <x1> <y1> [...]   (a path with round joints)
//   sprite <name> <x> <y> <scale> [<degrees>] [<tint>]  (hot spot on x, y; nearest sampling)
//   lot <x> <y> <w> <h> <colour> <sprite> <scale>   (a lot tiled with buildings as a level does)
//   car <sprite> <shadowSprite> <x> <y> <degrees> [<scale>]  (scale 3 as in a level, shadow a pixel below)
//   text <x> <y> <scale> <colour> <left|right|centre> <text, \n for a new line>
// Colours are #rrggbb[aa], or the game's own colours: lot:<0..9>, road:<0..6>,
// bright:<0..6>, layer:<0..2>, or hsv:<hue>/<saturation>/<value> as the game converts it.
bool RunScene(const std::string& path, const SceneContext& context, Image* image, std::string* error);

// Draws a sprite as the game's renderer would: its hot spot at (x, y), turned by
// angle radians and scaled, with nearest sampling.
void DrawSpriteTransformed(Image* image, const Sprite& sprite, float x, float y, float angle, float scale);
