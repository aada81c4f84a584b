#pragma once
// Records every sound the game asks to play while it lives.
//
//   SoundSpy spy;
//   ...
//   EXPECT_TRUE(spy.Played(kSoundClear, 100, 1.0f));
#include <cmath>
#include <vector>

#include "sound/SoundEffects.h"

// In a namespace of its own: other test helpers have record types of the same name.
namespace soundspy {

struct PlayedSound {
    SoundId id = kSoundCount;
    int volume = 0;
    float pitch = 0.0f;
    int pan = 0;
};

class SoundSpy {
public:
    SoundSpy()
    {
        saved = playSampleObserver;
        active = this;
        playSampleObserver = Observe;
    }
    ~SoundSpy()
    {
        playSampleObserver = saved;
        active = nullptr;
    }
    SoundSpy(const SoundSpy&) = delete;
    SoundSpy& operator=(const SoundSpy&) = delete;

    int Count(SoundId id) const
    {
        int n = 0;
        for (const PlayedSound& s : played)
            n += s.id == id;
        return n;
    }
    // Played at least once with this volume and pitch, at centre pan.
    bool Played(SoundId id, int volume, float pitch = 1.0f) const
    {
        for (const PlayedSound& s : played)
            if (s.id == id && s.volume == volume && std::fabs(s.pitch - pitch) < 1e-4f && s.pan == 0)
                return true;
        return false;
    }

    std::vector<PlayedSound> played;

private:
    static void Observe(SoundId id, int volume, float pitch, int pan)
    {
        if (active)
            active->played.push_back(PlayedSound{id, volume, pitch, pan});
    }

    static inline SoundSpy* active = nullptr;
    void (*saved)(SoundId, int, float, int) = nullptr;
};

} // namespace soundspy

using soundspy::PlayedSound;
using soundspy::SoundSpy;
