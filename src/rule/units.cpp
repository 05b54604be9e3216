#include "rule/units.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "rule/number_text.h"
#include "text/names.h"

namespace rule {

namespace {

struct unit {
    quantity of;
    std::string_view name;
    double scale;
};

// clang-format off
constexpr unit units[] = {
    {quantity::power,      "W",    0.001}, {quantity::power,      "kW", 1}, {quantity::power, "MW", 1000},
    {quantity::voltage,    "mV",   0.001}, {quantity::voltage,    "V",  1}, {quantity::voltage, "kV", 1000},
    {quantity::current,    "mA",   0.001}, {quantity::current,    "A",  1},
    {quantity::resistance, "ohm",  1},     {quantity::resistance, "ohms", 1},
    {quantity::resistance, "\u03a9", 1},
};

constexpr const char* quantity_names[] = {"power", "voltage", "current", "resistance"};
constexpr const char* names[] = {"W, kW, MW", "mV, V, kV", "mA, A", "ohm, ohms, \u03a9"};
// clang-format on

}  // namespace

double unit_scale(quantity q, std::string_view name) {
    if (name.empty()) return 1;
    for (const unit& u : units)
        if (u.of == q && texts::same_letters(u.name, name)) return u.scale;
    return 0;
}

namespace {

constexpr double exact_tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double tenths[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                             1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                             1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
constexpr int most_exact_ten = 22;

// The power of ten nearest the scale: a unit's scale is one, found in the tables before any logarithm.
int ten_power_of(double scale) {
    // Every unit above is one of these, or 1 (which the caller has answered).
    if (scale == 1e3) return 3;
    if (scale == 1e-3) return -3;
    const double* table = scale >= 1 ? exact_tens : tenths;
    for (int k = 0; k <= most_exact_ten; ++k)
        if (scale == table[k]) return scale >= 1 ? k : -k;
    return static_cast<int>(std::lround(std::log10(scale)));
}
// A count of units times 10^moved, one exact operation; false when the power is not exact.
bool count_moved(double count, int moved, double& value) {
    if (moved > most_exact_ten || moved < -most_exact_ten) return false;
    value = moved >= 0 ? count * exact_tens[moved] : count / exact_tens[-moved];
    return true;
}

constexpr int most_places = 9;       // decimals looked for in a reading
constexpr double most_count = 1e15;  // a count of its last places below this has at most 15 digits

// The number times 10^shift as `converted` gives it, worked out from its decimals when it has few: a
// number that is a count c of units of 10^-p below 10^15 (c / 10^p reads back as it) has those digits
// as its shortest text, since any decimal of 15 digits or fewer comes back from the nearest double; the
// number as written, moved, is then c x 10^(shift - p), one correctly rounded operation on exact
// values. False when the number has no such few decimals.
bool moved_by_places(double number, int shift, double& value) {
    const double magnitude = std::fabs(number);
    for (int places = 0; places <= most_places; ++places) {
        const double count = std::nearbyint(magnitude * exact_tens[places]);
        if (!(count < most_count)) return false;
        if (count / exact_tens[places] != magnitude) continue;
        if (!count_moved(count, shift - places, value)) return false;
        value = std::copysign(value, number);
        return true;
    }
    return false;
}

}  // namespace

double converted(double number, double scale) {
    if (scale == 1 || !std::isfinite(number)) return number;
    const int shift = ten_power_of(scale);
    if (double value = 0; moved_by_places(number, shift, value)) return value;
    // The shortest digits that read back as the number, their exponent moved by the scale's, read back
    // to the nearest double: the decimal number as written, in the other unit. A product or quotient of
    // doubles can miss it (990.0001 W / 1000 is 0.9900000999999999).
    char text[48];
    auto [end, ec] = std::to_chars(text, text + sizeof text - 8, number, std::chars_format::scientific);
    if (ec != std::errc()) return number * scale;
    char* e = std::find(text, end, 'e');
    int exponent = 0;
    if (e == end || std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent).ec != std::errc())
        return number * scale;
    exponent += shift;
    end = std::to_chars(e + 1, text + sizeof text, exponent).ptr;
    double value = number * scale;
    std::from_chars(text, end, value);
    return value;
}

// A number written with at most 15 digits is the shortest text of its double (no other decimal of so
// few digits reads back as that double), so its digits moved are what the general form finds.
double moved_point(const plain_decimal& number, double scale) {
    double value = 0;
    if (static_cast<double>(number.digits) < most_count &&
        count_moved(static_cast<double>(number.digits), ten_power_of(scale) - number.places, value))
        return value;
    return converted(number.value, scale);
}

const char* unit_names(quantity q) { return names[static_cast<int>(q)]; }

const char* quantity_name(quantity q) { return quantity_names[static_cast<int>(q)]; }

unit_reading read_in_unit(std::string_view text, std::optional<quantity> measures, double& value) {
    std::string_view unit;
    if (!number_with_unit(text, value, unit)) return unit_reading::not_a_number;
    if (unit.empty()) return unit_reading::ok;
    if (!measures) return unit_reading::takes_no_unit;
    double scale = unit_scale(*measures, unit);
    if (scale == 0) return unit_reading::not_its_unit;
    value = converted(value, scale);
    return unit_reading::ok;
}

}  // namespace rule
