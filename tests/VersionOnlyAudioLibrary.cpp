// A stand-in audio library for the binding's tests: it reports the version the
// game was built for and has none of the other entry points.
#include "platform/audio/QmAudio.h"

extern "C" __attribute__((visibility("default"))) uint32_t BASS_GetVersion()
{
    return kQmAudioVersion;
}
