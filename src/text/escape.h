// Outside text as this program shows it in a message or a text output: on one line, and with nothing in
// it that a terminal takes as a control. Printable ASCII and well-formed UTF-8 stand as they are; a line
// end, a carriage return and a tab are \n, \r and \t; any other C0 control and DEL are \xHH; a C1
// control is \xHH as a raw byte and \u00HH when written as UTF-8; a byte that is no part of a
// well-formed character is \xHH.
//
// Escaping what is already escaped changes nothing (a backslash is not doubled), so a message built of
// escaped parts may pass through here once more on its way out, and it reads the same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace texts {

void append_escaped(std::string& out, std::string_view text);
std::string escaped(std::string_view text);
// Escaped, and cut after `most` bytes of the original with "..." where it was longer.
std::string escaped_cut(std::string_view text, std::size_t most);

}  // namespace texts
