/*
 * Counts every '<', even inside comments or quotes, without parsing.
 */
#include "base/XmlText.h"

#include <algorithm>

bool XmlNestingWithin(const std::string& text, int limit)
{
    return std::count(text.begin(), text.end(), '<') <= limit;
}
