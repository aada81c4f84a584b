#pragma once
// A sprite index that drawing code keeps between frames, looked up by name again
// only after the texture table has changed (a page load or a rebuild).
#include <cstdint>

#include "render/Texture.h"

struct SpriteRef {
    const char* name = "";
    int index = -1;
    uint32_t tableVersion = 0;
};

inline int SpriteIndex(SpriteRef& sprite)
{
    if (sprite.index < 0 || sprite.tableVersion != textureTableVersion) {
        sprite.index = GetTexture(sprite.name);
        sprite.tableVersion = textureTableVersion;
    }
    return sprite.index;
}
