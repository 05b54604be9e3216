// The rule for determining an AM station's operating power, as numbers: the formulas of the direct and
// the indirect method, the power a directional antenna must run at, the limits of every value and the
// tolerance the operating power is held to. Pure functions: numbers in, numbers and verdicts out. The
// worksheets and the command line both use it, so the two can never disagree.
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "text/numbers.h"

namespace rule {

// ==== bounds =============================================================================================
// Every bound (a limit, the F mark, the tolerance) is decided here, on the value a person typed rather
// than on the last bit of the arithmetic that followed it: 18000 V x 555.5555 A is 9999.999 kW even
// though the product of the two doubles lands a bit above. The slack is a few units in the last place,
// what the few steps of a determination can lose, and far below any difference written in decimals
// (89.999999999 % is still below 90).
constexpr double bound_slack = 16 * std::numeric_limits<double>::epsilon();

// One instruction, and constexpr, which std::fabs is not before C++23.
constexpr double magnitude(double x) { return __builtin_fabs(x); }

constexpr bool is_finite(double x) { return x == x && magnitude(x) <= std::numeric_limits<double>::max(); }

// -1 below the bound, 0 at it, +1 above it. An infinite value is past every bound; the slack is taken
// from the finite sides only.
constexpr int compare_to_bound(double value, double bound) {
    double larger = magnitude(bound);
    // A NaN is larger than nothing, an infinity than the largest double: neither widens the slack.
    if (const double size = magnitude(value); size > larger && size <= std::numeric_limits<double>::max())
        larger = size;
    double slack = bound_slack * larger;
    if (value > bound + slack) return 1;
    if (value < bound - slack) return -1;
    return 0;
}
// A value not past the bound is not past it with the slack either: only one that is needs the slack.
constexpr bool above(double value, double bound) {
    return value > bound && compare_to_bound(value, bound) > 0;
}
constexpr bool below(double value, double bound) {
    return value < bound && compare_to_bound(value, bound) < 0;
}

// ==== limits =============================================================================================
// Every value is accepted from lo to hi, both inclusive; a value that is no number (NaN) never is.
struct limits {
    double lo, hi;
    constexpr bool holds(double value) const {
        return value == value && !below(value, lo) && !above(value, hi);
    }
};
// "LO to HI UNIT", as a message tells the limits.
inline std::string range_text(limits range, std::string_view unit) {
    return texts::range_text(range.lo, range.hi, unit);
}

constexpr limits nominal_power_kw{0.01, 50};
// An operating power above 50 kW is real: a 50 kW directional station must run at 52.650 kW, and the
// most any station may run is 105 % of that (55.28 kW). 60 leaves room above it and still catches a
// value typed in watts.
constexpr limits operating_power_kw{0.01, 60};
constexpr limits dc_voltage_v{1, 25000};
constexpr limits dc_current_a{0.01, 1000};  // a solid-state final stage draws hundreds of amperes
constexpr limits entered_f_factor{0.01, 0.99};
constexpr limits rf_current_a{0.01, 100};
constexpr limits rf_resistance_ohm{0.01, 1000};
// The DC input power is shown in 8 cells with three decimals: beyond that it is no result.
constexpr limits dc_input_power_kw{0, 9999.999};

// ==== the formulas =======================================================================================
constexpr double volt_amperes_per_kw = 1000;

// Ep x Ip: the DC input power of the final stage, in kW.
constexpr double dc_input_power(double volts, double amperes) {
    return volts * amperes / volt_amperes_per_kw;
}
// I squared x R: the antenna input power from the unmodulated antenna current and the antenna (or
// common point) resistance, in kW.
constexpr double rf_power(double amperes, double ohms) {
    return amperes * amperes * ohms / volt_amperes_per_kw;
}
// The direct method's F: the antenna input power over the DC input power of the final stage.
constexpr double direct_f(double operating_kw, double input_kw) { return operating_kw / input_kw; }
// The indirect method: Ep x Ip x F.
constexpr double indirect_power(double f, double input_kw) { return f * input_kw; }

// An F above it draws the warning mark: a final stage cannot deliver more than it takes in.
constexpr double highest_plain_f = 0.99;
constexpr bool f_above_plain(double f) { return above(f, highest_plain_f); }

// ==== the directional antenna ============================================================================
// How far the power of a directional antenna must exceed the nominal power. A factor is only ever one
// of these three, so that it can be told apart by equality.
constexpr double nda_factor = 1.0;
constexpr double da_factor_up_to_5kw = 1.08;
constexpr double da_factor_above_5kw = 1.053;
constexpr double da_threshold_kw = 5;

constexpr double da_factor(bool directional, double nominal_kw) {
    if (!directional) return nda_factor;
    return above(nominal_kw, da_threshold_kw) ? da_factor_above_5kw : da_factor_up_to_5kw;
}
// The antenna input power the station is authorized to run at.
constexpr double authorized_power(double nominal_kw, double factor) { return nominal_kw * factor; }

// ==== the tolerance ======================================================================================
// The operating power is held within 90 to 105 percent of the authorized power.
constexpr double lowest_percent = 90, highest_percent = 105;

constexpr double percent_of(double operating_kw, double authorized_kw) {
    return operating_kw / authorized_kw * 100;
}
constexpr limits tolerance_percent{lowest_percent, highest_percent};
constexpr bool within_tolerance(double percent) { return tolerance_percent.holds(percent); }
// -1 below the band, +1 above it, 0 within, and the bound it is beyond: what a printed percent must
// not be rounded onto, so that a reading outside never reads as one inside.
constexpr int side_of_band(double percent) {
    return below(percent, lowest_percent) ? -1 : above(percent, highest_percent) ? 1 : 0;
}
constexpr double bound_beyond(int side) { return side < 0 ? lowest_percent : highest_percent; }

}  // namespace rule
