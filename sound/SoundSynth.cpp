// The sfxr synthesis: the parameter file's layout and reader, the noise generator,
// the state reset, the block writer and the per-sample synthesis, in that order.
#include "sound/SoundSynth.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/ByteStream.h"
#include "base/Math.h"
#include "base/Paths.h"
#include "base/Utils.h"

// Where each field of a parameter file sits, per version; -1 = not in that version.
enum FieldKind { kFieldInt, kFieldFloat, kFieldByte };
struct SfsField {
    FieldKind kind;
    size_t member; // offsetof into SynthParams
    int offset[3]; // versions 100, 101, 102
};

#define SFS_FIELD(kind, name, v100, v101, v102)                                                                        \
    {                                                                                                                  \
        kind, offsetof(SynthParams, name),                                                                             \
        {                                                                                                              \
            v100, v101, v102                                                                                           \
        }                                                                                                              \
    }
// Fields added by a later version shift those behind them: duty sits at 20, 24 and 28. filterOn
// takes a single byte, so the floats after it are unaligned, as at 65 in version 102, and have to
// be copied out bytewise.
static const SfsField kSfsFields[] = {SFS_FIELD(kFieldInt, waveType, 4, 4, 4),
    SFS_FIELD(kFieldFloat, soundVol, -1, -1, 8), SFS_FIELD(kFieldFloat, baseFreq, 8, 8, 12),
    SFS_FIELD(kFieldFloat, freqLimit, 12, 12, 16), SFS_FIELD(kFieldFloat, freqRamp, 16, 16, 20),
    SFS_FIELD(kFieldFloat, freqDramp, -1, 20, 24), SFS_FIELD(kFieldFloat, duty, 20, 24, 28),
    SFS_FIELD(kFieldFloat, dutyRamp, 24, 28, 32), SFS_FIELD(kFieldFloat, vibStrength, 28, 32, 36),
    SFS_FIELD(kFieldFloat, vibSpeed, 32, 36, 40), SFS_FIELD(kFieldFloat, vibDelay, 36, 40, 44),
    SFS_FIELD(kFieldFloat, envAttack, 40, 44, 48), SFS_FIELD(kFieldFloat, envSustain, 44, 48, 52),
    SFS_FIELD(kFieldFloat, envDecay, 48, 52, 56), SFS_FIELD(kFieldFloat, envPunch, 52, 56, 60),
    SFS_FIELD(kFieldByte, filterOn, 56, 60, 64), SFS_FIELD(kFieldFloat, lpfResonance, 57, 61, 65),
    SFS_FIELD(kFieldFloat, lpfFreq, 61, 65, 69), SFS_FIELD(kFieldFloat, lpfRamp, 65, 69, 73),
    SFS_FIELD(kFieldFloat, hpfFreq, 69, 73, 77), SFS_FIELD(kFieldFloat, hpfRamp, 73, 77, 81),
    SFS_FIELD(kFieldFloat, phaOffset, 77, 81, 85), SFS_FIELD(kFieldFloat, phaRamp, 81, 85, 89),
    SFS_FIELD(kFieldFloat, repeatSpeed, 85, 89, 93), SFS_FIELD(kFieldFloat, arpSpeed, -1, 93, 97),
    SFS_FIELD(kFieldFloat, arpMod, -1, 97, 101)};
#undef SFS_FIELD

const int kSfsFirstVersion = 100;
// Each size is the end of that version's last field: arpMod at 101 plus 4 bytes gives 105.
static const size_t kSfsSize[3] = {89, 101, 105}; // bytes of versions 100, 101, 102
const float kDefaultSoundVol = 0.5f; // files before version 102 carry no volume
const float kNoiseScale = 3.0518044e-05f; // 2 / 65535: noise runs -1..+1 inclusive

uint32_t noiseState = 0;
SoundSynth soundSynth;

static float NextNoise()
{
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The upper 16 bits are
    // used because the low bits of such a generator repeat quickly. From state 0 the next state is
    // 2531011, its upper half 38, and the result about -0.9988.
    noiseState = noiseState * 214013u + 2531011u;
    return (float)(noiseState >> 16) * kNoiseScale - 1.0f;
}

