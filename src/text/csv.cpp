#include "text/csv.h"

#include "text/escape.h"

namespace texts {

void append_csv_field(std::string& out, std::string_view text) {
    // Most fields are printable ASCII without a comma or a quote: they stand as they are.
    bool as_it_is = true;
    for (char c : text) as_it_is = as_it_is && c >= 0x20 && c < 0x7f && c != ',' && c != '"';
    if (as_it_is) {
        out += text;
        return;
    }
    const std::string field = escaped(text);
    if (field.find_first_of(",\"") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace texts
