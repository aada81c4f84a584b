// libqmaudio: a small sample player for the game. It keeps samples of 16-bit mono
// PCM, plays each on a few playbacks at their own rate (linear interpolation),
// volume and pan, and mixes them into 16-bit stereo, either on SDL's audio thread
// (the default output) or on request into memory (the silent device).
//
// Sections: limits and state; handles; mixing; the device; the entry points
// (version and start, samples, playbacks, global volumes, stop and free, render).
#include "platform/audio/QmAudio.h"

#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define QM_EXPORT extern "C" __attribute__((visibility("default")))

const int kMaxSamples = 256; // samples alive at once; the game makes 28
const int kMaxPlaybacks = 16; // per sample, whatever the caller asks for
const uint32_t kMaxRate = 1000000; // Hz; keeps the position step well inside 32.32
const int kMixChunk = 512; // frames mixed per pass of the accumulator
const uint16_t kDeviceFrames = 1024; // SDL buffer, about 23 ms at 44,100 Hz
const uint32_t kDefaultRate = 44100;
const uint32_t kSampleTag = 0x10000000; // handle = tag | index + 1
// Playback 2 of sample index 3 is 0x20000302. The sample index is stored here as it is, without
// the + 1 of a sample handle.
const uint32_t kChannelTag = 0x20000000; // handle = tag | sample << 8 | playback
const int kFullVolume = 100;

struct Playback {
    bool playing = false;
    // The high 32 bits are the frame index and the low 32 the fraction, so one and a half frames
    // is 0x180000000.
    uint64_t position = 0; // 32.32 fixed point, in sample frames
    uint64_t step = 0; // position advance per output frame
    uint32_t rate = 0; // Hz
    int volume = kFullVolume;
    int pan = 0;
    uint32_t flags = 0;
};

struct Sample {
    bool used = false;
    // Owned by the slot: the buffer comes from BASS_SampleCreate and BASS_Free releases it.
    int16_t* data = nullptr;
    uint32_t frames = 0;
    uint32_t rate = 0;
    uint32_t flags = 0;
    // From 1 to kMaxPlaybacks in a used slot; entries of playbacks beyond it are neither handed
    // out nor mixed.
    uint32_t maxPlaybacks = 0;
    Playback playbacks[kMaxPlaybacks];
};

struct Mixer {
    bool initialised = false;
    // Set by BASS_Stop; BASS_ChannelPlay refuses until BASS_Free and a new BASS_Init.
    bool stopped = false;
    bool sdlAudio = false; // we initialised SDL's audio subsystem
    SDL_AudioDeviceID device = 0; // 0 on the silent device
    uint32_t outputRate = kDefaultRate;
    int sampleVolume = kFullVolume;
    int streamVolume = kFullVolume;
    // Owned by the mixer until BASS_SampleCreateDone moves it into a sample; there is at most one
    // at a time.
    void* pending = nullptr; // the buffer of BASS_SampleCreate
    uint32_t pendingLength = 0;
    uint32_t pendingRate = 0;
    uint32_t pendingMax = 0;
    uint32_t pendingFlags = 0;
    Sample samples[kMaxSamples];
};

static Mixer mixer;
static char deviceDescription[160] = "";

// SDL's audio thread mixes while the game calls in: every change holds the device lock.
static void Lock()
{
    if (mixer.device)
        SDL_LockAudioDevice(mixer.device);
}

static void Unlock()
{
    if (mixer.device)
        SDL_UnlockAudioDevice(mixer.device);
}

static Sample* FindSample(uint32_t handle)
{
    if ((handle & 0xF0000000u) != kSampleTag)
        return nullptr;
    // A handle with no index bits wraps round to 0xFFFFFFFF here, which the range check below
    // rejects.
    uint32_t index = (handle & 0x0FFFFFFFu) - 1;
    if (index >= (uint32_t)kMaxSamples || !mixer.samples[index].used)
        return nullptr;
    return &mixer.samples[index];
}

// The handle names a slot, not one particular play: after BASS_SampleGetChannel hands the slot out
// again, an older handle to it addresses the new playback.
static Playback* FindPlayback(uint32_t handle, Sample** owner)
{
    if ((handle & 0xF0000000u) != kChannelTag)
        return nullptr;
    uint32_t sampleIndex = (handle >> 8) & 0xFFFFu;
    uint32_t playbackIndex = handle & 0xFFu;
    if (sampleIndex >= (uint32_t)kMaxSamples || !mixer.samples[sampleIndex].used)
        return nullptr;
    Sample& sample = mixer.samples[sampleIndex];
    if (playbackIndex >= sample.maxPlaybacks)
        return nullptr;
    if (owner)
        *owner = &sample;
    return &sample.playbacks[playbackIndex];
}