// Truncation toward zero that stays defined for values out of range (from damaged
// files): NaN gives 0, anything beyond int32 saturates.
static int32_t TruncToInt(double value)
{
    // Only NaN differs from itself.
    if (value != value)
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return (-2147483647 - 1);
    return (int32_t)value;
}

// |(int)offset|, at most the delay line's last entry.
static int32_t PhaserTap(float offset)
{
    // An offset of -3.7 taps 3 entries back, one of 2000 is held at 1023.
    int32_t tap = TruncToInt(fabsf(offset));
    return tap > kPhaserSize - 1 ? kPhaserSize - 1 : tap;
}

// Clamp to [-1, 1]; the 0 / 0 of an empty envelope stage comes out as silence.
static float ClampUnit(float value)
{
    if (value != value)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    if (value < -1.0f)
        return -1.0f;
    return value;
}

// The eight oscillator steps of one output sample through the filters and the
// phaser, one copy per wave and low-pass setting so that neither is decided
// per step. The running state stays in locals and is written back once; the
// arithmetic is the same, step for step. Returns the sum of the steps.
template <int32_t Wave, bool LowPass> static float SupersampleSteps(SynthState& s)
{
    // SynthOne has raised the period to at least 8 by now, so the modulo and the divisions below
    // never meet a zero.
    const int32_t period = s.period;
    const float squareDuty = s.squareDuty;
    const float lpCutoffDelta = s.lpCutoffDelta;
    const float lpDamping = s.lpDamping;
    const float hpCutoff = s.hpCutoff;
    const float envVol = s.envVol;
    const int32_t phaserTap = s.phaserTap;
    float* const phaserBuffer = s.phaserBuffer;
    const float* const noiseBuffer = s.noiseBuffer;
    int32_t phase = s.phase;
    float lpPos = s.lpPos;
    float lpVel = s.lpVel;
    float lpCutoff = s.lpCutoff;
    float hpPos = s.hpPos;
    int32_t phaserPos = s.phaserPos;
    float acc = 0.0f;
    for (int step = 0; step < kSynthSupersample; ++step) {
        float sample = 0.0f;
        phase++;
        // The period may have shrunk since the last step, so the phase can be several periods
        // ahead: phase 50 with period 20 continues at 10.
        if (phase >= period) {
            phase %= period;
            // A new period of noise gets 32 new values. The draws advance the shared noiseState,
            // so their number also affects the effects synthesized later.
            if (Wave == kWaveNoise) {
                for (float& value : s.noiseBuffer)
                    value = NextNoise();
            }
        }
        // The phase is below the period here, so fp stays under 1 and the noise index under 32:
        // phase 50 of period 100 reads entry 16. The product is 64-bit so that a long period can't
        // overflow it.
        float fp = (float)phase / (float)period;
        if (Wave == kWaveSquare)
            sample = fp < squareDuty ? 0.5f : -0.5f;
        else if (Wave == kWaveSawtooth)
            sample = 1.0f - fp * 2.0f;
        else if (Wave == kWaveSine)
            sample = sinf(fp * 2.0f * kPi);
        else if (Wave == kWaveNoise)
            sample = noiseBuffer[(int64_t)phase * kNoiseSize / period];

        // The high-pass filter below works on the change in the low-pass output, so the old
        // position is kept before it moves.
        float previous = lpPos;
        // This sweep advances on each oscillator step, eight times per output sample, while
        // SynthOne moves the high-pass cutoff once.
        lpCutoff *= lpCutoffDelta;
        if (lpCutoff < 0.0f)
            lpCutoff = 0.0f;
        if (lpCutoff > 0.1f)
            lpCutoff = 0.1f;
        // The low-pass position is pulled toward the input with a velocity that the damping
        // drains. Switched off, the position becomes the input itself and the velocity zero, so
        // the shared addition below changes nothing.
        if (LowPass) {
            lpVel += (sample - lpPos) * lpCutoff;
            lpVel -= lpVel * lpDamping;
        } else {
            lpPos = sample;
            lpVel = 0.0f;
        }
        lpPos += lpVel;

        // Adds what changed and then leaks a share of the total, so a constant level fades out.
        // With a cutoff of 0.1, a jump of 0.5 gives 0.45, then 0.405.
        hpPos += lpPos - previous;
        hpPos -= hpPos * hpCutoff;
        sample = hpPos;

        // The masks wrap the index only because kPhaserSize is a power of two. Position 2 with tap
        // 5 gives -3, which masks to 1021. The write must come before the read: tap 0 then finds
        // the current sample and doubles it.
        phaserBuffer[phaserPos & (kPhaserSize - 1)] = sample;
        sample += phaserBuffer[(phaserPos - phaserTap) & (kPhaserSize - 1)];
        phaserPos = (phaserPos + 1) & (kPhaserSize - 1);

        acc += sample * envVol;
    }
    s.phase = phase;
    s.lpPos = lpPos;
    s.lpVel = lpVel;
    s.lpCutoff = lpCutoff;
    s.hpPos = hpPos;
    s.phaserPos = phaserPos;
    return acc;
}

