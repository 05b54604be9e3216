// Text from outside the program (a station's name, a mode's) as it may stand in the page's markup.
#pragma once

#include <cstdio>
#include <string_view>

namespace review {

// Between tags or in a quoted attribute: & < > " ' as character references, and a control character,
// which well-formed markup cannot hold, as U+FFFD.
void put_escaped(std::FILE* out, std::string_view text);

}  // namespace review
