/*
 * Thin wrappers over SDL's object loader that accept a null library: lookup then gives null and
 * freeing does nothing.
 */
#include "platform/Library.h"

#include <SDL.h>

void* PlatformLoadLibrary(const char* path)
{
    return SDL_LoadObject(path);
}

void* PlatformLibrarySymbol(void* library, const char* name)
{
    if (!library)
        return nullptr;
    return SDL_LoadFunction(library, name);
}

void PlatformFreeLibrary(void* library)
{
    if (library)
        SDL_UnloadObject(library);
}
