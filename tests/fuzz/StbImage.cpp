// The image decoder compiled into the image fuzzer with its coverage hooks: the
// system's copy is built without them, and the fuzzer would steer blind.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
