/*
 * Resolves the audio library's functions by name at run time and keeps them in bassApi. LoadBass
 * checks the version, fills the pointers from the table, then starts a device; UnloadBass stops
 * the device before it lets the library go. A non-null bassModule tells callers that the pointers
 * may be used. noSound outlives an unload and so bars a second load.
 */
#include "sound/Bass.h"

#include <cstring>
#include <string>

#include "base/Paths.h"
#include "base/Utils.h"
#include "platform/Library.h"

void* bassModule = nullptr;
bool noSound = false;
BassApi bassApi;

// Every entry point but BASS_GetVersion, which is fetched and checked first.
struct BassEntry {
    const char* name;
    void* slot; // the BassApi field the symbol goes into
};
// A function added to BassApi needs a row here too, or its pointer stays null after loading.
static const BassEntry kBassEntries[] = {
    {"BASS_Init", &bassApi.Init},
    {"BASS_GetDeviceDescription", &bassApi.GetDeviceDescription},
    {"BASS_SampleCreate", &bassApi.SampleCreate},
    {"BASS_SampleCreateDone", &bassApi.SampleCreateDone},
    {"BASS_SampleGetInfo", &bassApi.SampleGetInfo},
    {"BASS_SampleGetChannel", &bassApi.SampleGetChannel},
    {"BASS_ChannelSetAttributes", &bassApi.ChannelSetAttributes},
    {"BASS_ChannelSetFlags", &bassApi.ChannelSetFlags},
    {"BASS_ChannelPlay", &bassApi.ChannelPlay},
    {"BASS_SetConfig", &bassApi.SetConfig},
    {"BASS_Stop", &bassApi.Stop},
    {"BASS_Free", &bassApi.Free},
};

static void* FetchEntry(const char* name)
{
    return PlatformLibrarySymbol(bassModule, name);
}

void LoadBass()
{
    if (bassModule || noSound)
        return;
    bassModule = PlatformLoadLibrary((exeDir + kBassLibraryName).c_str());
    if (!bassModule)
        FatalError("Can't load BASS.DLL");
    void* getVersion = FetchEntry("BASS_GetVersion");
    // Copying the bytes avoids a cast from an object pointer to a function pointer, which C++
    // supports only conditionally.
    memcpy(&bassApi.GetVersion, &getVersion, sizeof(getVersion));
    // The low 16 bits are ignored: 0x02030005 >> 16 is 0x0203 and passes.
    if (!bassApi.GetVersion || (bassApi.GetVersion() >> 16) != kBassVersion)
        FatalError("Incorrect BASS.DLL version");
    // A library of the right version that lacks an entry point is no library we can use.
    for (const BassEntry& entry : kBassEntries) {
        void* symbol = FetchEntry(entry.name);
        if (!symbol)
            FatalError("Incorrect BASS.DLL version");
        memcpy(entry.slot, &symbol, sizeof(symbol));
    }

    noSound = false;
    if (!bassApi.Init(kQmDeviceDefault, kOutputRate, 0, nullptr, nullptr)) {
        DebugPrintf("BASS Init failed, using no sound");
        bassApi.Init(kQmDeviceSilent, kOutputRate, 0, nullptr, nullptr);
        noSound = true;
    } else {
        const char* description = bassApi.GetDeviceDescription(1);
        DebugPrintf("Sound Device: %s", description ? description : "");
        DebugPrintf("Sample rate: %ld\n", (long)kOutputRate);
    }
}

void UnloadBass()
{
    if (!bassModule)
        return;
    // Both calls run code inside the library, so they must come before it is released.
    bassApi.Stop();
    bassApi.Free();
    PlatformFreeLibrary(bassModule);
    bassModule = nullptr;
    // The old pointers lead into a library that has been released; null ones can be tested for.
    bassApi = BassApi();
}
