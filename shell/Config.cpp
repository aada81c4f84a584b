#include "shell/Config.h"

#include <cstdio>
#include <string>
#include <tinyxml.h>

// The attribute's text scanned as an integer, kept when inside the window limits.
static bool ReadWindowSide(const TiXmlElement* element, const char* name, int* side)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    int value = 0;
    if (!text || sscanf(text, "%d", &value) != 1)
        return false;
    if (value < kMinWindowSide || value > kMaxWindowSide)
        return false;
    *side = value;
    return true;
}

Config ReadConfig(const TiXmlElement* element, int desktopWidth)
{
    Config config;
    std::string fullScreen;
    if (element && element->QueryStringAttribute("fullScreen", &fullScreen) == TIXML_SUCCESS && !fullScreen.empty()) {
        char first = fullScreen[0];
        config.fullScreen = first == 't' || first == 'T' || first == '1';
    }
    if (!ReadWindowSide(element, "screenWidth", &config.screenWidth))
        config.screenWidth = desktopWidth * 3 / 4;
    if (!ReadWindowSide(element, "screenHeight", &config.screenHeight))
        config.screenHeight = config.screenWidth * 2 / 3;
    config.volume = ReadConfigVolume(element);
    return config;
}

int ReadConfigVolume(const TiXmlElement* element)
{
    int volume = 100;
    if (!element || element->QueryIntAttribute("volume", &volume) != TIXML_SUCCESS)
        return 100;
    if (volume < 0)
        return 0;
    if (volume > 100)
        return 100;
    return volume;
}
