#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Paths.h"
#include "platform/Dialog.h"
#include "platform/FileSystem.h"
#include "platform/Library.h"
#include "shell/App.h"
#include "sound/Bass.h"
#include "sound/SoundEffects.h"

namespace {

const char* const kFallbackLine = "BASS Init failed, using no sound";
int fallbackLines = 0;

void CountFallbackLines(const char* text)
{
    if (std::string(text) == kFallbackLine)
        ++fallbackLines;
}

// SDL reads the audio driver when the library opens its output: a driver that does
// not exist is a machine without a usable device.
class NoAudioDevice : public testing::Test {
protected:
    void SetUp() override
    {
        const char* driver = getenv("SDL_AUDIODRIVER");
        savedDriver = driver ? driver : "";
        setenv("SDL_AUDIODRIVER", "quilmora-no-such-driver", 1);
        fallbackLines = 0;
        // An earlier suite of this process may have left the game silent for good.
        noSound = false;
        PlatformSetDebugSink(CountFallbackLines);
        exeDir = PlatformExecutableDir();
    }

    void TearDown() override
    {
        UnloadBass();
        free(sampleHandles);
        sampleHandles = nullptr;
        noSound = false;
        PlatformSetDebugSink(nullptr);
        if (savedDriver.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    }

    std::string savedDriver;
};

// A folder of its own for a program folder with a missing or foreign library.
std::string MakeTempDir()
{
    char pattern[] = "/tmp/quilmora-bass-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? std::string(dir) + "/" : std::string();
}

} // namespace

TEST_F(NoAudioDevice, FallsBackToTheSilentDeviceOnce)
{
    sampleHandles = (uint32_t*)calloc(kSampleHandleCount, sizeof(uint32_t));
    LoadBass();
    ASSERT_NE(bassModule, nullptr);
    EXPECT_TRUE(noSound);
    EXPECT_EQ(fallbackLines, 1);

    // The effects are still made and play on the silent device, which renders into memory.
    LoadSoundEffects();
    for (int id = 0; id < kSoundCount; ++id)
        EXPECT_NE(sampleHandles[id], 0u) << SoundTable[id].name;
    void* render = PlatformLibrarySymbol(bassModule, "QmAudioRenderMix");
    ASSERT_NE(render, nullptr);
    QmAudioRenderMixFn renderMix = nullptr;
    memcpy(&renderMix, &render, sizeof(render));
    BassSampleInfo info;
    ASSERT_TRUE(bassApi.SampleGetInfo(sampleHandles[kSoundBut], &info));
    const uint32_t frames = info.length / 2;

    PlaySample(kSoundBut, 100, 1.0f, 0);
    std::vector<int16_t> normal(frames * 2);
    ASSERT_TRUE(renderMix(normal.data(), frames));
    // Pitch 0.5 plays at 22,050 Hz: twice as long, every other frame one of the samples.
    PlaySample(kSoundBut, 100, 0.5f, 0);
    std::vector<int16_t> slow(frames * 6);
    ASSERT_TRUE(renderMix(slow.data(), frames * 3));
    int heard = 0;
    for (uint32_t j = 0; j < frames; ++j) {
        ASSERT_EQ(slow[j * 4], normal[j * 2]) << j;
        heard += normal[j * 2] != 0;
    }
    EXPECT_GT(heard, 0);
    for (uint32_t j = frames * 2; j < frames * 3; ++j)
        ASSERT_EQ(slow[j * 2], 0) << j;

    // The rebuild leaves the program silent without touching the library again.
    UnloadBass();
    LoadBass();
    EXPECT_EQ(bassModule, nullptr);
    EXPECT_EQ(fallbackLines, 1);
    LoadSoundEffects();
    PlaySample(kSoundBut, 100, 1.0f, 0);
    SetSampleVolume(0);
}

TEST_F(NoAudioDevice, TheGameStartsSilentAndStaysSoThroughARebuild)
{
    // The whole game, in a child process: the silent state lasts for the process.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            AppStart();
            RunOneFrame();
            RebuildAfterResize(800, 600);
            RunOneFrame();
            bool silent = noSound && !bassModule;
            AppStop();
            fprintf(stderr, "fallback lines %d, silent %d\n", fallbackLines, silent);
            exit(0);
        },
        testing::ExitedWithCode(0), "fallback lines 1, silent 1");
}

TEST(Bass, PlaysOnTheDefaultOutput)
{
    const char* driver = getenv("SDL_AUDIODRIVER");
    if (!driver || std::string(driver) != "dummy")
        GTEST_SKIP() << "needs SDL's dummy audio driver";
    exeDir = PlatformExecutableDir();
    sampleHandles = (uint32_t*)calloc(kSampleHandleCount, sizeof(uint32_t));
    LoadBass();
    ASSERT_NE(bassModule, nullptr);
    EXPECT_FALSE(noSound);
    LoadSoundEffects();
    // More plays than playbacks, while SDL's thread mixes them.
    for (int i = 0; i < 6; ++i)
        PlaySample(kSoundCoolgong, 100, 1.0f + 0.1f * i, i * 30 - 90);
    SetSampleVolume(50);
    SetStreamVolume(0);
    SDL_Delay(50);
    UnloadBass();
    EXPECT_EQ(bassModule, nullptr);
    free(sampleHandles);
    sampleHandles = nullptr;
}

TEST(Bass, MissingLibraryIsFatal)
{
    std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    exeDir = dir;
    EXPECT_EXIT(LoadBass(), testing::ExitedWithCode(1), "Can't load BASS.DLL");
    rmdir(dir.c_str());
}

TEST(Bass, LibraryWithoutItsEntryPointsIsTheWrongVersion)
{
    // SDL's own library has no version entry point; the stand-in has the right
    // version and nothing else, which must not reach a missing entry point.
    Dl_info sdl = {};
    ASSERT_TRUE(dladdr((void*)&SDL_Init, &sdl) && sdl.dli_fname);
    const std::string libraries[] = {sdl.dli_fname, PlatformExecutableDir() + "libqmaudio_version_only.so"};
    for (const std::string& library : libraries) {
        std::string dir = MakeTempDir();
        ASSERT_FALSE(dir.empty());
        std::string link = dir + kBassLibraryName;
        ASSERT_EQ(symlink(library.c_str(), link.c_str()), 0);
        exeDir = dir;
        EXPECT_EXIT(LoadBass(), testing::ExitedWithCode(1), "Incorrect BASS.DLL version") << library;
        unlink(link.c_str());
        rmdir(dir.c_str());
    }
}
