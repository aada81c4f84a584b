/*
 * Errors go to stderr, flushed, before the modal SDL box opens; diagnostics go to the installed
 * sink alone, or to stderr when there is none.
 */
#include "platform/Dialog.h"

#include <SDL.h>
#include <cstdio>

static PlatformDebugSink debugSink = nullptr;

void PlatformShowError(const char* title, const char* text)
{
    fprintf(stderr, "%s: %s\n", title, text);
    fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

void PlatformDebugOutput(const char* text)
{
    if (debugSink) {
        debugSink(text);
        return;
    }
    fputs(text, stderr);
}

void PlatformSetDebugSink(PlatformDebugSink sink)
{
    debugSink = sink;
}
