#pragma once
// The run-time binding of the audio library: loaded by file name from the program
// folder, every entry point fetched by name. Nothing else in the game calls it.
#include "platform/audio/QmAudio.h"

const char* const kBassLibraryName = "libqmaudio.so";
const uint32_t kBassVersion = 0x0203; // the high 16 bits of BASS_GetVersion we were built for
const uint32_t kOutputRate = 44100; // Hz, of the output and of every sample

struct BassApi {
    BassGetVersionFn GetVersion = nullptr;
    BassInitFn Init = nullptr;
    BassGetDeviceDescriptionFn GetDeviceDescription = nullptr;
    BassSampleCreateFn SampleCreate = nullptr;
    BassSampleCreateDoneFn SampleCreateDone = nullptr;
    BassSampleGetInfoFn SampleGetInfo = nullptr;
    BassSampleGetChannelFn SampleGetChannel = nullptr;
    BassChannelSetAttributesFn ChannelSetAttributes = nullptr;
    BassChannelSetFlagsFn ChannelSetFlags = nullptr;
    BassChannelPlayFn ChannelPlay = nullptr;
    BassSetConfigFn SetConfig = nullptr;
    BassStopFn Stop = nullptr;
    BassFreeFn Free = nullptr;
};

extern void* bassModule; // null = not loaded: every sound operation but LoadBass does nothing
extern bool noSound; // the default output failed; the library runs on its silent device
extern BassApi bassApi;

// Loads and starts the library. Ends the program when it is missing or of another
// version; without a usable output it falls back to the silent device, once: after
// that it never loads the library again.
void LoadBass();
// Stops and releases the library; noSound stays as it is.
void UnloadBass();
