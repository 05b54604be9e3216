#include "text/csv.h"

#include "text/escape.h"

namespace texts {

void append_csv_field(std::string& out, std::string_view text) {
    // Most fields are printable ASCII without a comma or a quote: they stand as they are.
    // The test has no branch, so that it runs over many bytes at once.
    unsigned special = 0;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        special |= static_cast<unsigned>(b < 0x20) | static_cast<unsigned>(b >= 0x7f) |
                   static_cast<unsigned>(b == ',') | static_cast<unsigned>(b == '"');
    }
    if (special == 0) {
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
