/*
 * Measures how deeply elements nest with one flat scan over the text, without recursion, so the
 * depth can be checked before a parser sees it.
 */
#include "shell/XmlText.h"

#include <cstring>

bool XmlNestingWithin(const std::string& text, int limit)
{
    // The first match wins, so "<!" must follow the two longer openings it begins.
    static const struct {
        const char* open;
        const char* close;
    } kSkipped[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<!", ">"}, {"<?", ">"}};
    int depth = 0;
    size_t at = text.find('<');
    while (at != std::string::npos) {
        bool skipped = false;
        for (const auto& kind : kSkipped) {
            if (text.compare(at, strlen(kind.open), kind.open) == 0) {
                size_t end = text.find(kind.close, at + strlen(kind.open));
                // An unclosed section swallows the rest, so no further tag can add depth.
                if (end == std::string::npos)
                    return true;
                at = end + strlen(kind.close);
                skipped = true;
                break;
            }
        }
        if (!skipped && at + 1 < text.size() && text[at + 1] == '/') {
            depth = depth > 0 ? depth - 1 : 0;
            at += 2;
        } else if (!skipped) {
            // Counted before "/>" is seen: with limit 2, "<a><b/><c>" passes, but "<a><b><c/>"
            // fails at c.
            if (++depth > limit)
                return false;
            // The tag runs to its first '>' outside quoted values; "/>" closes it.
            char quote = 0;
            for (at++; at < text.size(); at++) {
                char c = text[at];
                if (quote) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    if (text[at - 1] == '/')
                        depth--;
                    break;
                }
            }
        }
        at = text.find('<', at);
    }
    return true;
}
