#include "shell/Config.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tinyxml.h>

#include "platform/FileSystem.h"
#include "shell/XmlText.h"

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

const TiXmlElement* LoadConfigDocument(TiXmlDocument& document, const char* path)
{
    size_t size = 0;
    char* bytes = (char*)PlatformReadWholeFile(path, &size);
    if (!bytes)
        return nullptr;
    // TinyXML parses a terminated string: exactly the bytes read.
    std::string text(bytes, size);
    free(bytes);
    if (!XmlNestingWithin(text, kXmlMaxNesting))
        return nullptr;
    document.Parse(text.c_str());
    if (document.Error())
        return nullptr;
    return document.FirstChildElement();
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
