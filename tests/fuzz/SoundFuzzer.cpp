// Feeds each input to the synthesizer as a sound parameter file; what it
// accepts renders, with every float the file holds (NaN and infinities
// included), to a bounded effect of whole blocks.
#include <cstdint>
#include <vector>

#include "FuzzCommon.h"
#include "sound/SoundSynth.h"

static SoundSynth synth;
static std::vector<int16_t> samples((size_t)kSynthMaxSamples);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input from the same start, as the first effect of a run.
    synth = SoundSynth();
    noiseState = 0;
    if (!synth.LoadSettingsFrom(data, size))
        return 0;
    const int count = synth.GenerateSample(samples.data());
    Check(count >= 0 && count <= kSynthMaxSamples);
    Check(count % kSynthBlock == 0);
    return 0;
}
