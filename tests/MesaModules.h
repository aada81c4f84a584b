#pragma once
// SDL_Quit unloads Mesa's EGL and driver modules, which keep a few allocations
// of their own. Under AddressSanitizer they are pinned at start, so the leak
// report can name them and tests/lsan.supp suppresses exactly those.
#include <dlfcn.h>

inline void PinMesaModules()
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    const char* mesaModules[] = {
        "libEGL_mesa.so.0", "libEGL.so.1", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* module : mesaModules)
        dlopen(module, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
#endif
}
