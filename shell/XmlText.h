#pragma once
// Guards for the XML files the game reads with TinyXML, which parses nested
// elements recursively: a damaged file nested deeply enough would overflow the stack.
#include <string>

// Deeper than any file of ours nests, shallow enough for the parser's stack.
const int kXmlMaxNesting = 256;

// Whether no element of the XML text opens more than limit deep. It errs on the
// deep side: it counts every '<' that could start an element.
bool XmlNestingWithin(const std::string& text, int limit);
