/*
 * Feeds the sound synthesizer parameter files and hand-set parameters, and checks the fields it
 * loads, the length of what it renders and the samples themselves. The loading tests pack files in
 * memory with EncodeSfs, or read the shipped ones. The rendering tests start from Tone or
 * DistinctParams, change a few fields and go through Render. Render keeps one synthesizer for the
 * whole run, so a result must not depend on what an earlier render left behind; noise is the
 * expected exception.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/Paths.h"
#include "platform/FileSystem.h"
#include "sound/SoundEffects.h"
#include "sound/SoundSynth.h"

namespace {

// A parameter file of the given version, packed field after field as the format lays it out.
std::vector<uint8_t> EncodeSfs(int32_t version, const SynthParams& p)
{
    // Packed byte by byte, with no padding after the one-byte filter flag. Version 100 takes 89
    // bytes; 101 adds freqDramp and the two arp fields for 101 bytes; 102 adds soundVol for 105.
    // Because soundVol comes early, baseFreq moves from byte 8 to byte 12 in version 102.
    std::vector<uint8_t> out;
    auto put = [&out](const void* value, size_t size) {
        const uint8_t* bytes = (const uint8_t*)value;
        out.insert(out.end(), bytes, bytes + size);
    };
    put(&version, 4);
    put(&p.waveType, 4);
    if (version >= 102)
        put(&p.soundVol, 4);
    put(&p.baseFreq, 4);
    put(&p.freqLimit, 4);
    put(&p.freqRamp, 4);
    if (version >= 101)
        put(&p.freqDramp, 4);
    for (const float* f : {&p.duty, &p.dutyRamp, &p.vibStrength, &p.vibSpeed, &p.vibDelay, &p.envAttack, &p.envSustain,
             &p.envDecay, &p.envPunch})
        put(f, 4);
    uint8_t filterOn = p.filterOn ? 1 : 0;
    put(&filterOn, 1);
    for (const float* f :
        {&p.lpfResonance, &p.lpfFreq, &p.lpfRamp, &p.hpfFreq, &p.hpfRamp, &p.phaOffset, &p.phaRamp, &p.repeatSpeed})
        put(f, 4);
    if (version >= 101) {
        put(&p.arpSpeed, 4);
        put(&p.arpMod, 4);
    }
    return out;
}

// Every field distinct, so a value read from the wrong place shows.
SynthParams DistinctParams(float base)
{
    SynthParams p;
    p.waveType = 1;
    float* fields[] = {&p.soundVol, &p.baseFreq, &p.freqLimit, &p.freqRamp, &p.freqDramp, &p.duty, &p.dutyRamp,
        &p.vibStrength, &p.vibSpeed, &p.vibDelay, &p.envAttack, &p.envSustain, &p.envDecay, &p.envPunch,
        &p.lpfResonance, &p.lpfFreq, &p.lpfRamp, &p.hpfFreq, &p.hpfRamp, &p.phaOffset, &p.phaRamp, &p.repeatSpeed,
        &p.arpSpeed, &p.arpMod};
    // The 24 fields run from base to base + 0.23, so sets made from 0.1 and 0.4 share no value and
    // a field shows which file it came from.
    float value = base;
    for (float* field : fields) {
        *field = value;
        value += 0.01f;
    }
    p.filterOn = true;
    return p;
}

// A plain tone: no slides, no filtering, a flat sustain.
SynthParams Tone(int wave, float baseFreq, float sustain)
{
    SynthParams p;
    p.waveType = wave;
    p.soundVol = 0.5f;
    p.baseFreq = baseFreq;
    p.lpfFreq = 1.0f;
    p.envSustain = sustain;
    return p;
}

// The envelope parameter that gives a stage of exactly `samples` samples.
float StageFor(int samples)
{
    // Inverts a stage length of parameter squared times 100000, cut to a whole number. The extra
    // half sample keeps rounding errors away from the cut: 95 gives 95.5, which still cuts to 95.
    return sqrtf(((float)samples + 0.5f) / 100000.0f);
}

uint32_t Fnv1a(const int16_t* samples, int count)
{
    // Hashes the samples' bytes in memory order, so the value depends on the machine's byte order.
    // The unsigned product is meant to wrap.
    uint32_t hash = 2166136261u;
    const uint8_t* bytes = (const uint8_t*)samples;
    for (int i = 0; i < count * 2; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

std::vector<int16_t> Render(const SynthParams& params, int* count)
{
    static SoundSynth synth;
    // The whole buffer starts as 0x5555, not just the guard, so out[count] shows an overrun even
    // when a render stops far below the cap.
    std::vector<int16_t> out(kSynthMaxSamples + 1, 0x5555); // one guard sample
    synth.params = params;
    *count = synth.GenerateSample(out.data());
    return out;
}

} // namespace

TEST(SoundSynth, VersionsCarryMissingFieldsOver)
{
    const SynthParams first = DistinctParams(0.1f);
    const SynthParams second = DistinctParams(0.4f);
    struct Case {
        int32_t version;
        bool fromSecond[4]; // soundVol-is-default, freqDramp, arpSpeed, arpMod taken from the file
    } cases[] = {
        {100, {true, false, false, false}},
        {101, {true, true, true, true}},
        {102, {false, true, true, true}},
    };
    // Both files go into the same synthesizer. A missing volume returns to 0.5, but the other
    // missing fields keep what the first file set: after a version 100 file freqDramp is still
    // 0.14, not the second set's 0.44.
    for (const Case& c : cases) {
        SoundSynth synth;
        std::vector<uint8_t> a = EncodeSfs(102, first);
        std::vector<uint8_t> b = EncodeSfs(c.version, second);
        ASSERT_TRUE(synth.LoadSettingsFrom(a.data(), a.size()));
        ASSERT_TRUE(synth.LoadSettingsFrom(b.data(), b.size())) << c.version;
        const SynthParams& p = synth.params;
        EXPECT_EQ(p.soundVol, c.fromSecond[0] ? 0.5f : second.soundVol) << c.version;
        EXPECT_EQ(p.freqDramp, c.fromSecond[1] ? second.freqDramp : first.freqDramp) << c.version;
        EXPECT_EQ(p.arpSpeed, c.fromSecond[2] ? second.arpSpeed : first.arpSpeed) << c.version;
        EXPECT_EQ(p.arpMod, c.fromSecond[3] ? second.arpMod : first.arpMod) << c.version;
        // Fields every version has come from the file, wherever that version keeps them.
        EXPECT_EQ(p.baseFreq, second.baseFreq) << c.version;
        EXPECT_EQ(p.envPunch, second.envPunch) << c.version;
        EXPECT_EQ(p.lpfResonance, second.lpfResonance) << c.version;
        EXPECT_EQ(p.repeatSpeed, second.repeatSpeed) << c.version;
        EXPECT_TRUE(p.filterOn);
    }
}

TEST(SoundSynth, RejectedFilesChangeNothing)
{
    const SynthParams loaded = DistinctParams(0.1f);
    // 104, 100 and 88 are one byte short of what versions 102, 101 and 100 need. 99, 103 and
    // INT32_MIN come with enough bytes but an unknown version. 3 bytes cannot even hold the
    // version number, and 0 is an empty file.
    struct Case {
        int32_t version;
        size_t size;
    } cases[] = {{99, 105}, {103, 105}, {102, 104}, {101, 100}, {100, 88}, {100, 3}, {0, 0}, {INT32_MIN, 105}};
    for (const Case& c : cases) {
        SoundSynth synth;
        std::vector<uint8_t> good = EncodeSfs(102, loaded);
        ASSERT_TRUE(synth.LoadSettingsFrom(good.data(), good.size()));
        std::vector<uint8_t> bad = EncodeSfs(102, DistinctParams(0.5f));
        // Patched before the cut: the buffer still has its 105 bytes here, even in the cases that
        // end with 3 or 0.
        memcpy(bad.data(), &c.version, 4);
        bad.resize(c.size);
        EXPECT_FALSE(synth.LoadSettingsFrom(bad.data(), bad.size())) << c.version << "/" << c.size;
        // Packing the parameters again compares every stored field at once, so a load that copied
        // some fields before giving up would show.
        EXPECT_EQ(EncodeSfs(102, synth.params), good) << c.version << "/" << c.size;
    }
}

TEST(SoundSynth, EveryEffectOfTheTableHasAFile)
{
    exeDir = PlatformExecutableDir();
    for (int id = 0; id < kSoundCount; ++id) {
        // Sounds are looked up by using the id as the index, so entry and id must agree.
        EXPECT_EQ(SoundTable[id].id, id);
        SoundSynth synth;
        EXPECT_TRUE(synth.LoadSettings((std::string(SoundTable[id].name) + ".sfs").c_str())) << SoundTable[id].name;
        EXPECT_GT(synth.params.soundVol, 0.0f) << SoundTable[id].name;
    }
}

TEST(SoundSynthDeathTest, MissingParameterFileIsFatal)
{
    exeDir = PlatformExecutableDir();
    SoundSynth synth;
    // The call runs in a child process, so its exit does not end the test run; the message is
    // matched against what the child wrote to stderr.
    EXPECT_EXIT(synth.LoadSettings("nosuchsound.sfs"), testing::ExitedWithCode(1), "Can't load file nosuchsound.sfs");
}

TEST(SoundSynth, LengthsAndLimits)
{
    struct Case {
        const char* what;
        std::function<void(SynthParams&)> setup;
        int expectedCount;
    } cases[] = {
        {"cut at the cap", [](SynthParams& p) { p.envAttack = p.envSustain = p.envDecay = 1.0f; }, kSynthMaxSamples},
        // 1 + (95 + 1) + (1 + 1) + the ending sample = 100, written as a whole block.
        {"100 samples",
            [](SynthParams& p) {
                // The stages after the attack run one sample longer than their length. The 100
                // samples are then rounded up to seven blocks of 16, which gives 112.
                p.envAttack = StageFor(1);
                p.envSustain = StageFor(95);
                p.envDecay = StageFor(1);
            },
            112},
        {"frequency limit ends it",
            [](SynthParams& p) {
                // The pitch slides down until it meets a limit above zero, which ends the sound
                // before its envelope does. The exact length is left open with -1; the block and
                // cap checks still apply.
                p.freqRamp = -0.5f;
                p.freqLimit = 0.2f;
            },
            -1},
    };
    for (const Case& c : cases) {
        SynthParams params = Tone(kWaveSquare, 0.3f, 0.5f);
        c.setup(params);
        int count = 0;
        std::vector<int16_t> out = Render(params, &count);
        EXPECT_EQ(count % kSynthBlock, 0) << c.what;
        EXPECT_LE(count, kSynthMaxSamples) << c.what;
        if (c.expectedCount > 0) {
            EXPECT_EQ(count, c.expectedCount) << c.what;
        }
        int peak = 0;
        for (int i = 0; i < count; ++i) {
            // Samples are clipped symmetrically, to -32767 and 32767, so this value would mean a
            // conversion that bypassed the clipping.
            ASSERT_NE(out[i], -32768) << c.what << " at " << i;
            peak = std::max(peak, abs((int)out[i]));
        }
        EXPECT_GT(peak, 0) << c.what;
        EXPECT_EQ(out[count], 0x5555) << c.what << ": wrote past its count";
    }

    // Clipping stops at full scale on both sides.
    SynthParams loud = Tone(kWaveSquare, 0.3f, 0.5f);
    loud.soundVol = 100.0f;
    int loudCount = 0;
    std::vector<int16_t> clipped = Render(loud, &loudCount);
    EXPECT_EQ(*std::max_element(clipped.begin(), clipped.begin() + loudCount), 32767);
    EXPECT_EQ(*std::min_element(clipped.begin(), clipped.begin() + loudCount), -32767);

    // The 100-sample effect: its computed samples sound, the rest of the block is silent.
    SynthParams params = Tone(kWaveSquare, 0.3f, StageFor(95));
    params.envAttack = StageFor(1);
    params.envDecay = StageFor(1);
    int count = 0;
    std::vector<int16_t> out = Render(params, &count);
    // Index 0 is the attack, 1 to 96 the sustain, 97 and 98 the decay and 99 the ending sample.
    // The loops leave out 98 and 99, where the sound runs out, and then check the padding from 100
    // on.
    for (int i = 0; i < 98; ++i)
        EXPECT_NE(out[i], 0) << i;
    for (int i = 100; i < 112; ++i)
        EXPECT_EQ(out[i], 0) << i;

    // An empty sustain lasts one sample, whose envelope is 0 / 0: written as silence
    // between the attack's last sample and the decay's first.
    SynthParams gap = Tone(kWaveSquare, 0.3f, 0.0f);
    // The attack fills 0 to 9, so the single sustain sample is 10 and the decay starts at 11.
    gap.envAttack = StageFor(10);
    gap.envDecay = StageFor(10);
    std::vector<int16_t> gapped = Render(gap, &count);
    EXPECT_NE(gapped[9], 0);
    EXPECT_EQ(gapped[10], 0);
    EXPECT_NE(gapped[11], 0);
}

TEST(SoundSynth, OpenLowPassPassesTheWaveThrough)
{
    // A square of period 800 supersamples, 100 output samples: with the low-pass open the
    // first half period stays flat at the full level; resonance and sweep then do nothing.
    const float baseFreq = sqrtf(100.0f / 800.0f - 0.001f);
    SynthParams open = Tone(kWaveSquare, baseFreq, 0.5f);
    SynthParams openSwept = open;
    openSwept.lpfResonance = 0.9f;
    openSwept.lpfRamp = -1.0f;
    int countOpen = 0, countSwept = 0;
    std::vector<int16_t> a = Render(open, &countOpen);
    std::vector<int16_t> b = Render(openSwept, &countSwept);
    ASSERT_EQ(countOpen, countSwept);
    // This compares the unwritten tails too; they match because both buffers start filled with
    // 0x5555 and the counts are equal.
    EXPECT_EQ(a, b);
    const int full = (int)(0.05f * 32767.0f); // 0.5 square, doubled by the idle phaser, times 0.05
    // Stops two samples before the half period ends at 50, clear of the edge. The level is 1638,
    // with 16 allowed either way.
    for (int i = 0; i < 48; ++i)
        EXPECT_NEAR(a[i], full, full / 100) << i;

    SynthParams closed = open;
    closed.lpfFreq = 0.3f;
    int countClosed = 0;
    std::vector<int16_t> c = Render(closed, &countClosed);
    // A filter that is partly closed lets the wave rise only gradually, so the first sample has
    // not reached half the level.
    EXPECT_LT(c[0], full / 2);
}

TEST(SoundSynth, NoiseCarriesOverBetweenEffects)
{
    SynthParams noise = Tone(kWaveNoise, 0.5f, 0.1f);
    int first = 0, second = 0;
    // Starting a render does not reset the noise, so the second continues where the first stopped.
    // A test that needs repeatable noise has to put noiseState back itself.
    std::vector<int16_t> a = Render(noise, &first);
    std::vector<int16_t> b = Render(noise, &second);
    ASSERT_EQ(first, second);
    EXPECT_NE(a, b);
}

TEST(SoundSynth, ReferenceOutput)
{
    // Fixed renders of one effect per wave with most features on; any change to the
    // synthesis, however small, changes these.
    struct Case {
        const char* what;
        int wave;
        uint32_t hash;
        int count;
    } cases[] = {
        {"square", kWaveSquare, 856728866u, 13264},
        {"sawtooth", kWaveSawtooth, 3515045554u, 13264},
        {"sine", kWaveSine, 4209020878u, 13264},
    };
    for (const Case& c : cases) {
        SynthParams p = Tone(c.wave, 0.35f, 0.2f);
        p.soundVol = 0.8f;
        p.freqRamp = 0.1f;
        p.freqDramp = -0.05f;
        p.duty = 0.3f;
        p.dutyRamp = 0.2f;
        p.vibStrength = 0.1f;
        p.vibSpeed = 0.4f;
        p.envAttack = 0.05f;
        p.envDecay = 0.3f;
        p.envPunch = 0.3f;
        p.lpfFreq = 0.7f;
        p.lpfResonance = 0.4f;
        p.lpfRamp = -0.1f;
        p.hpfFreq = 0.1f;
        p.hpfRamp = 0.05f;
        p.phaOffset = 0.2f;
        p.phaRamp = -0.1f;
        p.repeatSpeed = 0.3f;
        p.arpSpeed = 0.6f;
        p.arpMod = 0.5f;
        int count = 0;
        std::vector<int16_t> out = Render(p, &count);
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(Fnv1a(out.data(), count), c.hash) << c.what;
    }
}

TEST(SoundSynth, DamagedValuesStayBounded)
{
    // A damaged file can hold any bit pattern in any field: the synthesis still ends,
    // within the buffer, with samples in range.
    const float values[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3.0f, -3.0f};
    for (float value : values) {
        for (int wave = 0; wave < 5; ++wave) {
            SynthParams p = DistinctParams(0.0f);
            // The value goes into all of these fields at once. The envelope stays ordinary so that
            // a sound has a length: 250 samples each for attack and decay, and about 1210 for the
            // sustain of 0.11 that DistinctParams gives.
            float* fields[] = {&p.soundVol, &p.baseFreq, &p.freqLimit, &p.freqRamp, &p.freqDramp, &p.duty, &p.dutyRamp,
                &p.vibStrength, &p.vibSpeed, &p.lpfResonance, &p.lpfFreq, &p.lpfRamp, &p.hpfFreq, &p.hpfRamp,
                &p.phaOffset, &p.phaRamp, &p.repeatSpeed, &p.arpSpeed, &p.arpMod};
            for (float* field : fields)
                *field = value;
            p.waveType = wave;
            p.envAttack = p.envDecay = 0.05f;
            int count = 0;
            std::vector<int16_t> out = Render(p, &count);
            ASSERT_EQ(count % kSynthBlock, 0) << value << " wave " << wave;
            // Has to stop the test on failure, because out[count] below lies inside the buffer
            // only up to the cap.
            ASSERT_LE(count, kSynthMaxSamples) << value << " wave " << wave;
            EXPECT_EQ(out[count], 0x5555) << value << " wave " << wave;
            for (int i = 0; i < count; ++i)
                ASSERT_NE(out[i], -32768) << value << " wave " << wave << " at " << i;
        }
    }
}
