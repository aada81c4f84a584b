// Feeds each input to the game as "quilmora.cfg": whatever the bytes, the
// settings come out within their rules.
#include <cstdint>
#include <string>
#include <tinyxml.h>

#include "FuzzCommon.h"
#include "base/XmlText.h"
#include "shell/Config.h"

// Each input goes through a scratch file into the game's own loader, and the element that comes
// back, null when there is none, becomes settings that are checked one by one.
static const int kDesktopWidth = 1920;
static std::string configPath;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    configPath = FuzzScratchFolder("config") + kConfigFileName;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile(configPath, data, size))
        return 0;
    // The document owns the tree that element points into, so it must outlive both reads below.
    TiXmlDocument document;
    const TiXmlElement* element = LoadConfigDocument(document, configPath.c_str());
    // Whatever reaches the parser was bounded first.
    if (element)
        Check(XmlNestingWithin(std::string((const char*)data, size), kXmlMaxNesting));
    const Config config = ReadConfig(element, kDesktopWidth);
    const int defaultWidth = kDesktopWidth * 3 / 4;
    Check(config.screenWidth == defaultWidth ||
        (config.screenWidth >= kMinWindowSide && config.screenWidth <= kMaxWindowSide));
    // A height derived from the width passes even outside the window bounds: 1440 gives 960, and
    // 1000 gives 666 by integer division.
    Check(config.screenHeight == config.screenWidth * 2 / 3 ||
        (config.screenHeight >= kMinWindowSide && config.screenHeight <= kMaxWindowSide));
    Check(config.volume >= 0 && config.volume <= 100);
    Check(ReadConfigVolume(element) == config.volume);
    // A null element leaves only defaults, so the width must be exactly 1440.
    if (!element)
        Check(!config.fullScreen && config.screenWidth == defaultWidth && config.volume == 100);
    return 0;
}
