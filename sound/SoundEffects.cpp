/*
 * Synthesizes the effects into library samples and plays them by id. LoadSoundEffects needs
 * LoadBass and AllocateSampleHandles to have run; it renders one effect at a time through
 * soundSynth into a shared buffer and stores the handle under the effect's id. PlaySample looks
 * that handle up and sets rate, volume and pan on a channel of it. Without a loaded library these
 * steps do nothing.
 */
#include "sound/SoundEffects.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sound/Bass.h"
#include "sound/SoundSynth.h"

// Rows must follow the enum, since SoundTable[id] is also used as a lookup by id.
const SoundEffect SoundTable[kSoundCount] = {
    {kSoundTaptruck, "taptruck"},
    {kSoundPave2, "pave2"},
    {kSoundBut, "but"},
    {kSoundKerchunk, "kerchunk"},
    {kSoundPathmade, "pathmade"},
    {kSoundBlink, "blink"},
    {kSoundHitwall, "hitwall"},
    {kSoundRaise, "raise"},
    {kSoundButdown, "butdown"},
    {kSoundPlacedozer, "placedozer"},
    {kSoundClear, "clear"},
    {kSoundJam, "jam"},
    {kSoundCoolgong, "coolgong"},
    {kSoundSpawncar, "spawncar"},
    {kSoundZoomin, "zoomin"},
    {kSoundZoomout, "zoomout"},
    {kSoundAllconnect, "allconnect"},
    {kSoundResults, "results"},
    {kSoundAltmenuin, "altmenuin"},
    {kSoundAltmenuout, "altmenuout"},
    {kSoundShoweff, "showeff"},
    {kSoundUnshoweff, "unshoweff"},
    {kSoundTapwatch, "tapwatch"},
    {kSoundBreath, "breath"},
    {kSoundIndustrial, "industrial"},
    {kSoundSteam, "steam"},
    {kSoundWhuw, "whuw"},
    {kSoundWonpic, "wonpic"},
};

uint32_t* sampleHandles = nullptr;

// One effect's samples at a time; kept out of the stack (512 KB).
static int16_t synthBuffer[kSynthMaxSamples];

void AllocateSampleHandles()
{
    // Freeing first keeps a second call from leaking the old table.
    FreeSampleHandles();
    sampleHandles = (uint32_t*)calloc(kSampleHandleCount, sizeof(uint32_t));
}

void FreeSampleHandles()
{
    free(sampleHandles);
    sampleHandles = nullptr;
}

void LoadSoundEffects()
{
    if (!bassModule)
        return;
    assert(sampleHandles && "AppInit allocates the handles before the effects load");
    if (!sampleHandles)
        return;
    for (const SoundEffect& effect : SoundTable) {
        // A rejected file leaves the previous effect's parameters, synthesized again.
        soundSynth.LoadSettings((std::string(effect.name) + ".sfs").c_str());
        int count = soundSynth.GenerateSample(synthBuffer);
        // GenerateSample counts samples, the library bytes: 256000 samples are 512000 bytes.
        uint32_t bytes = (uint32_t)count * sizeof(int16_t);
        void* pcm = bassApi.SampleCreate(bytes, kOutputRate, 1, kEffectPlaybacks, BASS_SAMPLE_OVER_VOL);
        // Cleared first, so a failed creation leaves 0 and not a handle from an earlier load.
        sampleHandles[effect.id] = 0;
        if (pcm) {
            memcpy(pcm, synthBuffer, bytes);
            sampleHandles[effect.id] = bassApi.SampleCreateDone();
        }
    }
}

void (*playSampleObserver)(SoundId id, int volume, float pitch, int pan) = nullptr;

void PlaySample(SoundId id, int volume, float pitch, int pan)
{
    if (playSampleObserver)
        playSampleObserver(id, volume, pitch, pan);
    if (!bassModule)
        return;
    assert(id >= 0 && id < kSoundCount && sampleHandles && "a sound of the table, after AppInit");
    // Repeats the assertion's conditions for builds where assert compiles to nothing.
    if (id < 0 || id >= kSoundCount || !sampleHandles)
        return;
    uint32_t sample = sampleHandles[id];
    BassSampleInfo info;
    bassApi.SampleGetInfo(sample, &info);
    uint32_t channel = bassApi.SampleGetChannel(sample, 0);
    // Pitch changes the playback rate: a 44100 Hz sample at pitch 0.5 plays at 22050 Hz, lower and
    // twice as long.
    bassApi.ChannelSetAttributes(channel, (int)((float)info.freq * pitch), volume, pan);
    bassApi.ChannelSetFlags(channel, info.flags & ~BASS_SAMPLE_LOOP);
    // The 1 restarts from the beginning, which matters when the channel was already in use.
    bassApi.ChannelPlay(channel, 1);
}

void SetSampleVolume(int volume)
{
    if (bassModule)
        bassApi.SetConfig(BASS_CONFIG_GVOL_SAMPLE, (uint32_t)volume);
}

void SetStreamVolume(int volume)
{
    if (bassModule)
        bassApi.SetConfig(BASS_CONFIG_GVOL_STREAM, (uint32_t)volume);
}
