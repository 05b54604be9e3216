// A JSON string (RFC 8259) that is always valid UTF-8, whatever bytes it is given: a quote and a
// backslash escaped, every C0 control, DEL and C1 control as \u00XX (so that the JSON can be shown on
// a terminal as it is), and a byte that is no part of a well-formed character as \ufffd.
#pragma once

#include <string>
#include <string_view>

namespace texts {

void append_json_string(std::string& out, std::string_view text);

}  // namespace texts
