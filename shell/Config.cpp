#include "shell/Config.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <tinyxml.h>

#include "base/XmlText.h"
#include "platform/FileSystem.h"

// The attribute's number the way "%d" finds it (white space, a sign, digits),
// with any fraction and exponent, saturated to the int range: a hand-edited
// "2147483648" or "1e99" is far above every limit instead of wrapping round.
static bool ReadNumber(const TiXmlElement* element, const char* name, int* number)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (!text)
        return false;
    auto skipDigits = [](const char* c) {
        while (*c >= '0' && *c <= '9')
            c++;
        return c;
    };
    const char* start = text;
    while (isspace((unsigned char)*start))
        start++;
    const char* digits = start + (*start == '+' || *start == '-');
    const char* end = skipDigits(digits);
    if (end == digits)
        return false;
    if (*end == '.')
        end = skipDigits(end + 1);
    if (*end == 'e' || *end == 'E') {
        const char* exponent = end + 1 + (end[1] == '+' || end[1] == '-');
        const char* last = skipDigits(exponent);
        if (last != exponent)
            end = last;
    }
    // Only the decimal digits checked above reach strtod: no hex, no "inf".
    const double value = strtod(std::string(start, end).c_str(), nullptr);
    if (value >= (double)INT_MAX)
        *number = INT_MAX;
    else if (value <= (double)INT_MIN)
        *number = INT_MIN;
    else
        *number = (int)value;
    return true;
}

// The attribute's number, kept when inside the window limits.
static bool ReadWindowSide(const TiXmlElement* element, const char* name, int* side)
{
    int value = 0;
    if (!ReadNumber(element, name, &value))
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
    if (!ReadNumber(element, "volume", &volume))
        return 100;
    if (volume < 0)
        return 0;
    if (volume > 100)
        return 100;
    return volume;
}
