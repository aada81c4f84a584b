/*
 * Renders a sound effect to 16-bit PCM. GenerateSample resets the synth and calls SynthOne for one
 * output sample at a time until playingSample goes false or the buffer limit is reached. SynthOne
 * moves pitch, envelope and phaser on once, then runs oscillator, filters and phaser several times
 * and sums the results. All of it lives in synth.state, so the order of the steps shapes the
 * output.
 */
#pragma once
// The synthesizer's per-sample loop as it was before its state moved into
// locals: the tests' reference for identical PCM. Runs on a SoundSynth's
// public parameters and state and draws from the shared noise generator.
#include <cmath>
#include <cstdint>

#include "base/Math.h"
#include "sound/SoundSynth.h"

namespace reference {

inline float NextNoise()
{
    noiseState = noiseState * 214013u + 2531011u;
    // Maps 0 to 65535 onto -1 to 1. The generator is shared, so an extra draw shifts all later
    // noise.
    return (float)(noiseState >> 16) * 3.0518044e-05f - 1.0f;
}

inline int32_t TruncToInt(double value)
{
    // Converting NaN or an out-of-range value to int is undefined in C++, so NaN becomes 0 and the
    // rest saturates.
    if (value != value)
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return (-2147483647 - 1);
    return (int32_t)value;
}

inline int32_t PhaserTap(float offset)
{
    int32_t tap = TruncToInt(fabsf(offset));
    return tap > kPhaserSize - 1 ? kPhaserSize - 1 : tap;
}

inline float ClampUnit(float value)
{
    if (value != value)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    if (value < -1.0f)
        return -1.0f;
    return value;
}

inline float SynthOne(SoundSynth& synth)
{
    const SynthParams& p = synth.params;
    SynthState& s = synth.state;

    s.repeatTime++;
    if (s.repeatLimit != 0 && s.repeatTime >= s.repeatLimit) {
        s.repeatTime = 0;
        synth.ResetSample(true);
    }
    s.arpTime++;
    if (s.arpLimit != 0 && s.arpTime >= s.arpLimit) {
        // Clearing the limit makes the pitch jump happen once.
        s.arpLimit = 0;
        s.basePeriod *= s.arpFactor;
    }
    s.slide += s.slideDelta;
    s.basePeriod *= s.slide;
    // A longer period is a lower pitch. At the limit the sound either ends, after this last
    // sample, or holds the lowest pitch.
    if (s.basePeriod > s.maxPeriod) {
        s.basePeriod = s.maxPeriod;
        if (p.freqLimit > 0.0f)
            s.playingSample = false;
    }
    double r = s.basePeriod;
    if (s.vibAmp > 0.0f) {
        s.vibPhase += s.vibStep;
        r = s.basePeriod * (double)(1.0f + sinf(s.vibPhase) * s.vibAmp);
    }
    // Rounding to float before truncating can change the integer. The floor of 8 also keeps the
    // divisions by period below valid.
    s.period = TruncToInt((float)r);
    if (s.period < 8)
        s.period = 8;
    s.squareDuty += s.squareSlide;
    if (s.squareDuty < 0.0f)
        s.squareDuty = 0.0f;
    if (s.squareDuty > 0.5f)
        s.squareDuty = 0.5f;

    s.envTime++;
    if (s.envTime > s.envLength[s.envStage]) {
        s.envTime = 0;
        s.envStage++;
        if (s.envStage == 3)
            s.playingSample = false;
    }
    if (s.envStage < 3) {
        // Volume rises from 0 to 1, then falls from 1 + 2 * envPunch to 1, then to 0. With a punch
        // of 0.5 the second stage starts at 2 and is at 1.5 halfway. A second or third stage of
        // length 0 yields 0/0 for one sample, which ClampUnit turns into silence; envVol is
        // applied after the filters, so their state stays free of it.
        float length = (float)s.envLength[s.envStage];
        float t = (float)s.envTime;
        if (s.envStage == 0)
            s.envVol = t / length;
        else if (s.envStage == 1)
            s.envVol = 1.0f + (1.0f - t / length) * 2.0f * p.envPunch;
        else
            s.envVol = 1.0f - t / length;
    }

    s.phaserOffset += s.phaserDelta;
    s.phaserTap = PhaserTap(s.phaserOffset);
    if (s.hpCutoffDelta != 0.0f) {
        s.hpCutoff *= s.hpCutoffDelta;
        if (s.hpCutoff < 0.00001f)
            s.hpCutoff = 0.00001f;
        if (s.hpCutoff > 0.1f)
            s.hpCutoff = 0.1f;
    }

    float acc = 0.0f;
    for (int step = 0; step < kSynthSupersample; ++step) {
        float sample = 0.0f;
        s.phase++;
        if (s.phase >= s.period) {
            // The remainder keeps phase below period even when the period has just shrunk a lot,
            // which the noise index relies on.
            s.phase %= s.period;
            if (p.waveType == kWaveNoise) {
                for (float& value : s.noiseBuffer)
                    value = NextNoise();
            }
        }
        float fp = (float)s.phase / (float)s.period;
        switch (p.waveType) {
        case kWaveSquare:
            sample = fp < s.squareDuty ? 0.5f : -0.5f;
            break;
        case kWaveSawtooth:
            sample = 1.0f - fp * 2.0f;
            break;
        case kWaveSine:
            sample = sinf(fp * 2.0f * kPi);
            break;
        case kWaveNoise:
            sample = s.noiseBuffer[(int64_t)s.phase * kNoiseSize / s.period];
            break;
        default:
            break;
        }

        float previous = s.lpPos;
        s.lpCutoff *= s.lpCutoffDelta;
        if (s.lpCutoff < 0.0f)
            s.lpCutoff = 0.0f;
        if (s.lpCutoff > 0.1f)
            s.lpCutoff = 0.1f;
        if (p.lpfFreq != 1.0f) {
            s.lpVel += (sample - s.lpPos) * s.lpCutoff;
            s.lpVel -= s.lpVel * s.lpDamping;
        } else {
            s.lpPos = sample;
            s.lpVel = 0.0f;
        }
        s.lpPos += s.lpVel;

        // Only the change of the low-pass output is added and a share leaks away, so a constant
        // level fades out.
        s.hpPos += s.lpPos - previous;
        s.hpPos -= s.hpPos * s.hpCutoff;
        sample = s.hpPos;

        s.phaserBuffer[s.phaserPos & (kPhaserSize - 1)] = sample;
        // The mask needs a power-of-two size and also wraps negative positions: with 1024 entries,
        // 3 - 5 = -2 reads entry 1022. A tap of 0 doubles the sample.
        sample += s.phaserBuffer[(s.phaserPos - s.phaserTap) & (kPhaserSize - 1)];
        s.phaserPos = (s.phaserPos + 1) & (kPhaserSize - 1);

        acc += sample * s.envVol;
    }
    return acc / 8.0f * 0.05f * (2.0f * p.soundVol);
}

// The whole effect into out (room for kSynthMaxSamples); returns the count.
inline int GenerateSample(SoundSynth& synth, int16_t* out)
{
    synth.ResetSample(false);
    synth.state.playingSample = true;
    int count = 0;
    while (count < kSynthMaxSamples) {
        // Zeroed so that the rest of a block is silent when the sound ends inside it; the returned
        // count covers whole blocks.
        float block[kSynthBlock] = {};
        for (int i = 0; i < kSynthBlock && synth.state.playingSample; ++i)
            block[i] = ClampUnit(SynthOne(synth));
        for (int i = 0; i < kSynthBlock; ++i)
            out[count + i] = (int16_t)(int)(ClampUnit(block[i]) * 32767.0f);
        count += kSynthBlock;
        if (!synth.state.playingSample)
            break;
    }
    return count;
}

} // namespace reference