static void SetRate(Playback& playback, uint32_t rate)
{
    if (rate > kMaxRate)
        rate = kMaxRate;
    playback.rate = rate;
    // Relative to the output rate: 22,050 Hz on a 44,100 Hz output gives half a frame, 0x80000000.
    // The step is stored, so outputRate has to be set before any playback gets its rate.
    playback.step = (uint64_t)((double)rate * 4294967296.0 / (double)mixer.outputRate);
}

// Adds one playback into the stereo accumulator; stops it at its end unless it loops.
static void MixPlayback(const Sample& sample, Playback& playback, float* acc, int frames)
{
    // The playback's volume and the global one multiply: 50 and 50 give a gain of 0.25. It is
    // worked out anew for each chunk, so volume changes reach sounds already playing.
    float gain = (float)playback.volume / 100.0f * (float)mixer.sampleVolume / 100.0f;
    // Linear pan: the far side fades out, the near side stays at full volume.
    float left = gain * (playback.pan > 0 ? (float)(100 - playback.pan) / 100.0f : 1.0f);
    // A pan of -40 leaves the left side at full gain and takes the right down to 0.6 of it.
    float right = gain * (playback.pan < 0 ? (float)(100 + playback.pan) / 100.0f : 1.0f);
    const uint64_t end = (uint64_t)sample.frames << 32;
    const bool loops = (playback.flags & BASS_SAMPLE_LOOP) != 0;
    for (int f = 0; f < frames; ++f) {
        if (playback.position >= end) {
            // The test for an empty sample also keeps the remainder below from dividing by zero.
            if (!loops || end == 0) {
                playback.playing = false;
                return;
            }
            // The remainder keeps the fraction, so a loop does not drift: position 10.5 in a
            // 10-frame sample continues at 0.5. It also copes with a step longer than the whole
            // sample.
            playback.position %= end;
        }
        uint32_t index = (uint32_t)(playback.position >> 32);
        float s0 = (float)sample.data[index];
        float s1 = s0;
        // The last frame has no successor. A loop blends it into the first frame to avoid a click
        // at the seam, and a one-shot holds its value instead of reading past the data.
        if (index + 1 < sample.frames)
            s1 = (float)sample.data[index + 1];
        else if (loops)
            s1 = (float)sample.data[0];
        // The upper 16 bits of the fraction, scaled to 0 up to just below 1: 0x80000000 becomes
        // 0x8000, then 0.5.
        float frac = (float)((playback.position >> 16) & 0xFFFFu) * (1.0f / 65536.0f);
        float value = s0 + (s1 - s0) * frac;
        acc[f * 2] += value * left;
        acc[f * 2 + 1] += value * right;
        playback.position += playback.step;
    }
}

// Takes no lock itself: SDL already holds the device lock around its callback, and the silent
// device has no audio thread. A full SDL buffer of 1024 frames takes two passes.
static void Mix(int16_t* out, uint32_t frames)
{
    float acc[kMixChunk * 2];
    while (frames > 0) {
        int chunk = frames < (uint32_t)kMixChunk ? (int)frames : kMixChunk;
        memset(acc, 0, sizeof(float) * 2 * chunk);
        for (Sample& sample : mixer.samples) {
            if (!sample.used)
                continue;
            for (uint32_t p = 0; p < sample.maxPlaybacks; ++p) {
                if (sample.playbacks[p].playing)
                    MixPlayback(sample, sample.playbacks[p], acc, chunk);
            }
        }
        // Clamping waits until every playback is added, since the float sums may leave the 16-bit
        // range: 30000 + 10000 becomes 32767 rather than wrapping to a negative value.
        for (int i = 0; i < chunk * 2; ++i) {
            float v = acc[i];
            if (v > 32767.0f)
                v = 32767.0f;
            if (v < -32768.0f)
                v = -32768.0f;
            out[i] = (int16_t)lrintf(v);
        }
        out += chunk * 2;
        frames -= (uint32_t)chunk;
    }
}

static void SDLCALL AudioCallback(void* userdata, Uint8* stream, int length)
{
    // The length is in bytes and a stereo 16-bit frame takes 4, so 4096 bytes are 1024 frames.
    Mix((int16_t*)stream, (uint32_t)length / 4);
}

static void FreePending()
{
    free(mixer.pending);
    mixer.pending = nullptr;
    mixer.pendingLength = 0;
}

static bool OpenDefaultOutput(uint32_t rate)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want = {};
    want.freq = (int)rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = AudioCallback;
    SDL_AudioSpec have = {};
    // No changes allowed: SDL converts to whatever the hardware wants.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        // Gives back the subsystem started above, so a failed open leaves nothing running and
        // BASS_Init can be tried again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mixer.sdlAudio = true;
    mixer.device = device;
    const char* driver = SDL_GetCurrentAudioDriver();
    const char* name = SDL_GetAudioDeviceName(0, 0);
    snprintf(deviceDescription, sizeof(deviceDescription), "%s (%s)", name ? name : "Default output",
        driver ? driver : "SDL");
    // SDL opens a device paused. The callback starts from here, after mixer.device is stored and
    // Lock can take effect.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

