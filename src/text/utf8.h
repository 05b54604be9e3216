// Reading UTF-8 one character at a time, strictly: overlong forms, surrogates and code points past
// U+10FFFF are no characters, so that what is let through is what a terminal or a JSON reader decodes.
#pragma once

#include <cstddef>
#include <string_view>

namespace texts {

// The length of the well-formed character that starts at `at` (1 to 4 bytes), its code point in
// `code`; 0 when the bytes there are not one.
std::size_t utf8_character(std::string_view bytes, std::size_t at, char32_t& code);

// A C1 control (U+0080 to U+009F): a terminal takes U+009B as CSI, as it takes ESC [.
constexpr bool is_c1(char32_t code) { return code >= 0x80 && code <= 0x9f; }

}  // namespace texts
