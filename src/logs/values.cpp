#include "logs/values.h"

#include "rule/number_text.h"
#include "text/names.h"

namespace logs {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// NaN is a datalogger's mark of a value it could not take, in any case ("NAN", "nan").
constexpr std::string_view missing_words[] = {"NULL", "N/A", "NaN"};

bool alarm_mark(char c) { return c == '*' || c == '#'; }

bool only_dashes_and_points(std::string_view text) {
    bool dash = false;
    for (char c : text) {
        if (c != '-' && c != '.') return false;
        dash = dash || c == '-';
    }
    return dash;
}

bool gap(std::string_view text) {
    if (text.empty() || alarm_mark(text.front()) || alarm_mark(text.back())) return true;
    if (digit(text.front())) return false;  // most fields: a number
    for (std::string_view word : missing_words)
        if (texts::same_letters(text, word)) return true;
    return only_dashes_and_points(text);
}

}  // namespace

std::string_view trimmed_around(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

value_kind read_value(std::string_view field, char decimal, double& number, std::string_view& unit) {
    // Most fields are a bare number: nothing to trim, no gap, no unit.
    if (plain_decimal plain; read_plain_decimal(field, plain, decimal)) {
        number = plain.value;
        unit = {};
        return value_kind::number;
    }
    std::string_view text = trimmed(field);
    if (gap(text)) return value_kind::gap;
    std::size_t used = read_decimal(text, number, decimal);
    if (used == 0) return value_kind::not_a_number;
    unit = trimmed(text.substr(used));
    // A unit is a word: a digit or a mark of a number in it means part of the field was no number.
    for (char c : unit)
        if (digit(c) || c == '.' || c == ',' || c == '-' || c == '+' || blank(c))
            return value_kind::not_a_number;
    return value_kind::number;
}

void split_unit(std::string_view header, std::string_view& name, std::string_view& unit) {
    std::string_view text = trimmed(header);
    name = text;
    unit = {};
    if (text.empty()) return;
    char close = text.back();
    char open = close == ')' ? '(' : close == ']' ? '[' : 0;
    if (!open) return;
    std::size_t at = text.rfind(open);
    if (at == std::string_view::npos) return;
    unit = trimmed(text.substr(at + 1, text.size() - at - 2));
    name = trimmed(text.substr(0, at));
}

}  // namespace logs