QM_EXPORT uint32_t BASS_GetVersion()
{
    return kQmAudioVersion;
}

// Fails when already initialised, so a change of device or rate needs BASS_Free first. A freq of 0
// selects kDefaultRate.
QM_EXPORT int BASS_Init(int device, uint32_t freq, uint32_t flags, void* window, const void* guid)
{
    if (mixer.initialised)
        return 0;
    uint32_t rate = freq ? freq : kDefaultRate;
    if (rate > kMaxRate)
        return 0;
    mixer.outputRate = rate;
    if (device == kQmDeviceDefault || device == 1) {
        if (!OpenDefaultOutput(rate))
            return 0;
    } else if (device != kQmDeviceSilent) {
        return 0;
    }
    mixer.initialised = true;
    mixer.stopped = false;
    return 1;
}

QM_EXPORT const char* BASS_GetDeviceDescription(uint32_t device)
{
    if (device == 0)
        return "No sound";
    if (device != 1)
        return nullptr;
    if (deviceDescription[0] == '\0')
        return "Default output";
    // Points into static storage, which BASS_Free empties and the next opened output overwrites.
    return deviceDescription;
}

QM_EXPORT void* BASS_SampleCreate(uint32_t length, uint32_t freq, uint32_t chans, uint32_t max, uint32_t flags)
{
    if (!mixer.initialised || chans != 1 || length < 2 || freq == 0 || max == 0)
        return nullptr;
    // Beginning another sample drops an unfinished one, and the buffer returned for that one is no
    // longer valid.
    FreePending();
    // Zeroed, so any part the caller leaves unfilled plays as silence.
    mixer.pending = calloc(1, length);
    if (!mixer.pending)
        return nullptr;
    mixer.pendingLength = length;
    mixer.pendingRate = freq;
    // Capped to the size of the playbacks array: a request for 40 gives 16.
    mixer.pendingMax = max < (uint32_t)kMaxPlaybacks ? max : (uint32_t)kMaxPlaybacks;
    mixer.pendingFlags = flags;
    return mixer.pending;
}

// Moves the pending buffer into the first free slot. Slots become free again only in BASS_Free.
QM_EXPORT uint32_t BASS_SampleCreateDone()
{
    if (!mixer.pending)
        return 0;
    for (int i = 0; i < kMaxSamples; ++i) {
        Sample& sample = mixer.samples[i];
        if (sample.used)
            continue;
        Lock();
        sample = Sample();
        sample.data = (int16_t*)mixer.pending;
        // Two bytes per frame; an odd trailing byte is dropped, so 5 bytes make 2 frames.
        sample.frames = mixer.pendingLength / 2;
        sample.rate = mixer.pendingRate;
        sample.flags = mixer.pendingFlags;
        sample.maxPlaybacks = mixer.pendingMax;
        sample.used = true;
        Unlock();
        // Cleared without freeing, because the sample owns the buffer now.
        mixer.pending = nullptr;
        mixer.pendingLength = 0;
        return kSampleTag | (uint32_t)(i + 1);
    }
    // With every slot taken the buffer is released too, so the caller's pointer to it is dead
    // after a result of 0.
    FreePending();
    return 0;
}

QM_EXPORT int BASS_SampleGetInfo(uint32_t handle, BassSampleInfo* info)
{
    Sample* sample = FindSample(handle);
    if (!sample || !info)
        return 0;
    info->freq = sample->rate;
    // Volume and pan are the values a playback starts with when BASS_SampleGetChannel resets it.
    info->volume = kFullVolume;
    info->pan = 0;
    info->flags = sample->flags;
    info->length = sample->frames * 2;
    info->max = sample->maxPlaybacks;
    return 1;
}

// Hands out a slot that is reset but not yet playing. Until BASS_ChannelPlay starts it, another
// call finds the same slot free and returns it again.
QM_EXPORT uint32_t BASS_SampleGetChannel(uint32_t handle, int onlyNew)
{
    Sample* sample = FindSample(handle);
    if (!sample)
        return 0;
    Lock();
    int chosen = -1;
    for (uint32_t p = 0; p < sample->maxPlaybacks && chosen < 0; ++p) {
        if (!sample->playbacks[p].playing)
            chosen = (int)p;
    }
    // Every slot is busy: take the lowest volume, and the first of equals, so volumes 80, 30, 30
    // give slot 1. Without the flag the call returns 0 and nothing is cut off.
    if (chosen < 0 && (sample->flags & BASS_SAMPLE_OVER_VOL)) {
        chosen = 0;
        for (uint32_t p = 1; p < sample->maxPlaybacks; ++p) {
            if (sample->playbacks[p].volume < sample->playbacks[chosen].volume)
                chosen = (int)p;
        }
    }
    if (chosen >= 0) {
        Playback& playback = sample->playbacks[chosen];
        // The reset silences a playback that is taken over. It also zeroes the step, so the rate
        // must be set again or the position would never advance.
        playback = Playback();
        playback.flags = sample->flags;
        SetRate(playback, sample->rate);
    }
    Unlock();
    if (chosen < 0)
        return 0;
    uint32_t sampleIndex = (uint32_t)(sample - mixer.samples);
    return kChannelTag | sampleIndex << 8 | (uint32_t)chosen;
}

