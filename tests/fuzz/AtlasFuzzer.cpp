// Feeds each input to the texture loader as a page's atlas, on a real OpenGL
// context: the page always loads, and every record the atlas adds is a sprite
// of that page, one per element at most.
#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <stb/stb_image_write.h>
#include <string>
#include <vector>

#include "FuzzCommon.h"
#include "base/Paths.h"
#include "render/Batch.h"
#include "render/Texture.h"

static const int kPageSide = 16; // pixels; small, since every input uploads it again

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Mesa's modules stay loaded, so that the leak check at the end can name them.
    const char* mesaModules[] = {
        "libEGL_mesa.so.0", "libEGL.so.1", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* module : mesaModules)
        dlopen(module, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        abort();
    SDL_Window* window = SDL_CreateWindow("atlas fuzzer", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !SDL_GL_CreateContext(window))
        abort();
    dataDir = FuzzScratchFolder("atlas");
    std::vector<uint8_t> pixels((size_t)kPageSide * kPageSide * 4, 200);
    if (!stbi_write_png((dataDir + "page.png").c_str(), kPageSide, kPageSide, 4, pixels.data(), kPageSide * 4))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile(dataDir + "page.xml", data, size))
        return 0;
    FreeAllTextures();
    LoadTexture("page.png", "", false);
    const int page = GetTexture("page");
    Check(page == 0);
    const Texture& record = TextureAt(page);
    Check(record.glName != -1 && record.parent == -1);
    Check(record.width == (float)kPageSide && record.height == (float)kPageSide);
    const size_t elements = (size_t)std::count(data, data + size, '<');
    Check(textureTable.textures.size() <= 1 + elements);
    for (size_t i = 1; i < textureTable.textures.size(); i++) {
        Check(textureTable.textures[i].parent == page);
        Check(textureTable.textures[i].glName == -1);
    }
    Check(textureTable.textureIndex.size() == textureTable.textures.size());
    return 0;
}
