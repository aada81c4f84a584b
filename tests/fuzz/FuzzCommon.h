#pragma once
// What every fuzz target shares: a failed check that the fuzzer reports as a
// crash, and a scratch folder of its own for the files it hands to the game.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

// A broken promise of the reader: stop here, with the input that broke it.
inline void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// "<QUILMORA_FUZZ_WORK or fuzz-work>/<target>/", created; targets run side by side.
inline std::string FuzzScratchFolder(const char* target)
{
    const char* base = getenv("QUILMORA_FUZZ_WORK");
    std::string folder = base && *base ? base : "fuzz-work";
    if (folder.back() != '/')
        folder += '/';
    mkdir(folder.c_str(), 0755);
    folder += target;
    folder += '/';
    mkdir(folder.c_str(), 0755);
    return folder;
}

inline bool WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && written;
}
