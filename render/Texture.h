#pragma once
// The texture table: atlas pages (decoded images uploaded once) and the named
// sprites of their atlases, all reached by name through a stable index.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One page or one sprite.
struct Texture {
    int glName = -1; // OpenGL texture object of a page; -1 = not loaded, always -1 for a sprite
    int parent = -1; // a sprite's page; -1 for a page or a blank record
    float width = 0.0f; // pixels: the whole image of a page, the rectangle of a sprite
    float height = 0.0f;
    float originX = 0.0f; // hot spot in pixels from the top-left corner
    float originY = 0.0f;
    float u0 = 0.0f; // left, right, top and bottom in the page, 0..1, v down
    float u1 = 0.0f;
    float v0 = 0.0f;
    float v1 = 0.0f;
};

struct TextureTable {
    std::vector<Texture> textures; // a texture index is a position here
    std::map<std::string, int> textureIndex; // name (case-sensitive) to index
};

extern TextureTable textureTable;
// Grows at every page load and at FreeAllTextures: drawing code that keeps sprite
// indices looks them up again when it changes.
extern uint32_t textureTableVersion;

// The index of a name, registering a blank record for a new one. Never fails.
int GetTexture(const std::string& name);

// A record to read; indices past the table (a run beyond a short atlas) give a blank one.
const Texture& TextureAt(int index);

// Loads a data-folder image as a page (empty name: the file name up to its first
// '.') and reads the atlas "<name>.xml". A loaded page or a sprite name loads nothing.
void LoadTexture(const std::string& file, const std::string& name, bool linear);

struct ImageSize {
    int width = 0;
    int height = 0;
};

// Decodes a data-folder image into the bound texture object; fatal when it cannot.
ImageSize LoadImageToTexture(const std::string& file);

// Deletes the texture object of the page named by file up to its first '.'.
void UnloadTexture(const std::string& file);

// Deletes every texture object, empties the table and releases the vertex batch.
void FreeAllTextures();
