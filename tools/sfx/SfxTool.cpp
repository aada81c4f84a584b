// sfx_tool: the sound effects' parameter files from one readable source.
//   sfx_tool sfs <source> <folder>           one version-102 ".sfs" per effect
//   sfx_tool wav <source> <name|all> <out>   renders one effect to <out> (a .wav), or
//                                            every effect into the folder <out>
// The source holds "effect <name>" blocks of "<field> <value>" lines; '#' starts a
// comment. Fields left out take sfxr's neutral values: volume 0.5, low-pass open
// (lpfFreq 1), everything else 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/ByteStream.h"
#include "sound/SoundEffects.h"
#include "sound/SoundSynth.h"

// Turns a text description of sound effects into packed parameter files or rendered wave files.
// main first reads the whole source through ReadSource, which builds a list of named parameter
// sets with SetField and gives up before any output if a line is bad or a required effect is
// absent. Each effect then goes through EncodeSfs or RenderWav, which build their bytes in memory
// and hand them to WriteFile. A failed write does not stop the loop; it turns the exit code to 1.
struct NamedEffect {
    std::string name;
    SynthParams params;
};

// Ties a source key to the member it sets; the pointer to member lets one loop in SetField serve
// all the float fields.
struct FloatField {
    const char* key;
    float SynthParams::*member;
};

// The keys wave and filterOn are absent because SetField treats them apart. A new float parameter
// needs a row here to be readable and a place in EncodeSfs to be written.
static const FloatField kFloatFields[] = {
    {"soundVol", &SynthParams::soundVol},
    {"baseFreq", &SynthParams::baseFreq},
    {"freqLimit", &SynthParams::freqLimit},
    {"freqRamp", &SynthParams::freqRamp},
    {"freqDramp", &SynthParams::freqDramp},
    {"duty", &SynthParams::duty},
    {"dutyRamp", &SynthParams::dutyRamp},
    {"vibStrength", &SynthParams::vibStrength},
    {"vibSpeed", &SynthParams::vibSpeed},
    {"vibDelay", &SynthParams::vibDelay},
    {"envAttack", &SynthParams::envAttack},
    {"envSustain", &SynthParams::envSustain},
    {"envDecay", &SynthParams::envDecay},
    {"envPunch", &SynthParams::envPunch},
    {"lpfResonance", &SynthParams::lpfResonance},
    {"lpfFreq", &SynthParams::lpfFreq},
    {"lpfRamp", &SynthParams::lpfRamp},
    {"hpfFreq", &SynthParams::hpfFreq},
    {"hpfRamp", &SynthParams::hpfRamp},
    {"phaOffset", &SynthParams::phaOffset},
    {"phaRamp", &SynthParams::phaRamp},
    {"repeatSpeed", &SynthParams::repeatSpeed},
    {"arpSpeed", &SynthParams::arpSpeed},
    {"arpMod", &SynthParams::arpMod},
};

// The index in this table is the number stored in waveType, so "sine" gives 2 and reordering the
// names would change the sounds.
static const char* const kWaveNames[] = {"square", "sawtooth", "sine", "noise"};

const int kSampleRate = 44100; // Hz, as the game plays them

// Sets just the two fields whose neutral value differs; the rest keeps what default construction
// of SynthParams gives.
static SynthParams NeutralParams()
{
    SynthParams params;
    params.soundVol = 0.5f;
    params.lpfFreq = 1.0f;
    return params;
}

// Returns false in every case, so a caller can report a problem and clear its ok flag in one
// statement.
static bool Fail(const char* source, int line, const char* what, const char* token)
{
    fprintf(stderr, "%s:%d: %s '%s'\n", source, line, what, token);
    return false;
}

// Leaves params untouched when it returns false, and does not tell an unknown key from a bad
// value. The wave key is handled before the number is parsed because its value is a word.
static bool SetField(SynthParams& params, const char* key, const char* value)
{
    if (strcmp(key, "wave") == 0) {
        for (int i = 0; i < 4; ++i) {
            if (strcmp(value, kWaveNames[i]) == 0) {
                params.waveType = i;
                return true;
            }
        }
        return false;
    }
    char* end = nullptr;
    float number = strtof(value, &end);
    // The first test catches text with no number at all, the second catches a tail: "0.5x" leaves
    // end at the x.
    if (end == value || *end != '\0')
        return false;
    if (strcmp(key, "filterOn") == 0) {
        params.filterOn = number != 0.0f;
        return true;
    }
    for (const FloatField& field : kFloatFields) {
        if (strcmp(key, field.key) == 0) {
            params.*field.member = number;
            return true;
        }
    }
    return false;
}

// Stops at the first bad line, so effects may be partly filled when this returns false. Effects
// that SoundTable does not name are accepted.
static bool ReadSource(const char* path, std::vector<NamedEffect>& effects)
{
    FILE* file = fopen(path, "r");
    if (!file) {
        fprintf(stderr, "can't read %s\n", path);
        return false;
    }
    char text[512];
    int line = 0;
    bool ok = true;
    while (ok && fgets(text, sizeof(text), file)) {
        ++line;
        // Cutting the text here lets a comment also follow a value on the same line.
        if (char* comment = strchr(text, '#'))
            *comment = '\0';
        char key[64] = "";
        char value[64] = "";
        // The width 63 leaves room for the closing zero in each 64-byte buffer. A blank line gives
        // EOF, which is negative, hence the test for zero or less below.
        int fields = sscanf(text, "%63s %63s", key, value);
        if (fields <= 0)
            continue;
        if (fields != 2) {
            ok = Fail(path, line, "expected a field and a value, got", key);
        } else if (strcmp(key, "effect") == 0) {
            // Opens a new block; the field lines that follow write to effects.back() until the
            // next effect line.
            effects.push_back({value, NeutralParams()});
        } else if (effects.empty()) {
            ok = Fail(path, line, "field before the first effect:", key);
        } else if (!SetField(effects.back().params, key, value)) {
            ok = Fail(path, line, "unknown field or bad value for", key);
        }
    }
    fclose(file);
    if (!ok)
        return false;
    // The game stops on a missing file, so every effect of its table must be here.
    for (const SoundEffect& effect : SoundTable) {
        bool found = false;
        for (const NamedEffect& named : effects)
            found = found || named.name == effect.name;
        if (!found) {
            fprintf(stderr, "%s: no effect '%s'\n", path, effect.name);
            return false;
        }
    }
    return true;
}

