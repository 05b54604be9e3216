// Reading a number as a person wrote it: the worksheet's entry, a value at the command line, a field of
// a log. Nothing here knows the screen.
#pragma once

#include <cmath>
#include <cstddef>
#include <string_view>

// The number at the front of text in decimal notation: optional blanks, an optional sign, digits with an
// optional decimal point, an optional exponent with digits of its own ("5e" is 5). However many digits it
// has, it is read whole, to the nearest double; one beyond the doubles is the largest double (never an
// infinity, which no bound can be compared with), one below them 0.
// Returns how many characters it took, 0 when no number leads (then value is 0: so for "0x10"'s "x10",
// "inf" and "nan", since no other notation is taken). A log may write its numbers with a decimal comma:
// decimal_mark is then ','.
std::size_t read_decimal(std::string_view text, double& value, char decimal_mark = '.');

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
