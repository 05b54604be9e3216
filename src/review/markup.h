// Text from outside the program (a station's name, a mode's) as it may stand in the page's markup.
#pragma once

#include <cstdio>
#include <string_view>

namespace review {

// Between tags or in a quoted attribute: escaped as a message shows it (a control or a byte of no
// character as \xHH or \u00HH), then & < > " ' as character references.
void put_escaped(std::FILE* out, std::string_view text);

}  // namespace review
