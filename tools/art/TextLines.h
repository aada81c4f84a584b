#pragma once
// Reading a source file of the art as lines.
#include <string>
#include <vector>

// Every line of the file; false with *error set when it cannot be read.
bool ReadTextLines(const std::string& path, std::vector<std::string>* lines, std::string* error);
