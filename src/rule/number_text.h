// Reading a number as a person wrote it: the worksheet's entry, a value at the command line, a field of
// a log. Nothing here knows the screen.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The number at the front of text in decimal notation: optional blanks, an optional sign, digits with an
// optional decimal point, an optional exponent with digits of its own ("5e" is 5). However many digits it
// has, it is read whole, to the nearest double; one beyond the doubles is the largest double (never an
// infinity, which no bound can be compared with), one below them 0.
// Returns how many characters it took, 0 when no number leads (then value is 0: so for "0x10"'s "x10",
// "inf" and "nan", since no other notation is taken). A log may write its numbers with a decimal comma:
// decimal_mark is then ','.
std::size_t read_decimal(std::string_view text, double& value, char decimal_mark = '.');

// A number written as nothing but digits with at most one decimal mark after the first ("4.980",
// "12", "5."), as most fields of a log are: its digits as one integer, how many stand after the mark,
// and its value, the double read_decimal gives, read here in one pass. False for every other text
// (longer, signed, blanks, an exponent), which read_decimal then reads.
struct plain_decimal {
    std::uint64_t digits = 0;
    int places = 0;
    double value = 0;
};
inline bool read_plain_decimal(std::string_view field, plain_decimal& number, char decimal_mark = '.') {
    // Exactly representable powers of ten. With a mark there are at most 15 digits, exact in a double,
    // so the count over the power is one rounding, the nearest double; 16 digits without one are a
    // whole number, which the conversion of the count alone rounds to the nearest.
    static constexpr double tens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr std::size_t longest = 16;  // digits and the mark: a count below 10^16, places up to 15
    const std::size_t size = field.size();
    if (size == 0 || size > longest) return false;
    std::uint64_t digits = 0;
    std::size_t mark = size;
    for (std::size_t k = 0; k < size; ++k) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(field[k])) - unsigned{'0'};
        if (digit < 10) {
            digits = digits * 10 + digit;
        } else {
            if (field[k] != decimal_mark || mark != size || k == 0) return false;
            mark = k;
        }
    }
    const int places = mark == size ? 0 : static_cast<int>(size - 1 - mark);
    number.digits = digits;
    number.places = places;
    number.value = static_cast<double>(digits) / tens[places];
    return true;
}

// A value with its unit, as a person types it at a prompt or an option: the number, then optional
// blanks, then the unit, which is "" when nothing follows ("10kW", "5000 V"). False when no number
// leads, or when what follows holds a digit, a comma, a point or a control character (a NUL, a line
// end): that would be part of the number left unread ("5,5", "1 000", "1.5.5").
bool number_with_unit(std::string_view text, double& value, std::string_view& unit);

// A number with a fixed count of decimals (at most 6), rounded to the nearest; but a value beyond
// `bound` on `side` (-1 below it, +1 above it, 0 for none) is never printed as the bound or on its other
// side: it then takes the next text away from the bound. With two decimals 89.9999999 below 90 is
// "89.99", 105.0000001 above 105 is "105.01", 85.47 below 90 stays "85.47"; with three, 0.9900001 above
// 0.99 is "0.991". Returns the length written (no terminator), 0 when it does not fit.
std::size_t fixed_beyond(double value, int decimals, double bound, int side, char* text, std::size_t size);
// Whether fixed_beyond takes value as beyond bound on side: only then is its text other than its
// nearest.
constexpr bool beyond_bound(double value, double bound, int side) {
    return (side < 0 && value < bound) || (side > 0 && value > bound);
}

// What fixed_beyond writes for a value beyond its bound: the value itself when its nearest text is
// still beyond, or else the first count of the last decimal away from the bound past it, as the double
// that text reads back as. Inline, for the writers of rows.
inline double off_the_bound(double value, int decimals, double bound, int side) {
    constexpr double scales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};  // powers of ten, exact
    const double scale = decimals >= 0 && decimals <= 6 ? scales[decimals] : std::pow(10.0, decimals);
    // Counted in units of the last decimal, the count over the scale (one correctly rounded division)
    // is the double the count's decimal text reads back as, so it can be held against the bound and
    // value. A product past 2^62 (or none) has a count past 1e15, which is left as it is.
    const double product = value * scale;
    if (!(std::fabs(product) < 0x1p62)) return value;
    // Rounded half away from zero as std::round does, without its call: the part cut off is exact.
    double count = std::copysign(static_cast<double>(static_cast<long long>(product)), product);
    const double cut = product - count;
    if (cut >= 0.5)
        count += 1;
    else if (cut <= -0.5)
        count -= 1;
    if (!(std::fabs(count) < 1e15)) return value;
    if (side < 0 && !(count / scale < bound)) {
        while (count / scale > value) count -= 1;
        return count / scale;
    }
    if (side > 0 && !(count / scale > bound)) {
        while (count / scale < value) count += 1;
        return count / scale;
    }
    return value;
}
