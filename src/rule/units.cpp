#include "rule/units.h"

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

constexpr const char* names[] = {"W, kW, MW", "mV, V, kV", "mA, A", "ohm, ohms, \u03a9"};
// clang-format on

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

double unit_scale(quantity q, std::string_view name) {
    if (name.empty()) return 1;
    for (const unit& u : units)
        if (u.of == q && same_letters(u.name, name)) return u.scale;
    return 0;
}

const char* unit_names(quantity q) { return names[static_cast<int>(q)]; }

}  // namespace rule
