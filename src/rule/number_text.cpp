#include "rule/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Whether a number too far from 1 for a double (from_chars said so) is beyond the largest rather than
// below the smallest: whether its first significant digit stands before the point once the exponent
// has moved it. Only that sign is wanted, so the exponent is held far from overflowing. It is worked
// out only then, off the way of every other number.
bool beyond_doubles(std::string_view number, char decimal_mark) {
    constexpr long long exponent_cap = 1'000'000'000;
    long long digits_before_point = 0;  // significant ones, leading zeros not counted
    long long zeros_after_point = 0;    // before the first significant digit, when none is before the point
    bool significant = false;
    std::size_t p = 0;
    auto at = [&](std::size_t i) { return i < number.size() ? number[i] : '\0'; };
    for (; is_digit(at(p)); ++p) {
        if (at(p) != '0') significant = true;
        if (significant) ++digits_before_point;
    }
    if (at(p) == decimal_mark)
        for (++p; is_digit(at(p)); ++p) {
            if (at(p) != '0') significant = true;
            if (!significant) ++zeros_after_point;
        }
    long long exponent = 0;
    if (at(p) == 'e' || at(p) == 'E') {
        bool negative = at(++p) == '-';
        if (at(p) == '+' || at(p) == '-') ++p;
        for (; is_digit(at(p)); ++p)
            if (exponent < exponent_cap) exponent = exponent * 10 + (at(p) - '0');
        if (negative) exponent = -exponent;
    }
    return significant && (digits_before_point > 0 ? digits_before_point + exponent > 0 : exponent - zeros_after_point > 0);
}

}  // namespace

std::size_t read_decimal(std::string_view text, double& value, char decimal_mark) {
    value = 0;
    std::size_t p = 0;
    auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    while (is_blank(at(p))) ++p;
    std::size_t sign = p;
    if (at(p) == '+' || at(p) == '-') ++p;
    const std::size_t first = p;
    while (is_digit(at(p))) ++p;
    bool digits = p > first;
    const std::size_t point = p;
    if (at(p) == decimal_mark) {
        const std::size_t fraction = ++p;
        while (is_digit(at(p))) ++p;
        digits = digits || p > fraction;
    }
    if (!digits) return 0;
    if (at(p) == 'e' || at(p) == 'E') {
        std::size_t q = p + 1;
        if (at(q) == '+' || at(q) == '-') ++q;
        if (is_digit(at(q))) {
            while (is_digit(at(q))) ++q;
            p = q;
        }
    }
    // from_chars takes no '+' and no decimal comma, and reads the notation above exactly as it is written.
    const std::size_t start = at(sign) == '-' ? sign : first;
    std::string written;
    std::string_view number = text.substr(start, p - start);
    if (decimal_mark != '.' && at(point) == decimal_mark) {
        written = number;
        written[point - start] = '.';
        number = written;
    }
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        value = beyond_doubles(text.substr(first, p - first), decimal_mark) ? std::numeric_limits<double>::max() : 0;
        if (at(sign) == '-') value = -value;
    }
    return p;
}

double decimal_value(const char* text, const char** end) {
    double value;
    std::size_t n = read_decimal(text, value);
    if (end) *end = text + n;
    return value;
}

namespace {

// What may follow a number and not be part of it.
bool leaves_part_unread(char c) {
    return is_digit(c) || c == ',' || c == '.' || (static_cast<unsigned char>(c) < 32 && !is_blank(c));
}

}  // namespace

bool number_with_unit(std::string_view text, double& value, std::string_view& unit) {
    std::size_t n = read_decimal(text, value);
    if (n == 0) return false;
    for (char c : text.substr(n))
        if (leaves_part_unread(c)) return false;
    unit = text.substr(n);
    while (!unit.empty() && is_blank(unit.front())) unit.remove_prefix(1);
    while (!unit.empty() && is_blank(unit.back())) unit.remove_suffix(1);
    return true;
}

std::size_t fixed_beyond(double value, int decimals, double bound, int side, char* text, std::size_t size) {
    double scale = std::pow(10.0, decimals);
    // Counted in units of the last decimal, the count over the scale (one correctly rounded division) is
    // the double the count's decimal text reads back as, so it can be held against the bound and value.
    double count = std::round(value * scale);
    bool finite = std::isfinite(count) && std::fabs(count) < 1e15;
    if (finite && side < 0 && value < bound && !(count / scale < bound)) {
        while (count / scale > value) count -= 1;
        value = count / scale;
    } else if (finite && side > 0 && value > bound && !(count / scale > bound)) {
        while (count / scale < value) count += 1;
        value = count / scale;
    }
    auto [end, ec] = std::to_chars(text, text + size, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? static_cast<std::size_t>(end - text) : 0;
}