// Version 102: every field, packed in file order after the version.
static std::vector<uint8_t> EncodeSfs(const SynthParams& p)
{
    ByteWriter out;
    out.I32(102);
    out.I32(p.waveType);
    // The filter flag is a single byte between the two runs of floats, so they cannot share one
    // loop. With 14 and 10 floats the file is 4 + 4 + 56 + 1 + 40 = 105 bytes.
    const float head[] = {p.soundVol, p.baseFreq, p.freqLimit, p.freqRamp, p.freqDramp, p.duty, p.dutyRamp,
        p.vibStrength, p.vibSpeed, p.vibDelay, p.envAttack, p.envSustain, p.envDecay, p.envPunch};
    for (float v : head)
        out.F32(v);
    out.U8(p.filterOn ? 1 : 0);
    const float tail[] = {p.lpfResonance, p.lpfFreq, p.lpfRamp, p.hpfFreq, p.hpfRamp, p.phaOffset, p.phaRamp,
        p.repeatSpeed, p.arpSpeed, p.arpMod};
    for (float v : tail)
        out.F32(v);
    return out.bytes;
}

static bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    bool ok = file && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, because fclose stands left of the &&. Its
    // result counts too, since buffered bytes may reach the disk only at that point.
    if (file)
        ok = fclose(file) == 0 && ok;
    if (!ok)
        fprintf(stderr, "can't write %s\n", path.c_str());
    return ok;
}

static bool RenderWav(const NamedEffect& effect, const std::string& path)
{
    // Static, so all calls share this one buffer and each overwrites the last; the samples must be
    // copied into wav before the next call.
    static int16_t samples[kSynthMaxSamples];
    SoundSynth synth;
    synth.params = effect.params;
    int count = synth.GenerateSample(samples);
    // The samples widen to int before abs, so -32768 gives 32768 without overflow.
    int peak = 0;
    for (int i = 0; i < count; ++i)
        peak = abs(samples[i]) > peak ? abs(samples[i]) : peak;
    uint32_t dataBytes = (uint32_t)count * 2;
    ByteWriter wav;
    wav.Block("RIFF", 4);
    // The size counts what follows this field: 4 for WAVE, 8 + 16 for the format chunk and 8 for
    // the data chunk's header make 36, then the samples.
    wav.U32(36 + dataBytes);
    wav.Block("WAVEfmt ", 8);
    wav.U32(16);
    wav.I16(1); // PCM
    wav.I16(1); // mono
    wav.U32(kSampleRate);
    wav.U32(kSampleRate * 2); // bytes per second
    wav.I16(2); // bytes per frame
    wav.I16(16); // bits
    wav.Block("data", 4);
    wav.U32(dataBytes);
    // Copies the samples as they lie in memory, which matches the file's low-byte-first order on a
    // little-endian machine.
    wav.Block(samples, dataBytes);
    printf("%-12s %6d samples  %5.0f ms  peak %5d\n", effect.name.c_str(), count, count * 1000.0 / kSampleRate, peak);
    return WriteFile(path, wav.bytes);
}

int main(int argc, char** argv)
{
    // The argc test comes first so that argv[1] is read only when it exists; wav needs one
    // argument more than sfs.
    if (argc < 4 || (strcmp(argv[1], "sfs") != 0 && strcmp(argv[1], "wav") != 0) ||
        (strcmp(argv[1], "wav") == 0 && argc < 5)) {
        fprintf(stderr,
            "usage: sfx_tool sfs <source> <folder>\n"
            "       sfx_tool wav <source> <name|all> <out>\n");
        return 2;
    }
    std::vector<NamedEffect> effects;
    if (!ReadSource(argv[2], effects))
        return 1;
    bool ok = true;
    if (strcmp(argv[1], "sfs") == 0) {
        std::string folder = std::string(argv[3]) + "/";
        // The write stands left of the && so that one failure does not skip the files after it.
        for (const NamedEffect& effect : effects)
            ok = WriteFile(folder + effect.name + ".sfs", EncodeSfs(effect.params)) && ok;
        return ok ? 0 : 1;
    }
    bool all = strcmp(argv[3], "all") == 0;
    bool found = false;
    for (const NamedEffect& effect : effects) {
        if (all) {
            ok = RenderWav(effect, std::string(argv[4]) + "/" + effect.name + ".wav") && ok;
        } else if (effect.name == argv[3]) {
            // Kept apart from ok so that a name matching no effect gets its own message and still
            // ends with exit code 1.
            found = true;
            ok = RenderWav(effect, argv[4]) && ok;
        }
    }
    if (!all && !found)
        fprintf(stderr, "no effect '%s'\n", argv[3]);
    return ok && (all || found) ? 0 : 1;
}
