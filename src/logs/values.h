// One field of a log as a value: a number with the unit written after it, a mark that the reading is
// missing, or neither. Numbers are read whole or not at all: nothing of a field is cut or left unread.
#pragma once

#include <string_view>

namespace logs {

enum class value_kind { number, gap, not_a_number };

// `decimal` is the log's decimal mark ('.' or ','); the other mark is then no part of a number. A gap is
// an empty field, NULL, N/A, NaN, a run of dashes with or without a point ("--.---"), or a value with an
// alarm mark before or after it ('*', '#'). `unit` is what follows the number, blanks left out ("" for
// none); the caller decides whether it is a unit of the value's quantity.
value_kind read_value(std::string_view field, char decimal, double& number, std::string_view& unit);

// A header's column name with its unit in brackets, "PA Volts (kV)" or "Fwd Pwr [W]": the name and
// the unit, each without blanks around it. Without brackets the unit is "".
void split_unit(std::string_view header, std::string_view& name, std::string_view& unit);

// Spaces and tabs: what a field may have around its value.
inline bool blank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks around it. Most fields have none, a byte past ' ' at either end: they
// are answered without a call.
std::string_view trimmed_around(std::string_view text);
inline std::string_view trimmed(std::string_view text) {
    const auto past_blanks = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    return text.empty() || (past_blanks(text.front()) && past_blanks(text.back())) ? text
                                                                                   : trimmed_around(text);
}

}  // namespace logs
