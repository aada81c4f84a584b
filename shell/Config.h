#pragma once
// The settings of "quilmora.cfg": attributes of the file's first element.

class TiXmlDocument;
class TiXmlElement;

struct Config {
    bool fullScreen = false;
    int screenWidth = 0;
    int screenHeight = 0;
    int volume = 100;
};

const char* const kConfigFileName = "quilmora.cfg";
const int kMinWindowSide = 320; // pixels; smaller windows are configuration mistakes
const int kMaxWindowSide = 4096; // pixels

// Parses the configuration file into document and gives its first element; null
// for a missing, unreadable, malformed or pathologically nested file, or one
// without an element.
const TiXmlElement* LoadConfigDocument(TiXmlDocument& document, const char* path);

// Every setting from the element, or its default where it is missing or unusable;
// a null element (no file, a malformed file, no element) gives every default.
// The window defaults derive from the desktop width of display 0.
Config ReadConfig(const TiXmlElement* element, int desktopWidth);

// "volume", clamped to 0..100; 100 when missing or not a number.
int ReadConfigVolume(const TiXmlElement* element);