// Row per wave, the last for a wave type no file should carry (silence);
// column 1 with the low-pass filter on.
const int kNoWave = 4;
typedef float (*SupersampleFn)(SynthState&);
// Rows are indexed by the SynthWave value, so their order must match that enum.
static const SupersampleFn SupersampleTable[kNoWave + 1][2] = {
    {SupersampleSteps<kWaveSquare, false>, SupersampleSteps<kWaveSquare, true>},
    {SupersampleSteps<kWaveSawtooth, false>, SupersampleSteps<kWaveSawtooth, true>},
    {SupersampleSteps<kWaveSine, false>, SupersampleSteps<kWaveSine, true>},
    {SupersampleSteps<kWaveNoise, false>, SupersampleSteps<kWaveNoise, true>},
    {SupersampleSteps<kNoWave, false>, SupersampleSteps<kNoWave, true>},
};

// Keeps the table index in range for a damaged wave type: -1 and 7 both give the silent row 4.
static int WaveSlot(int32_t waveType)
{
    return waveType >= kWaveSquare && waveType <= kWaveNoise ? waveType : kNoWave;
}

bool SoundSynth::LoadSettings(const char* name)
{
    size_t size = 0;
    uint8_t* bytes = (uint8_t*)ReadDataFile(name, &size);
    if (!bytes)
        FatalError("Can't load file %s", name);
    bool loaded = LoadSettingsFrom(bytes, size);
    // The values have been copied into params, so nothing points into the buffer any more.
    free(bytes);
    return loaded;
}

bool SoundSynth::LoadSettingsFrom(const uint8_t* bytes, size_t size)
{
    ByteReader in;
    in.data = bytes;
    // A null buffer counts as empty, so there is no version to read.
    in.size = bytes ? size : 0;
    int32_t version = 0;
    if (!in.I32(&version))
        return false;
    // Range first: a damaged version near INT32_MIN must not overflow the subtraction.
    if (version < kSfsFirstVersion || version > kSfsFirstVersion + 2)
        return false;
    int slot = version - kSfsFirstVersion;
    // Checked before params is touched, so a rejected file changes nothing. Extra bytes at the end
    // are accepted and ignored.
    if (size < kSfsSize[slot])
        return false;
    params.soundVol = kDefaultSoundVol;
    for (const SfsField& field : kSfsFields) {
        int offset = field.offset[slot];
        // A field this version lacks keeps the value of the previous file; soundVol alone was
        // given a default above.
        if (offset < 0)
            continue;
        uint8_t* target = (uint8_t*)&params + field.member;
        in.pos = (size_t)offset;
        uint8_t byte = 0;
        uint32_t word = 0;
        // Any nonzero byte becomes true. Copying the raw byte into a bool could store a value that
        // a bool must not hold.
        if (field.kind == kFieldByte && in.U8(&byte)) {
            bool on = byte != 0;
            memcpy(target, &on, sizeof(on));
        } else if (field.kind != kFieldByte && in.U32(&word)) {
            memcpy(target, &word, sizeof(word));
        }
    }
    return true;
}

