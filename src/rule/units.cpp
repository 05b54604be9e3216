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

double converted(double number, double scale) {
    if (scale == 1 || !std::isfinite(number)) return number;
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
    exponent += static_cast<int>(std::lround(std::log10(scale)));
    end = std::to_chars(e + 1, text + sizeof text, exponent).ptr;
    double value = number * scale;
    std::from_chars(text, end, value);
    return value;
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
