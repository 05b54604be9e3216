/*
 * Appends text as a quoted JSON string, decoding it character by character.
 */
#include "text/json.h"

#include "text/utf8.h"

namespace texts {

void append_json_string(std::string& out, std::string_view text) {
    constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        std::size_t length = utf8_character(text, at, code);
        if (length == 0) {
            out += "\\ufffd";
            at += 1;
            continue;
        }
        if (code == '"' || code == '\\')
            out += {'\\', static_cast<char>(code)};
        else if (code < 0x20 || code == 0x7f || is_c1(code))
            out += {'\\', 'u', '0', '0', hex[code >> 4], hex[code & 15]};
        else
            out.append(text, at, length);
        at += length;
    }
    out += '"';
}

}  // namespace texts
