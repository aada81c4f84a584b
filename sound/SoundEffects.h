#pragma once
// The game's 28 sound effects, synthesized at start-up, and the one way to play them.
#include <cstdint>

enum SoundId : int32_t {
    kSoundTaptruck,
    kSoundPave2,
    kSoundBut,
    kSoundKerchunk,
    kSoundPathmade,
    kSoundBlink,
    kSoundHitwall,
    kSoundRaise,
    kSoundButdown,
    kSoundPlacedozer,
    kSoundClear,
    kSoundJam,
    kSoundCoolgong,
    kSoundSpawncar,
    kSoundZoomin,
    kSoundZoomout,
    kSoundAllconnect,
    kSoundResults,
    kSoundAltmenuin,
    kSoundAltmenuout,
    kSoundShoweff,
    kSoundUnshoweff,
    kSoundTapwatch,
    kSoundBreath,
    kSoundIndustrial,
    kSoundSteam,
    kSoundWhuw,
    kSoundWonpic,
    kSoundCount
};

const int kSampleHandleCount = 100; // room in sampleHandles; the table uses the first 28
const uint32_t kEffectPlaybacks = 4; // a sound overlaps itself at most this often

struct SoundEffect {
    int32_t id = 0;
    const char* name = ""; // also the parameter file: name + ".sfs"
};

// In id order, which is also the order of synthesis.
extern const SoundEffect SoundTable[kSoundCount];

// The library's sample per SoundId, 0 = none; between AllocateSampleHandles
// and FreeSampleHandles.
extern uint32_t* sampleHandles;

// A fresh table of kSampleHandleCount handles, all 0 (a table left over is freed first).
void AllocateSampleHandles();
void FreeSampleHandles();

// Synthesizes every effect and hands it to the library; nothing when it is not loaded.
void LoadSoundEffects();
// volume 0..100; pitch a factor on the rate (2 = an octave up, twice as fast);
// pan -100 (left) .. 100 (right).
void PlaySample(SoundId id, int volume, float pitch, int pan);
// Tests set this to see every PlaySample call, played or not; null in the game.
extern void (*playSampleObserver)(SoundId id, int volume, float pitch, int pan);
void SetSampleVolume(int volume);
void SetStreamVolume(int volume);
