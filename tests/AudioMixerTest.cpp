/*
 * Tests the mixer of the audio library by sample value. The fixture loads the library at run time,
 * binds its functions by name and opens the silent device, which mixes only when a test asks for
 * frames. A test makes a sample, plays it and renders, then compares the 16-bit output with
 * numbers worked out by hand. Playbacks carry on from one Render to the next, so tests must render
 * past the end of a sample or stop it before expecting a fresh start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Library.h"
#include "platform/audio/QmAudio.h"

namespace {

// Serves as both the mix rate and the samples' own rate, so a playback at kRate advances exactly
// one sample per frame.
const uint32_t kRate = 44100;

// The audio library on its silent device, its mix rendered into memory.
class AudioMixer : public testing::Test {
protected:
    void SetUp() override
    {
        library = PlatformLoadLibrary((PlatformExecutableDir() + "libqmaudio.so").c_str());
        ASSERT_NE(library, nullptr);
        Bind(init, "BASS_Init");
        Bind(free, "BASS_Free");
        Bind(sampleCreate, "BASS_SampleCreate");
        Bind(sampleCreateDone, "BASS_SampleCreateDone");
        Bind(getChannel, "BASS_SampleGetChannel");
        Bind(setAttributes, "BASS_ChannelSetAttributes");
        Bind(play, "BASS_ChannelPlay");
        Bind(setConfig, "BASS_SetConfig");
        Bind(stop, "BASS_Stop");
        Bind(getVersion, "BASS_GetVersion");
        Bind(render, "QmAudioRenderMix");
        // Comes after the binding because it calls through one of the bound pointers.
        ASSERT_TRUE(init(kQmDeviceSilent, kRate, 0, nullptr, nullptr));
    }

    void TearDown() override
    {
        // Still null if SetUp gave up before binding it. The device is closed before the library
        // is unloaded, since the code that closes it lives there.
        if (free)
            free();
        PlatformFreeLibrary(library);
    }

    // Copies the bytes of the address, as C++ doesn't guarantee a cast from an object pointer to a
    // function pointer. A missing symbol fails the test and leaves fn null.
    template <typename Fn> void Bind(Fn& fn, const char* name)
    {
        void* symbol = PlatformLibrarySymbol(library, name);
        ASSERT_NE(symbol, nullptr) << name;
        memcpy(&fn, &symbol, sizeof(symbol));
    }

    // Makes a mono sample with up to four playbacks at once; beyond that the flag lets a new one
    // replace the quietest. The buffer must be filled between the two library calls, and its size
    // is in bytes: 1000 samples take 2000.
    uint32_t MakeSample(const std::vector<int16_t>& pcm)
    {
        uint32_t bytes = (uint32_t)(pcm.size() * 2);
        void* buffer = sampleCreate(bytes, kRate, 1, 4, BASS_SAMPLE_OVER_VOL);
        EXPECT_NE(buffer, nullptr);
        memcpy(buffer, pcm.data(), bytes);
        return sampleCreateDone();
    }

    void Play(uint32_t sample, int freq, int volume, int pan)
    {
        // The attributes are set before the start, so the very first frame already has the wanted
        // rate, volume and pan.
        uint32_t channel = getChannel(sample, 0);
        ASSERT_NE(channel, 0u);
        ASSERT_TRUE(setAttributes(channel, freq, volume, pan));
        ASSERT_TRUE(play(channel, 1));
    }

    // Interleaved left, right.
    std::vector<int16_t> Render(uint32_t frames)
    {
        // Filled with a value other than zero, so that frames the library leaves unwritten can't
        // pass for silence.
        std::vector<int16_t> out(frames * 2, 0x5555);
        EXPECT_TRUE(render(out.data(), frames));
        return out;
    }

    void* library = nullptr;
    BassInitFn init = nullptr;
    // Hides the C library's free inside the fixture and its tests.
    BassFreeFn free = nullptr;
    BassSampleCreateFn sampleCreate = nullptr;
    BassSampleCreateDoneFn sampleCreateDone = nullptr;
    BassSampleGetChannelFn getChannel = nullptr;
    BassChannelSetAttributesFn setAttributes = nullptr;
    BassChannelPlayFn play = nullptr;
    BassSetConfigFn setConfig = nullptr;
    BassStopFn stop = nullptr;
    BassGetVersionFn getVersion = nullptr;
    QmAudioRenderMixFn render = nullptr;
};

} // namespace

TEST_F(AudioMixer, PlaybackRateStretchesWithLinearInterpolation)
{
    // A ramp 1000, 1010, ...: at half rate every other frame lies halfway between two samples.
    std::vector<int16_t> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (int16_t)(1000 + 10 * i);
    uint32_t sample = MakeSample(ramp);
    struct Case {
        int freq;
        uint32_t frames;
        int stepPerFrame;
    } cases[] = {{22050, 2000, 5}, {44100, 1000, 10}, {66150, 667, 15}};
    for (const Case& c : cases) {
        Play(sample, c.freq, 100, 0);
        // Longer than the longest case of 2000 frames, so the silence after the end is seen and
        // nothing runs on into the next case.
        std::vector<int16_t> out = Render(2100);
        for (uint32_t j = 0; j < c.frames; ++j) {
            // Past the last sample there is nothing to lean toward: it holds.
            int expected = std::min(1000 + c.stepPerFrame * (int)j, 10990);
            ASSERT_EQ(out[j * 2], expected) << c.freq << " Hz, frame " << j;
            ASSERT_EQ(out[j * 2 + 1], out[j * 2]);
        }
        for (uint32_t j = c.frames; j < 2100; ++j)
            ASSERT_EQ(out[j * 2], 0) << c.freq << " Hz, frame " << j << " after the end";
    }
}

TEST_F(AudioMixer, FifthPlayTakesOverTheQuietest)
{
    // Long enough that none of the playbacks ends during the test; the fifth has to push one out.
    uint32_t sample = MakeSample(std::vector<int16_t>(20000, 5000));
    const int volumes[] = {80, 20, 60, 40};
    for (int volume : volumes)
        Play(sample, kRate, volume, 0);
    EXPECT_EQ(Render(100)[0], 5000 * 2); // 0.8 + 0.2 + 0.6 + 0.4
    Play(sample, kRate, 100, 0);
    // The sum is now 0.8 + 1.0 + 0.6 + 0.4 = 2.8, or 14000, which still fits 16 bits without
    // clipping.
    EXPECT_EQ(Render(100)[0], 5000 * 28 / 10); // the 0.2 playback became the new 1.0
}

TEST_F(AudioMixer, GlobalVolumes)
{
    uint32_t sample = MakeSample(std::vector<int16_t>(20000, 5000));
    struct Case {
        uint32_t option;
        uint32_t volume;
        int16_t expected;
    } cases[] = {
        {BASS_CONFIG_GVOL_SAMPLE, 0, 0}, {BASS_CONFIG_GVOL_SAMPLE, 50, 2500},
        {BASS_CONFIG_GVOL_STREAM, 0, 5000}, // streams only; samples play on
    };
    for (const Case& c : cases) {
        // Both volumes go back to full first. Otherwise the 50 of the second case would carry over
        // and the stream case would give 2500 instead of 5000.
        ASSERT_TRUE(setConfig(BASS_CONFIG_GVOL_SAMPLE, 100));
        ASSERT_TRUE(setConfig(BASS_CONFIG_GVOL_STREAM, 100));
        ASSERT_TRUE(setConfig(c.option, c.volume));
        Play(sample, kRate, 100, 0);
        std::vector<int16_t> out = Render(10);
        EXPECT_EQ(out[0], c.expected) << c.option << "=" << c.volume;
        EXPECT_EQ(out[1], c.expected) << c.option << "=" << c.volume;
        Render(20000); // let it end
    }

    // A new start of the library is back at full volume.
    ASSERT_TRUE(setConfig(BASS_CONFIG_GVOL_SAMPLE, 0));
    ASSERT_TRUE(free());
    ASSERT_TRUE(init(kQmDeviceSilent, kRate, 0, nullptr, nullptr));
    // Needs a new sample, because the free above dropped the earlier one.
    Play(MakeSample(std::vector<int16_t>(100, 5000)), kRate, 100, 0);
    EXPECT_EQ(Render(1)[0], 5000);
}

TEST_F(AudioMixer, PanMovesTheEnergyBetweenChannels)
{
    uint32_t sample = MakeSample(std::vector<int16_t>(100, 8000));
    struct Case {
        int pan;
        int16_t left, right;
    } cases[] = {{-100, 8000, 0}, {-50, 8000, 4000}, {0, 8000, 8000}, {50, 4000, 8000}, {100, 0, 8000}};
    for (const Case& c : cases) {
        Play(sample, kRate, 100, c.pan);
        // Twice the sample's length, so each playback is over before the next pan is tried.
        std::vector<int16_t> out = Render(200);
        EXPECT_EQ(out[0], c.left) << "pan " << c.pan;
        EXPECT_EQ(out[1], c.right) << "pan " << c.pan;
    }
}

TEST_F(AudioMixer, VersionAndDevices)
{
    EXPECT_EQ(getVersion() >> 16, 0x0203u);
    // Closes the device that SetUp opened, so each case starts with none.
    ASSERT_TRUE(free());
    // Only the silent device renders into memory: SDL's thread pulls the default one.
    const char* driver = getenv("SDL_AUDIODRIVER");
    const bool dummyDriver = driver && std::string(driver) == "dummy";
    struct Case {
        int device;
        bool opens;
        bool rendersIntoMemory;
    } cases[] = {{kQmDeviceSilent, true, true}, {kQmDeviceDefault, true, false}, {7, false, false}};
    for (const Case& c : cases) {
        // Without the dummy driver the result would depend on the machine's sound hardware.
        if (c.device == kQmDeviceDefault && !dummyDriver)
            continue;
        ASSERT_EQ(init(c.device, kRate, 0, nullptr, nullptr) != 0, c.opens) << "device " << c.device;
        if (!c.opens)
            continue;
        int16_t frame[2] = {};
        EXPECT_EQ(render(frame, 1) != 0, c.rendersIntoMemory) << "device " << c.device;
        ASSERT_TRUE(free()) << "device " << c.device;
    }
    // Leaves a device open for TearDown to free, as after the other tests.
    ASSERT_TRUE(init(kQmDeviceSilent, kRate, 0, nullptr, nullptr));
}

TEST_F(AudioMixer, StopSilencesAndFreeForgetsTheSamples)
{
    uint32_t sample = MakeSample(std::vector<int16_t>(20000, 5000));
    Play(sample, kRate, 100, 0);
    EXPECT_EQ(Render(10)[0], 5000);
    ASSERT_TRUE(stop());
    std::vector<int16_t> stopped = Render(10);
    // A highest and lowest value of 0 together mean that all 20 values are silent, though the
    // sample had thousands of frames left to play.
    EXPECT_EQ(*std::max_element(stopped.begin(), stopped.end()), 0);
    EXPECT_EQ(*std::min_element(stopped.begin(), stopped.end()), 0);

    ASSERT_TRUE(free());
    int16_t frame[2] = {};
    EXPECT_FALSE(render(frame, 1)) << "no device after the free";
    ASSERT_TRUE(init(kQmDeviceSilent, kRate, 0, nullptr, nullptr));
    // The old handle must stay unknown even after the library starts again, so callers have to
    // make their samples anew.
    EXPECT_EQ(getChannel(sample, 0), 0u) << "a sample of the freed library";
}
