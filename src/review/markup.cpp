#include "review/markup.h"

#include <string>

#include "text/escape.h"

namespace review {

void put_escaped(std::FILE* out, std::string_view text) {
    // First as every message and text output shows outside text, so that the page reads as they do and
    // holds only well-formed UTF-8 and no control; then as markup.
    std::string shown;
    texts::append_escaped(shown, text);
    for (char ch : shown) {
        switch (ch) {
        case '&': std::fputs("&amp;", out); break;
        case '<': std::fputs("&lt;", out); break;
        case '>': std::fputs("&gt;", out); break;
        case '"': std::fputs("&quot;", out); break;
        case '\'': std::fputs("&#39;", out); break;
        default: std::fputc(ch, out);
        }
    }
}

}  // namespace review
