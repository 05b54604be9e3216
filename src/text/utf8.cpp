/*
 * Decodes and validates one UTF-8 character by its lead byte, its continuation bytes and a final
 * range check.
 */
#include "text/utf8.h"

namespace texts {

namespace {

bool continuation(unsigned char b) { return (b & 0xc0) == 0x80; }

}  // namespace

// The caller must keep at below bytes.size(), since the lead byte is read unchecked; after a 0,
// code may hold a partial value.
std::size_t utf8_character(std::string_view bytes, std::size_t at, char32_t& code) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // The lead byte gives the length and the smallest code point that length may carry.
    std::size_t length;
    char32_t smallest;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2, smallest = 0x80, code = lead & 0x1f;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3, smallest = 0x800, code = lead & 0x0f;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4, smallest = 0x10000, code = lead & 0x07;
    else
        return 0;
    if (bytes.size() - at < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!continuation(byte(k))) return 0;
        code = (code << 6) | (byte(k) & 0x3f);
    }
    // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; ED A0 80 gives the surrogate
    // U+D800.
    if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

}  // namespace texts
