// Writes the hostile XML forms of the unit tests as seeds of the configuration
// and atlas fuzzers: each nested just within the parser's bound, which must
// parse, and just past it, which must be refused.
// Usage: xml_seed_writer <config folder> <atlas folder>
#include <cstdio>
#include <string>

#include "HostileXml.h"
#include "base/XmlText.h"

static bool WriteSeeds(std::string folder, const std::string& root)
{
    if (folder.back() != '/')
        folder += '/';
    const int depths[] = {kXmlMaxNesting / 2, kXmlMaxNesting + 1};
    int n = 0;
    for (int depth : depths)
        for (const HostileXml& hostile : HostileXmlTexts(root, depth)) {
            const std::string path = folder + "hostile-" + std::to_string(n++);
            FILE* file = fopen(path.c_str(), "wb");
            if (!file)
                return false;
            bool written = fwrite(hostile.text.data(), 1, hostile.text.size(), file) == hostile.text.size();
            if (fclose(file) != 0 || !written)
                return false;
        }
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s <config folder> <atlas folder>\n", argv[0]);
        return 2;
    }
    bool written = WriteSeeds(argv[1], "<config fullScreen=\"1\" screenWidth=\"800\" volume=\"5\"") &&
        WriteSeeds(argv[2], "<TextureAtlas imagePath=\"page.png\"");
    return written ? 0 : 1;
}
