// A CSV field (RFC 4180) of outside text: escaped as every text output is (so it holds no line end
// and no control), then in double quotes, its quotes doubled, when it holds a comma or a quote.
#pragma once

#include <string>
#include <string_view>

namespace texts {

void append_csv_field(std::string& out, std::string_view text);

// Whether text is its own CSV field as append_csv_field writes it: printable ASCII without a comma or
// a quote, as most fields are.
bool stands_as_csv_field(std::string_view text);

}  // namespace texts