QM_EXPORT int BASS_ChannelSetAttributes(uint32_t channel, int freq, int volume, int pan)
{
    Sample* sample = nullptr;
    Playback* playback = FindPlayback(channel, &sample);
    if (!playback)
        return 0;
    Lock();
    // A negative freq keeps the current rate and 0 returns to the sample's own, which is why the
    // owner is looked up as well.
    if (freq > 0)
        SetRate(*playback, (uint32_t)freq);
    else if (freq == 0)
        SetRate(*playback, sample->rate);
    if (volume != kQmKeepVolume)
        playback->volume = volume < 0 ? 0 : (volume > 100 ? 100 : volume);
    // The keep value lies just outside the range and is tested before clamping: -101 changes
    // nothing, while -150 becomes -100.
    if (pan != kQmKeepPan)
        playback->pan = pan < -100 ? -100 : (pan > 100 ? 100 : pan);
    Unlock();
    return 1;
}

QM_EXPORT int BASS_ChannelSetFlags(uint32_t channel, uint32_t flags)
{
    Playback* playback = FindPlayback(channel, nullptr);
    if (!playback)
        return 0;
    Lock();
    // Replaces the whole set. The mixer reads the loop bit on every pass, so clearing it lets a
    // sounding loop run to its end and stop.
    playback->flags = flags;
    Unlock();
    return 1;
}

QM_EXPORT int BASS_ChannelPlay(uint32_t channel, int restart)
{
    Playback* playback = FindPlayback(channel, nullptr);
    if (!playback || mixer.stopped)
        return 0;
    Lock();
    // Without restart the playback goes on from its position. A one-shot that has already ended
    // sits past its end and stops again at the next mix.
    if (restart)
        playback->position = 0;
    playback->playing = true;
    Unlock();
    return 1;
}

QM_EXPORT int BASS_SetConfig(uint32_t option, uint32_t value)
{
    // Compared while still unsigned, so a negative number passed in arrives as a huge value and
    // becomes 100.
    int volume = value > 100 ? 100 : (int)value;
    int* target = nullptr;
    if (option == BASS_CONFIG_GVOL_SAMPLE)
        target = &mixer.sampleVolume;
    else if (option == BASS_CONFIG_GVOL_STREAM)
        target = &mixer.streamVolume;
    if (!target)
        return 0;
    Lock();
    *target = volume;
    Unlock();
    return 1;
}

QM_EXPORT int BASS_Stop()
{
    if (!mixer.initialised)
        return 0;
    Lock();
    for (Sample& sample : mixer.samples) {
        for (Playback& playback : sample.playbacks)
            playback.playing = false;
    }
    mixer.stopped = true;
    Unlock();
    // Paused after the lock is released, when no playback is left running.
    if (mixer.device)
        SDL_PauseAudioDevice(mixer.device, 1);
    return 1;
}

QM_EXPORT int BASS_Free()
{
    if (!mixer.initialised)
        return 0;
    // Closing comes first: it ends the callback, so the sample data below can be freed without a
    // lock. In the other order the audio thread could read freed memory.
    if (mixer.device)
        SDL_CloseAudioDevice(mixer.device);
    if (mixer.sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    FreePending();
    for (Sample& sample : mixer.samples) {
        free(sample.data);
        // Marks the slot unused, so FindSample and FindPlayback reject every handle from before.
        sample = Sample();
    }
    // The next Init starts from scratch, full volumes included, even if the
    // library was never unmapped in between.
    mixer.initialised = false;
    mixer.stopped = false;
    mixer.sdlAudio = false;
    mixer.device = 0;
    mixer.outputRate = kDefaultRate;
    mixer.sampleVolume = kFullVolume;
    mixer.streamVolume = kFullVolume;
    deviceDescription[0] = '\0';
    return 1;
}

QM_EXPORT int QmAudioRenderMix(int16_t* stereo, uint32_t frames)
{
    // Only the silent device: a real one is already being pulled by SDL's thread.
    if (!mixer.initialised || mixer.device || !stereo)
        return 0;
    // Playback positions advance, so successive calls return consecutive stretches of sound.
    Mix(stereo, frames);
    return 1;
}
