// A CSV field (RFC 4180) of outside text: escaped as every text output is (so it holds no line end
// and no control), then in double quotes, its quotes doubled, when it holds a comma or a quote.
#pragma once

#include <string>
#include <string_view>

namespace texts {

void append_csv_field(std::string& out, std::string_view text);

}  // namespace texts
