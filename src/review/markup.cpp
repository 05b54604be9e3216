#include "review/markup.h"

namespace review {

void put_escaped(std::FILE* out, std::string_view text) {
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&': std::fputs("&amp;", out); break;
        case '<': std::fputs("&lt;", out); break;
        case '>': std::fputs("&gt;", out); break;
        case '"': std::fputs("&quot;", out); break;
        case '\'': std::fputs("&#39;", out); break;
        default:
            if ((c < 0x20 && c != '\t') || c == 0x7f)
                std::fputs("\xEF\xBF\xBD", out);
            else
                std::fputc(ch, out);
        }
    }
}

}  // namespace review
