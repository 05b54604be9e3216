// What the TOML reader is kept from. toml++ 3.3 reaches a point it takes as unreachable when it asks
// whether some characters beyond ASCII are blanks (letters U+00A1 to U+03F9 among them). It asks that of
// a character outside a quoted text, which a profile never needs (a station's names go in quotes); and,
// in a multi-line text in """ quotes, of the character after a backslash and of the first one after the
// blanks and line ends a line-ending backslash skips. Both are found here, before it reads the text.
#pragma once

#include <string_view>

namespace logs {

struct toml_fault {
    enum kind { outside_text, after_backslash };
    long line = 0;  // from 1; 0 when there is no fault
    kind what = outside_text;
};

// The first byte above 0x7f that stands outside a quoted text and a comment, or where the TOML reader
// would ask whether it is a blank after a backslash; line 0 when there is none.
toml_fault first_toml_fault(std::string_view toml);
// What a fault's one line says of it.
const char* toml_fault_reason(toml_fault::kind what);

}  // namespace logs
