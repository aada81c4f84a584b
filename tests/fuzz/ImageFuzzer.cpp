// Feeds each input to the page decoder: an accepted image has the size it
// claims, within the limit, and every byte of its pixels is there.
#include <cstdint>
#include <stb/stb_image.h>

#include "FuzzCommon.h"
#include "render/ImageDecode.h"

// Pixels; smaller than the game's limit so that each input stays quick. Sizes
// past it take the same refusal as sizes past the game's.
static const int kFuzzMaxSide = 512;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedImage image = DecodeImage(data, size, kFuzzMaxSide);
    if (!image.pixels)
        return 0;
    Check(image.width >= 1 && image.width <= kFuzzMaxSide);
    Check(image.height >= 1 && image.height <= kFuzzMaxSide);
    Check(image.channels >= 1 && image.channels <= 4);
    int width = 0, height = 0, channels = 0;
    Check(stbi_info_from_memory(data, (int)size, &width, &height, &channels) == 1);
    Check(width == image.width && height == image.height);
    // The upload reads the whole buffer: its last byte must be the decoder's.
    const size_t bytes = (size_t)image.width * (size_t)image.height * (size_t)image.channels;
    volatile unsigned char last = image.pixels[bytes - 1];
    (void)last;
    FreeDecodedImage(image);
    Check(image.pixels == nullptr);
    return 0;
}