// GenerateSample calls this with false before an effect; SynthOne calls it with true each time the
// repeat timer runs out. A restart leaves the phase alone, so the wave goes on from where it was.
void SoundSynth::ResetSample(bool restart)
{
    const SynthParams& p = params;
    SynthState& s = state;
    if (!restart)
        s.phase = 0;
    // Periods are counted in oscillator steps, 352800 a second. A baseFreq of 0.3 gives 100 /
    // 0.091, about 1099 steps or 321 Hz. The 0.001 keeps a frequency of 0 finite, at 100000 steps.
    s.basePeriod = 100.0 / ((double)p.baseFreq * p.baseFreq + 0.001);
    s.period = TruncToInt(s.basePeriod);
    s.maxPeriod = 100.0 / ((double)p.freqLimit * p.freqLimit + 0.001);
    // A factor on the period, applied once per output sample, so a value below 1 raises the pitch:
    // freqRamp 0.5 gives 0.99875. The cube keeps the sign, so a negative ramp lowers it.
    s.slide = 1.0 - pow((double)p.freqRamp, 3.0) * 0.01;
    s.slideDelta = -pow((double)p.freqDramp, 3.0) * 0.000001;
    s.squareDuty = 0.5f - p.duty * 0.5f;
    s.squareSlide = -p.dutyRamp * 0.00005f;
    // Also a factor on the period: arpMod 0.5 gives 0.775, a jump up, and -0.5 gives 3.5, a jump
    // down.
    if (p.arpMod >= 0.0f)
        s.arpFactor = 1.0 - pow((double)p.arpMod, 2.0) * 0.9;
    else
        s.arpFactor = 1.0 + pow((double)p.arpMod, 2.0) * 10.0;
    s.arpTime = 0;
    // In output samples: arpSpeed 0.5 gives 5032, about 0.11 s. A limit of 0 means no jump, so a
    // speed of exactly 1 needs its own case, as the formula would give 32.
    s.arpLimit = TruncToInt(powf(1.0f - p.arpSpeed, 2.0f) * 20000.0f + 32.0f);
    if (p.arpSpeed == 1.0f)
        s.arpLimit = 0;
    // Filters, vibrato, envelope, phaser and the repeat timer's limit run on through a restart;
    // resetting the envelope here would keep a repeating sound from ending.
    if (restart)
        return;

    s.lpPos = 0.0f;
    s.lpVel = 0.0f;
    s.lpCutoff = powf(p.lpfFreq, 3.0f) * 0.1f;
    s.lpCutoffDelta = 1.0f + p.lpfRamp * 0.0001f;
    // Uses the cutoff computed just above, so the order matters. More resonance means less
    // damping: with lpfFreq 1, resonance 0 gives 0.55 and resonance 1 about 0.026.
    s.lpDamping = 5.0f / (1.0f + powf(p.lpfResonance, 2.0f) * 20.0f) * (0.01f + s.lpCutoff);
    if (s.lpDamping > 0.8f)
        s.lpDamping = 0.8f;
    s.hpPos = 0.0f;
    s.hpCutoff = powf(p.hpfFreq, 2.0f) * 0.1f;
    s.hpCutoffDelta = 1.0f + p.hpfRamp * 0.0003f;
    s.vibPhase = 0.0f;
    s.vibStep = powf(p.vibSpeed, 2.0f) * 0.01f;
    s.vibAmp = p.vibStrength * 0.5f;
    s.envVol = 0.0f;
    s.envStage = 0;
    s.envTime = 0;
    // Stage lengths in output samples: 0.5 gives 25000, about 0.57 s.
    s.envLength[0] = TruncToInt(powf(p.envAttack, 2.0f) * 100000.0f);
    s.envLength[1] = TruncToInt(powf(p.envSustain, 2.0f) * 100000.0f);
    s.envLength[2] = TruncToInt(powf(p.envDecay, 2.0f) * 100000.0f);
    // Squaring loses the sign, so it is put back afterwards: -0.5 gives 255, then -255.
    s.phaserOffset = powf(p.phaOffset, 2.0f) * 1020.0f;
    if (p.phaOffset < 0.0f)
        s.phaserOffset = -s.phaserOffset;
    s.phaserDelta = powf(p.phaRamp, 2.0f);
    if (p.phaRamp < 0.0f)
        s.phaserDelta = -s.phaserDelta;
    s.phaserTap = PhaserTap(s.phaserOffset);
    s.phaserPos = 0;
    // Otherwise the end of the previous effect would echo into this one.
    memset(s.phaserBuffer, 0, sizeof(s.phaserBuffer));
    // Drawn for every wave type, not just noise; skipping it for the others would change the noise
    // of later effects.
    for (float& value : s.noiseBuffer)
        value = NextNoise();
    s.repeatTime = 0;
    s.repeatLimit = TruncToInt(powf(1.0f - p.repeatSpeed, 2.0f) * 20000.0f + 32.0f);
    if (p.repeatSpeed == 0.0f)
        s.repeatLimit = 0;
}

