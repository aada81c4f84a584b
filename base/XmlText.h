#pragma once
// The guard in front of TinyXML, which parses nested elements recursively: a
// damaged file nested deeply enough would overflow the stack.
#include <string>

// '<' characters in the largest file the game parses as XML. Each element the
// parser enters costs it about 200 bytes of stack, so even this many nested take
// under half a megabyte; our largest file (an atlas) has under 100.
const int kXmlMaxNesting = 2048;

// Whether the parser cannot nest deeper than limit on this text. Every element
// it enters starts at a '<' of its own, so counting them bounds the depth whatever
// the parser makes of the rest (quotes, unknown tags, multi-byte characters);
// a text with more than limit of them is refused.
bool XmlNestingWithin(const std::string& text, int limit);
