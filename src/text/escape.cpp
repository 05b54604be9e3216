/*
 * Makes outside text fit for one line of a terminal. append_escaped does the work in one pass:
 * runs of printable ASCII are copied whole, and anything else is decoded by utf8_character and
 * then copied or escaped. The other two functions build on it, so their results follow the same
 * rules.
 */
#include "text/escape.h"

#include "text/utf8.h"

namespace texts {

namespace {

constexpr char hex[] = "0123456789abcdef";

void append_hex_byte(std::string& out, unsigned char byte) {
    out += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
}

// Bytes from 0x80 up fail either way: negative where char is signed, above 0x7f where it is not.
bool is_printable_ascii(char c) { return c >= 0x20 && c < 0x7f; }

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // Most text is printable ASCII, which stands as it is: a run of it is taken whole.
        std::size_t plain = at;
        while (plain < text.size() && is_printable_ascii(text[plain])) ++plain;
        if (plain != at) {
            out.append(text, at, plain - at);
            at = plain;
            continue;
        }
        auto byte = static_cast<unsigned char>(text[at]);
        char32_t code = 0;
        std::size_t length = utf8_character(text, at, code);
        if (length == 0) {
            append_hex_byte(out, byte);
            at += 1;
            continue;
        }
        switch (code) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (code < 0x20 || code == 0x7f)
                append_hex_byte(out, byte);
            else if (is_c1(code))
                out += {'\\', 'u', '0', '0', hex[code >> 4], hex[code & 15]};
            else
                out.append(text, at, length);
        }
        at += length;
    }
}

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

std::string escaped_cut(std::string_view text, std::size_t most) {
    if (text.size() <= most) return escaped(text);
    // Cut before a character that would not fit whole, so the cut shows no stray byte of it.
    std::size_t end = 0;
    // With most = 4 and "abcé", é needs bytes 3 and 4, 3 + 2 > 4 stops the loop, and "abc..."
    // results.
    for (std::size_t at = 0; at < most;) {
        char32_t code = 0;
        std::size_t length = utf8_character(text, at, code);
        // A malformed byte counts as one, as in append_escaped; a step of 0 would never end.
        if (length == 0) length = 1;
        if (at + length > most) break;
        at += length;
        end = at;
    }
    return escaped(text.substr(0, end)) + "...";
}

}  // namespace texts
