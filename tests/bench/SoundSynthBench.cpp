#include <benchmark/benchmark.h>

#include <string>

#include "platform/FileSystem.h"
#include "base/Paths.h"
#include "sound/SoundEffects.h"
#include "sound/SoundSynth.h"

// What start-up and every window-size rebuild pay for sound: reading and
// synthesizing all 28 effects in table order.
static void SynthesizeAllEffects(benchmark::State& state)
{
    exeDir = PlatformExecutableDir();
    static int16_t buffer[kSynthMaxSamples];
    SoundSynth synth;
    int64_t samples = 0;
    for (auto _ : state) {
        for (const SoundEffect& effect : SoundTable) {
            synth.LoadSettings((std::string(effect.name) + ".sfs").c_str());
            samples += synth.GenerateSample(buffer);
        }
        benchmark::DoNotOptimize(buffer);
    }
    state.counters["samples"] = benchmark::Counter((double)samples, benchmark::Counter::kIsRate);
}
BENCHMARK(SynthesizeAllEffects)->Unit(benchmark::kMillisecond);
