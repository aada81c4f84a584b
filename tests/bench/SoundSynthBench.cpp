// What start-up and every window-size rebuild pay for sound: synthesizing all
// 28 effects in table order (the files read once before), three ways:
//
// SynthesizeAllEffects/0: the synthesizer.
// SynthesizeAllEffects/1: its per-sample loop as it was (old), same PCM.
// PlainFilterChain: the yardstick, a bare 8x-supersampled oscillator, low-pass,
//   high-pass and phaser chain for as many output samples as the 28 effects.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/Paths.h"
#include "platform/FileSystem.h"
#include "reference/ReferenceSoundSynth.h"
#include "sound/SoundEffects.h"
#include "sound/SoundSynth.h"

namespace {

// Loads the settings in table order, so both benchmarks work through the same list. One synth is
// reused for every file, so its params are copied out before the next load replaces them.
std::vector<SynthParams> LoadAllEffects()
{
    exeDir = PlatformExecutableDir();
    std::vector<SynthParams> all;
    SoundSynth synth;
    for (const SoundEffect& effect : SoundTable) {
        synth.LoadSettings((std::string(effect.name) + ".sfs").c_str());
        all.push_back(synth.params);
    }
    return all;
}

// Shared by both benchmarks. Each effect overwrites the one before, since only the time and the
// sample count matter.
int16_t buffer[kSynthMaxSamples];

void SynthesizeAllEffects(benchmark::State& state)
{
    const std::vector<SynthParams> all = LoadAllEffects();
    const bool old = state.range(0) != 0;
    static SoundSynth synth;
    int64_t samples = 0;
    for (auto _ : state) {
        for (const SynthParams& params : all) {
            synth.params = params;
            // Either synthesizer returns its sample count, and the sum becomes the divisor of
            // per_sample.
            samples += old ? reference::GenerateSample(synth, buffer) : synth.GenerateSample(buffer);
        }
        benchmark::DoNotOptimize(buffer);
    }
    // A rate inverted is seconds per output sample: 1,000,000 samples in 0.02 s report 20 ns.
    state.counters["per_sample"] =
        benchmark::Counter((double)samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SynthesizeAllEffects)->ArgName("old")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PlainFilterChain(benchmark::State& state)
{
    const std::vector<SynthParams> all = LoadAllEffects();
    static SoundSynth synth;
    // Counted by an untimed run of the real synthesizer, so that per_sample compares equal amounts
    // of output.
    int total = 0;
    for (const SynthParams& params : all) {
        synth.params = params;
        total += synth.GenerateSample(buffer);
    }
    static float phaser[kPhaserSize];
    int64_t samples = 0;
    for (auto _ : state) {
        int phase = 0;
        const int period = 200;
        float lpPos = 0.0f, lpVel = 0.0f, hpPos = 0.0f;
        int phaserPos = 0;
        for (int n = 0; n < total; ++n) {
            float acc = 0.0f;
            for (int step = 0; step < kSynthSupersample; ++step) {
                // A falling sawtooth: phase 0 gives 1.0, phase 100 gives 0.0 and phase 199 gives
                // -0.99, then it wraps.
                if (++phase >= period)
                    phase = 0;
                float sample = 1.0f - (float)phase / (float)period * 2.0f;
                // Taken before the low-pass moves, because the high-pass below adds only the
                // change in lpPos.
                float previous = lpPos;
                lpVel += (sample - lpPos) * 0.05f;
                lpVel -= lpVel * 0.1f;
                lpPos += lpVel;
                hpPos += lpPos - previous;
                hpPos -= hpPos * 0.01f;
                phaser[phaserPos & (kPhaserSize - 1)] = hpPos;
                // An echo from 37 substeps back. The mask wraps a negative index to the buffer's
                // end, which needs kPhaserSize to be a power of two.
                sample = hpPos + phaser[(phaserPos - 37) & (kPhaserSize - 1)];
                phaserPos = (phaserPos + 1) & (kPhaserSize - 1);
                acc += sample * 0.8f;
            }
            // The total may exceed one buffer, so the index wraps.
            buffer[n % kSynthMaxSamples] = (int16_t)(acc * 1000.0f);
        }
        samples += total;
        benchmark::DoNotOptimize(buffer);
    }
    state.counters["per_sample"] =
        benchmark::Counter((double)samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlainFilterChain)->Unit(benchmark::kMillisecond);

} // namespace
