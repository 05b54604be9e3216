// What the TOML reader is kept from: a character beyond ASCII outside a text in quotes or a comment.
// A station's names go in quotes, so a profile never needs one there; and toml++ 3.3 reaches a point it
// takes as unreachable for some such characters (bare keys of letters U+00A1 to U+03F9), so they are
// found here, before it reads the text.
#pragma once

#include <string_view>

namespace logs {

// The line (from 1) of the first byte above 0x7f that stands outside a quoted text and a comment, or 0
// when there is none.
long non_ascii_outside_text(std::string_view toml);

}  // namespace logs
