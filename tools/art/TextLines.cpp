/*
 * Reads a whole file into a vector of lines, replacing its old contents only once the file has
 * opened.
 */
#include "TextLines.h"

#include <fstream>

bool ReadTextLines(const std::string& path, std::vector<std::string>* lines, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    lines->clear();
    for (std::string line; std::getline(in, line);)
        lines->push_back(line);
    return true;
}
