#include "platform/FileSystem.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string PlatformExecutableDir()
{
    char* base = SDL_GetBasePath();
    if (!base)
        return "./";
    std::string dir = base;
    SDL_free(base);
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

std::string PlatformUserDataDir(const char* organisation, const char* app)
{
    char* pref = SDL_GetPrefPath(organisation, app);
    if (!pref)
        return std::string();
    std::string dir = pref;
    SDL_free(pref);
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

bool PlatformCreateFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0755) == 0;
}

bool PlatformFileReadable(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    fclose(file);
    return true;
}

void* PlatformReadWholeFile(const std::string& path, size_t* size)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        fclose(file);
        return nullptr;
    }
    size_t length = (size_t)info.st_size;
    // malloc(0) may give null; a one-byte block keeps "empty file" apart from "failed".
    void* buffer = malloc(length ? length : 1);
    if (!buffer) {
        fclose(file);
        return nullptr;
    }
    size_t got = length ? fread(buffer, 1, length, file) : 0;
    fclose(file);
    if (got != length) {
        free(buffer);
        return nullptr;
    }
    if (size)
        *size = got;
    return buffer;
}

// Puts the folder's entries on disk, so that a rename in it survives a power
// cut. Best effort: some file systems cannot sync a folder, and the data itself is safe.
static void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return;
    (void)fsync(descriptor);
    close(descriptor);
}

bool PlatformWriteWholeFile(const std::string& path, const void* data, size_t size)
{
    const std::string temporary = path + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool written = size == 0 || fwrite(data, 1, size, file) == size;
    // The rename must not overtake the data on its way to the disk.
    written = fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = fclose(file) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        remove(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}
