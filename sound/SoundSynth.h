#pragma once
// The synthesizer that renders every sound effect at start-up from its sfxr
// parameter file (".sfs", versions 100 to 102) into 16-bit mono at 44,100 Hz.
#include <cstddef>
#include <cstdint>

const int kSynthMaxSamples = 256000; // about 5.8 s at 44,100 Hz; longer effects are cut
const int kSynthBlock = 16; // samples written per step; the count is a multiple of it
const int kSynthSupersample = 8; // oscillator steps per output sample
const int kPhaserSize = 1024; // phaser delay line, in supersamples
const int kNoiseSize = 32; // noise values per wave period

enum SynthWave : int32_t { kWaveSquare = 0, kWaveSawtooth = 1, kWaveSine = 2, kWaveNoise = 3 };

// The 26 values of a parameter file, in sfxr's units (mostly 0..1, slides -1..1).
struct SynthParams {
    int32_t waveType = 0;
    float soundVol = 0.0f;
    float baseFreq = 0.0f;
    float freqLimit = 0.0f;
    float freqRamp = 0.0f;
    float freqDramp = 0.0f;
    float duty = 0.0f;
    float dutyRamp = 0.0f;
    float vibStrength = 0.0f;
    float vibSpeed = 0.0f;
    float vibDelay = 0.0f;
    float envAttack = 0.0f;
    float envSustain = 0.0f;
    float envDecay = 0.0f;
    float envPunch = 0.0f;
    bool filterOn = false;
    float lpfResonance = 0.0f;
    float lpfFreq = 0.0f;
    float lpfRamp = 0.0f;
    float hpfFreq = 0.0f;
    float hpfRamp = 0.0f;
    float phaOffset = 0.0f;
    float phaRamp = 0.0f;
    float repeatSpeed = 0.0f;
    float arpSpeed = 0.0f;
    float arpMod = 0.0f;
};

// The running state of one synthesis, derived from the parameters by ResetSample.
struct SynthState {
    int32_t phase = 0;
    double basePeriod = 0.0;
    int32_t period = 8;
    double maxPeriod = 0.0;
    double slide = 0.0;
    double slideDelta = 0.0;
    float squareDuty = 0.0f;
    float squareSlide = 0.0f;
    double arpFactor = 0.0;
    int32_t arpTime = 0;
    int32_t arpLimit = 0;
    float lpPos = 0.0f;
    float lpVel = 0.0f;
    float lpCutoff = 0.0f;
    float lpCutoffDelta = 0.0f;
    float lpDamping = 0.0f;
    float hpPos = 0.0f;
    float hpCutoff = 0.0f;
    float hpCutoffDelta = 0.0f;
    float vibPhase = 0.0f;
    float vibStep = 0.0f;
    float vibAmp = 0.0f;
    float envVol = 0.0f;
    int32_t envStage = 0;
    int32_t envTime = 0;
    int32_t envLength[3] = {};
    float phaserOffset = 0.0f;
    float phaserDelta = 0.0f;
    int32_t phaserTap = 0;
    int32_t phaserPos = 0;
    float phaserBuffer[kPhaserSize] = {};
    float noiseBuffer[kNoiseSize] = {};
    int32_t repeatTime = 0;
    int32_t repeatLimit = 0;
    bool playingSample = false;
};

// The noise generator's state. Shared by every synthesizer and never reset, so the
// noise of an effect depends on how much noise all earlier syntheses drew.
extern uint32_t noiseState;

struct SoundSynth {
    SynthParams params;
    SynthState state;

    // Reads name (an effect's name + ".sfs") from the sound folder. A missing file is
    // fatal; a file of another version or too short for its own is rejected (false)
    // and leaves the parameters as they were.
    bool LoadSettings(const char* name);
    // The same from bytes already in memory.
    bool LoadSettingsFrom(const uint8_t* bytes, size_t size);
    // restart: only the frequency part, for the repeat timer.
    void ResetSample(bool restart);
    // Renders the whole effect into out (room for kSynthMaxSamples); returns the count.
    int GenerateSample(int16_t* out);

private:
    float SynthOne();
};

// The synthesizer the effect table renders with; its parameters carry over between files.
extern SoundSynth soundSynth;
