#include "rule/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "rule/figure_text.h"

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
    return significant &&
           (digits_before_point > 0 ? digits_before_point + exponent > 0 : exponent - zeros_after_point > 0);
}

}  // namespace

namespace {

// Exactly representable powers of ten: a number of at most 2^53 significant units times or over one of
// them is one rounding, so it is the nearest double, the one from_chars gives.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int largest_exact_power = 22;
constexpr std::uint64_t largest_exact_integer = std::uint64_t{1} << 53;
constexpr int digits_held = 19;        // digits that fit in 64 bits
constexpr int exponent_cap = 100'000;  // far past the doubles, far from overflowing an int

// The number read by from_chars from the text already checked; only for a number the one pass cannot
// convert exactly (more than 19 significant digits, or beyond 2^53 x 10^22 either way).
double converted_by_from_chars(std::string_view text, std::size_t sign, std::size_t first, std::size_t point,
                               std::size_t end, char decimal_mark) {
    // from_chars takes no '+' and no decimal comma, and reads the notation above exactly as it is written.
    auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    const std::size_t start = at(sign) == '-' ? sign : first;
    std::string written;
    std::string_view number = text.substr(start, end - start);
    if (decimal_mark != '.' && at(point) == decimal_mark) {
        written = number;
        written[point - start] = '.';
        number = written;
    }
    double value = 0;
    auto [stop, ec] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        value = beyond_doubles(text.substr(first, end - first), decimal_mark)
                    ? std::numeric_limits<double>::max()
                    : 0;
        if (at(sign) == '-') value = -value;
    }
    return value;
}

}  // namespace

// One pass checks the notation and gathers the significant digits and the power of ten; the digits of
// a number written in a log are few, so nearly every number is then one multiplication or division.
std::size_t read_decimal(std::string_view text, double& value, char decimal_mark) {
    value = 0;
    const std::size_t size = text.size();
    std::size_t p = 0;
    while (p < size && is_blank(text[p])) ++p;
    const std::size_t sign = p;
    const bool negative = p < size && text[p] == '-';
    if (p < size && (text[p] == '+' || text[p] == '-')) ++p;

    // Every digit goes into the significand as it is passed; past 19 digits it has wrapped, and the
    // number is left to from_chars.
    std::uint64_t significand = 0;
    const std::size_t first = p;
    for (; p < size && is_digit(text[p]); ++p)
        significand = significand * 10 + static_cast<unsigned>(text[p] - '0');
    bool digits = p > first;
    const std::size_t point = p;
    int power_of_ten = 0;  // what the significand is to be multiplied by
    if (p < size && text[p] == decimal_mark) {
        const std::size_t fraction = ++p;
        for (; p < size && is_digit(text[p]); ++p)
            significand = significand * 10 + static_cast<unsigned>(text[p] - '0');
        digits = digits || p > fraction;
        power_of_ten = -static_cast<int>(p - fraction);
    }
    const int digit_count = static_cast<int>(p - first) - (p > point ? 1 : 0);
    if (!digits) return 0;
    if (p < size && (text[p] == 'e' || text[p] == 'E')) {
        std::size_t q = p + 1;
        const bool exponent_negative = q < size && text[q] == '-';
        if (q < size && (text[q] == '+' || text[q] == '-')) ++q;
        if (q < size && is_digit(text[q])) {
            int exponent = 0;
            for (; q < size && is_digit(text[q]); ++q)
                if (exponent < exponent_cap) exponent = exponent * 10 + (text[q] - '0');
            power_of_ten += exponent_negative ? -exponent : exponent;
            p = q;
        }
    }

    const bool exact = digit_count <= digits_held && significand <= largest_exact_integer &&
                       power_of_ten >= -largest_exact_power && power_of_ten <= largest_exact_power;
    if (digit_count <= digits_held && significand == 0) {
        value = negative ? -0.0 : 0.0;
        return p;
    }
    if (!exact) {
        value = converted_by_from_chars(text, sign, first, point, p, decimal_mark);
        return p;
    }
    value = static_cast<double>(significand);
    if (power_of_ten < 0)
        value /= exact_powers_of_ten[-power_of_ten];
    else
        value *= exact_powers_of_ten[power_of_ten];
    if (negative) value = -value;
    return p;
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
    unit = {};
    if (n == text.size()) return true;  // most values: the number alone
    for (char c : text.substr(n))
        if (leaves_part_unread(c)) return false;
    unit = text.substr(n);
    while (!unit.empty() && is_blank(unit.front())) unit.remove_prefix(1);
    while (!unit.empty() && is_blank(unit.back())) unit.remove_suffix(1);
    return true;
}

std::size_t fixed_beyond(double value, int decimals, double bound, int side, char* text, std::size_t size) {
    if (beyond_bound(value, bound, side)) value = off_the_bound(value, decimals, bound, side);
    std::to_chars_result written = write_fixed(text, text + size, value, decimals);
    // A finite figure too long for its text (an F over a logged Ep x Ip of almost nothing) is written in
    // the shortest form that reads back as it, "1e+31", never cut short.
    if (written.ec != std::errc() && std::isfinite(value)) written = std::to_chars(text, text + size, value);
    return written.ec == std::errc() ? static_cast<std::size_t>(written.ptr - text) : 0;
}
