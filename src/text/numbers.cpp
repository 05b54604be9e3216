/*
 * Turns doubles into text for messages.
 */
#include "text/numbers.h"

#include <charconv>

namespace texts {

std::string shortest(double value) {
    // The longest shortest form, such as -2.2250738585072014e-308, takes 24 characters; to_chars
    // writes no terminating zero, so end gives the length.
    char digits[32];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, ec == std::errc() ? end : digits);
}

std::string range_text(double lo, double hi, std::string_view unit) {
    std::string s = shortest(lo) + " to " + shortest(hi);
    if (!unit.empty()) (s += ' ') += unit;
    return s;
}

}  // namespace texts