int SoundSynth::GenerateSample(int16_t* out)
{
    ResetSample(false);
    state.playingSample = true;
    int count = 0;
    // The maximum is a whole number of blocks, 16000, so the last block still fits the buffer.
    while (count < kSynthMaxSamples) {
        // Zeroed because the sound may end inside a block: if sample 20 is the last, samples 21 to
        // 31 stay silent and the count is 32.
        float block[kSynthBlock] = {};
        for (int i = 0; i < kSynthBlock && state.playingSample; ++i)
            block[i] = ClampUnit(SynthOne());
        for (int i = 0; i < kSynthBlock; ++i)
            out[count + i] = (int16_t)(int)(ClampUnit(block[i]) * 32767.0f);
        count += kSynthBlock;
        if (!state.playingSample)
            break;
    }
    return count;
}

// One output sample: the slides, the envelope, then eight oscillator steps through
// the filters and the phaser.
float SoundSynth::SynthOne()
{
    const SynthParams& p = params;
    SynthState& s = state;

    s.repeatTime++;
    // Runs before the arpeggio and the slides, so a restarted pass has its first step of both in
    // this same sample.
    if (s.repeatLimit != 0 && s.repeatTime >= s.repeatLimit) {
        s.repeatTime = 0;
        ResetSample(true);
    }
    s.arpTime++;
    if (s.arpLimit != 0 && s.arpTime >= s.arpLimit) {
        // Makes the jump happen once; a restart computes the limit again and so rearms it.
        s.arpLimit = 0;
        s.basePeriod *= s.arpFactor;
    }
    s.slide += s.slideDelta;
    s.basePeriod *= s.slide;
    // A longer period is a lower pitch, so this is the frequency floor. With a freqLimit above 0,
    // reaching it ends the sound; with 0 the period just stays at 100000.
    if (s.basePeriod > s.maxPeriod) {
        s.basePeriod = s.maxPeriod;
        if (p.freqLimit > 0.0f)
            s.playingSample = false;
    }
    double r = s.basePeriod;
    if (s.vibAmp > 0.0f) {
        s.vibPhase += s.vibStep;
        // Vibrato bends a copy, so its swings don't add up in basePeriod.
        r = s.basePeriod * (double)(1.0f + sinf(s.vibPhase) * s.vibAmp);
    }
    s.period = TruncToInt((float)r);
    // Eight steps are one output sample, so the pitch tops out at one wave per sample. This also
    // rules out a period of 0.
    if (s.period < 8)
        s.period = 8;
    s.squareDuty += s.squareSlide;
    if (s.squareDuty < 0.0f)
        s.squareDuty = 0.0f;
    if (s.squareDuty > 0.5f)
        s.squareDuty = 0.5f;

    s.envTime++;
    // An empty stage is left on its first sample. Two empty stages in a row make a volume of 0 /
    // 0; that NaN reaches the returned sum but not the filter or phaser state, so the next sample
    // recovers.
    if (s.envTime > s.envLength[s.envStage]) {
        s.envTime = 0;
        s.envStage++;
        // GenerateSample stops calling once playingSample is false, so envLength[3] is never read.
        if (s.envStage == 3)
            s.playingSample = false;
    }
    if (s.envStage < 3) {
        float length = (float)s.envLength[s.envStage];
        float t = (float)s.envTime;
        // Attack climbs to 1, sustain starts at 1 + 2 * envPunch and sinks to 1, decay falls to 0.
        // A punch of 0.5 makes sustain start at 2.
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
        // Without this floor a cutoff of 0 would stay 0 whatever the factor.
        if (s.hpCutoff < 0.00001f)
            s.hpCutoff = 0.00001f;
        if (s.hpCutoff > 0.1f)
            s.hpCutoff = 0.1f;
    }

    // The comparison picks the column: an lpfFreq of exactly 1 bypasses the low-pass filter.
    // Dividing by 8 averages the steps, and the default volume of 0.5 makes the last factor 1.
    return SupersampleTable[WaveSlot(p.waveType)][p.lpfFreq != 1.0f](s) / 8.0f * 0.05f * (2.0f * p.soundVol);
}
