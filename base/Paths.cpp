#include "base/Paths.h"

#include <cstring>

#include "platform/FileSystem.h"

std::string exeDir;
std::string dataDir;
std::string saveDir;
static std::string areasPath;

// The per-user folder is "<application data>/Halvernworks/Quilmora/".
static const char* const kOrganisation = "Halvernworks";
static const char* const kApplication = "Quilmora";

void SetupPaths()
{
    std::string programDir = PlatformExecutableDir();
    // Only ask for (and so create) the per-user folder when the program carries no saves.
    bool portable = PlatformFileReadable(programDir + "save/" + kPortableSaveMarker);
    SetupPathsFrom(programDir, portable ? std::string() : PlatformUserDataDir(kOrganisation, kApplication));
}

void SetupPathsFrom(const std::string& programDir, const std::string& userDir)
{
    exeDir = programDir;
    dataDir = exeDir + "data/";
    std::string portableDir = exeDir + "save/";
    if (PlatformFileReadable(portableDir + kPortableSaveMarker) || userDir.empty()) {
        // Without a per-user folder the saves still need a home: beside the program.
        saveDir = portableDir;
    } else {
        saveDir = userDir;
    }
    PlatformCreateFolder(saveDir);
}

void* ReadDataFile(const char* name, size_t* size)
{
    size_t length = name ? strlen(name) : 0;
    if (length < 4)
        return nullptr;
    char kind = name[length - 3];
    const std::string folder = (kind == 'w' || kind == 's') ? exeDir + "sound/" : dataDir;
    return PlatformReadWholeFile(folder + name, size);
}

const char* GetAreasFilePath()
{
    areasPath = dataDir + "areas.bin";
    return areasPath.c_str();
}
