#include "rule/units.h"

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
    if (scale >= 1) return number * scale;
    return number / std::round(1 / scale);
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
