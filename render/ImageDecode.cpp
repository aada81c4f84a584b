/*
 * Decodes an in-memory image with stb_image, reading the dimensions first and the pixels only when
 * both sides fit; a refusal returns an empty DecodedImage.
 */
#include "render/ImageDecode.h"

#include <climits>
#include <stb/stb_image.h>

static bool SideFits(int side, int maxSide)
{
    return side > 0 && side <= maxSide;
}

DecodedImage DecodeImage(const void* bytes, size_t size, int maxSide)
{
    DecodedImage image;
    // The decoder takes its length as an int, so a larger size would not survive the casts below.
    if (!bytes || size > (size_t)INT_MAX)
        return image;
    const stbi_uc* data = (const stbi_uc*)bytes;
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, (int)size, &width, &height, &channels))
        return image;
    if (!SideFits(width, maxSide) || !SideFits(height, maxSide))
        return image;
    // The final 0 keeps the file's own channel count.
    stbi_uc* pixels = stbi_load_from_memory(data, (int)size, &width, &height, &channels, 0);
    if (!pixels)
        return image;
    // The decoder's own reading of the size is the one its buffer has.
    if (!SideFits(width, maxSide) || !SideFits(height, maxSide) || channels < 1 || channels > 4) {
        stbi_image_free(pixels);
        return image;
    }
    image.pixels = pixels;
    image.width = width;
    image.height = height;
    image.channels = channels;
    return image;
}

void FreeDecodedImage(DecodedImage& image)
{
    stbi_image_free(image.pixels);
    // Clearing the pointer makes a second call harmless.
    image = DecodedImage();
}
