#include "platform/Memory.h"

#include <cstdlib> // defines __GLIBC__ where glibc is the C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Mesa's software rasteriser allocates and frees scratch memory on every draw;
// with glibc's default trim threshold each free hands it back to the kernel,
// which costs more than the drawing itself. 32 MiB of slack ends that.
const int kTrimThresholdBytes = 32 * 1024 * 1024;

void PlatformTuneAllocator()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
#endif
}
