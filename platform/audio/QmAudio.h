#pragma once
// The interface of libqmaudio, our audio library: the entry points the game binds
// by name at run time, with the types and constants they take. The library mixes
// samples of 16-bit mono PCM into a stereo output on SDL's audio subsystem.
//
// Handles are 32-bit numbers, 0 for none; calls that succeed return non-zero.
#include <cstdint>

const uint32_t kQmAudioVersion = 0x02030000; // the high 16 bits carry version 2.3

// Devices for BASS_Init and BASS_GetDeviceDescription.
const int kQmDeviceDefault = -1; // the default output (also reachable as device 1)
const int kQmDeviceSilent = 0; // no output: samples play, nothing is heard

// Sample and playback flags.
const uint32_t BASS_SAMPLE_LOOP = 4; // the playback starts over at its end
const uint32_t BASS_SAMPLE_OVER_VOL = 0x10000; // a play beyond the maximum takes over the quietest

// BASS_SetConfig options; the values are volumes 0..100, full at start.
const uint32_t BASS_CONFIG_GVOL_SAMPLE = 4;
const uint32_t BASS_CONFIG_GVOL_STREAM = 5;

// Values for BASS_ChannelSetAttributes that leave an attribute as it is.
const int kQmKeepFrequency = -1; // 0 = the sample's own frequency
const int kQmKeepVolume = -1;
const int kQmKeepPan = -101;

struct BassSampleInfo {
    uint32_t freq = 0; // default playback rate, Hz
    uint32_t volume = 0; // default volume 0..100
    int32_t pan = 0; // default pan -100..100
    uint32_t flags = 0;
    uint32_t length = 0; // bytes of PCM data
    uint32_t max = 0; // simultaneous playbacks
};

extern "C" {
typedef uint32_t (*BassGetVersionFn)();
typedef int (*BassInitFn)(int device, uint32_t freq, uint32_t flags, void* window, const void* guid);
typedef const char* (*BassGetDeviceDescriptionFn)(uint32_t device);
// Begins a sample: returns a buffer of length bytes to fill with the PCM data, which
// BASS_SampleCreateDone then turns into the sample.
typedef void* (*BassSampleCreateFn)(uint32_t length, uint32_t freq, uint32_t chans, uint32_t max, uint32_t flags);
typedef uint32_t (*BassSampleCreateDoneFn)();
typedef int (*BassSampleGetInfoFn)(uint32_t sample, BassSampleInfo* info);
// A playback of the sample: a free one, else (with BASS_SAMPLE_OVER_VOL) the quietest.
typedef uint32_t (*BassSampleGetChannelFn)(uint32_t sample, int onlyNew);
typedef int (*BassChannelSetAttributesFn)(uint32_t channel, int freq, int volume, int pan);
typedef int (*BassChannelSetFlagsFn)(uint32_t channel, uint32_t flags);
typedef int (*BassChannelPlayFn)(uint32_t channel, int restart);
typedef int (*BassSetConfigFn)(uint32_t option, uint32_t value);
typedef int (*BassStopFn)();
typedef int (*BassFreeFn)();
// Tests: mixes the next frames of the silent device into interleaved stereo.
typedef int (*QmAudioRenderMixFn)(int16_t* stereo, uint32_t frames);
}
