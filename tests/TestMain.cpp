#include <dlfcn.h>
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILMORA_ASAN 1
#endif
#endif

int main(int argc, char** argv)
{
#ifdef QUILMORA_ASAN
    // SDL_Quit unloads Mesa's EGL and driver modules, which keep a few
    // allocations of their own; pinned here, the leak report can name them and
    // tests/lsan.supp suppresses exactly those.
    const char* mesaModules[] = {
        "libEGL_mesa.so.0", "libEGL.so.1", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* module : mesaModules)
        dlopen(module, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
    testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-runs the binary, which SDL's state survives.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
