#pragma once
// XML texts that TinyXML reads nested far deeper than a tag scanner would
// think: each form hides depth unclosed "<a>" tags behind a way of losing track
// of where a tag ends. No gtest here: the fuzz seeds use it too.
#include <string>
#include <vector>

struct HostileXml {
    const char* form;
    std::string text;
};

// root opens the first element, for example "<config volume=\"5\"" (no '>').
inline std::vector<HostileXml> HostileXmlTexts(const std::string& root, int depth)
{
    std::string nested;
    nested.reserve((size_t)depth * 3);
    for (int i = 0; i < depth; i++)
        nested += "<a>";
    return {
        {"plain", root + ">" + nested},
        // A tag that does not start with a letter ends at its first '>', quotes or not.
        {"digit tag", root + "><1 \">" + nested},
        {"quote tag", root + "><\">" + nested},
        // In UTF-8 mode a lead byte takes the next two bytes with it: here the
        // quote that closes the value, so the value runs on to the next quote.
        {"lead byte after a declaration", "<?xml version=\"1.0\"?>" + root + " b=\"\xE0\"><b c=\">" + nested},
        {"lead byte after a byte-order mark", "\xEF\xBB\xBF" + root + " b=\"\xE0\"><b c=\">" + nested},
    };
}
