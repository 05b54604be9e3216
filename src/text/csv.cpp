#include "text/csv.h"

#include "text/escape.h"

namespace texts {

void append_csv_field(std::string& out, std::string_view text) {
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
