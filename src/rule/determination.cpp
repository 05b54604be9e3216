/*
 * Makes a determination by walking constant tables, one row for each method. determine looks up
 * the method, checks that its inputs are given, and runs its steps in the listed order; each step
 * leaves its result in the figures, where later steps read it. Only when all steps succeed is the
 * operating power compared with the authorized power. A step returns false to end the work, with
 * the reason already stored in the figures.
 */
#include "rule/determination.h"

#include <cmath>
#include <stdexcept>

namespace rule {

namespace {

// clang-format off
constexpr input_info input_infos[input_count] = {
    {"power",      operating_power_kw, "kW",   quantity::power},
    {"rf_current", rf_current_a,       "A",    quantity::current},
    {"resistance", rf_resistance_ohm,  "ohms", quantity::resistance},
    {"voltage",    dc_voltage_v,       "V",    quantity::voltage},
    {"current",    dc_current_a,       "A",    quantity::current},
    {"f",          entered_f_factor,   "",     std::nullopt},
};
// clang-format on

// ==== the steps ==========================================================================================
constexpr input rf_power_sources[] = {input::rf_current, input::resistance};
// These source lists name the inputs behind a refused figure. The figures returned keep a span
// over them, so they must have static storage.
constexpr input dc_input_sources[] = {input::voltage, input::current};
constexpr input indirect_power_sources[] = {input::voltage, input::current, input::f};

// ==== the methods ========================================================================================
constexpr input meter_inputs[] = {input::power, input::voltage, input::current};
// The order matters: a missing input is reported by its place in this list.
constexpr input rf_inputs[] = {input::rf_current, input::resistance, input::voltage, input::current};
constexpr input indirect_inputs[] = {input::voltage, input::current, input::f};

// direct_f comes last because it divides the operating power by the DC input power, both set by
// the steps before it.
constexpr step meter_steps[] = {step::entered_power, step::dc_input_power, step::direct_f};
constexpr step rf_steps[] = {step::rf_power, step::dc_input_power, step::direct_f};
// Here the DC input power comes first, since the operating power is computed from it and F.
constexpr step indirect_steps[] = {step::dc_input_power, step::indirect_power};

// What the worksheet of each method computes, then the verdict on it.
constexpr figure meter_figures[] = {figure::dc_input_power,   figure::f,       figure::f_above,
                                    figure::authorized_power, figure::percent, figure::within};
// The operating power is listed for this method and the indirect one, but not for the meter
// method, where it is an input.
constexpr figure rf_figures[] = {figure::operating_power, figure::dc_input_power,   figure::f,
                                 figure::f_above,         figure::authorized_power, figure::percent,
                                 figure::within};
constexpr figure indirect_figures[] = {figure::dc_input_power, figure::operating_power,
                                       figure::authorized_power, figure::percent, figure::within};

constexpr text meter_texts[] = {text::station, text::transmitter, text::device};
constexpr text rf_texts[] = {text::station, text::transmitter, text::resistance_source};
constexpr text indirect_texts[] = {text::station, text::transmitter, text::f_source};

}  // namespace

// Declared extern in the header, for the inline info_of.
constexpr method_info method_table[method_count] = {
    {"meter", 1, meter_inputs, meter_steps, meter_figures, meter_texts},
    {"rf", 2, rf_inputs, rf_steps, rf_figures, rf_texts},
    {"indirect", 3, indirect_inputs, indirect_steps, indirect_figures, indirect_texts},
};

namespace {

template <typename T>
bool contains(std::span<const T> list, T item) {
    for (T x : list)
        if (x == item) return true;
    return false;
}

// Returns false in every case, so that a step can hand the refusal straight back as its own
// result. The refused value goes to refused_kw, and the figure itself keeps its 0.
bool no_result_from(figures& r, no_result why, double kw, std::span<const input> sources) {
    r.missing = why;
    r.refused_kw = kw;
    r.refused_from = sources;
    return false;
}

// A computed operating power outside what the operating power cell holds is no result; a measured one
// is a reading whatever its size.
bool operating_power_held(const determination& d, figures& r, double kw, std::span<const input> sources) {
    if (!d.measured && !operating_power_kw.holds(kw))
        return no_result_from(r, no_result::operating_power, kw, sources);
    r.operating_kw = kw;
    return true;
}

// A typed 0 means not given, even for Ep and Ip. A logged 0 is a reading; there only the absent
// flag counts, and an absent Ep or Ip is let through when it serves F alone.
bool not_given(const determination& d, input i) {
    return d.measured ? d.absent[index_of(i)] && !for_f_only(d.how, i) : d.value[index_of(i)] == 0;
}

// Every input of the method given; else the first one not given is told.
bool all_given(const determination& d, const method_info& how, figures& r) {
    for (input i : how.inputs)
        if (not_given(d, i)) {
            r.missing = no_result::input_missing;
            r.missing_input = i;
            return false;
        }
    return true;
}

// One step; false when it ends the determination.
bool make(step s, const determination& d, figures& r) {
    auto value = [&](input i) { return d.value[index_of(i)]; };
    switch (s) {
    case step::entered_power: r.operating_kw = value(input::power); return true;
    case step::rf_power:
        return operating_power_held(d, r, rf_power(value(input::rf_current), value(input::resistance)),
                                    rf_power_sources);
    case step::dc_input_power: {
        // Reached only with the meter or RF method, as all_given stops an indirect determination
        // that lacks either one. The power can still be judged, so the step succeeds and only F is
        // given up.
        if (d.measured && (d.absent[index_of(input::voltage)] || d.absent[index_of(input::current)])) {
            r.f_known = false;
            return true;
        }
        double kw = dc_input_power(value(input::voltage), value(input::current));
        if (!d.measured && !dc_input_power_kw.holds(kw))
            return no_result_from(r, no_result::dc_input_power, kw, dc_input_sources);
        r.dc_input_kw = kw;
        return true;
    }
    case step::direct_f:
        // The entry limits keep a typed divisor above 0; a logged Ep or Ip of 0 leaves F unknown.
        if (!r.f_known || !(r.dc_input_kw > 0)) {
            // The test is written as !(x > 0) so that a NaN ends here too, before the division.
            r.f_known = false;
            return true;
        }
        // 10 kW of operating power over 12.5 kW of DC input gives F = 0.8.
        r.f = direct_f(r.operating_kw, r.dc_input_kw);
        // A logged Ep x Ip so small that the power over it is beyond the doubles leaves F unknown too.
        if (!std::isfinite(r.f)) {
            // r.f keeps the value that is not finite, so f_known must be checked before r.f is
            // used.
            r.f_known = false;
            return true;
        }
        r.f_above = f_above_plain(r.f);
        return true;
    case step::indirect_power:
        // F is stored before the power is tested, so it stands in the figures even when the power
        // is refused.
        r.f = value(input::f);
        return operating_power_held(d, r, indirect_power(r.f, r.dc_input_kw), indirect_power_sources);
    }
    // Reached only by a step that has no case above; a new step needs one there as well as a place
    // in a method's list.
    throw std::logic_error("a step without a calculation");
}

}  // namespace

// The table is indexed by the enum's value, so its rows must keep the order of input; input::count
// has no row.
const input_info& info_of(input i) { return input_infos[index_of(i)]; }

bool takes(method how, input i) { return contains(info_of(how).inputs, i); }
bool takes(method how, text t) { return contains(info_of(how).texts, t); }

bool for_f_only(method how, input i) {
    return how != method::indirect && (i == input::voltage || i == input::current);
}

// The cell's limits hold here without exception, whereas determine waives them for a measured
// determination.
double rf_operating_power(double amperes, double ohms) {
    double kw = rf_power(amperes, ohms);
    return operating_power_kw.holds(kw) ? kw : 0;
}

figures determine(const determination& d) {
    figures r;
    // Set before the inputs are checked, so the antenna factor is known even without a result.
    r.da = da_factor(d.directional, d.nominal_kw);
    const method_info& how = info_of(d.how);
    if (!all_given(d, how, r)) return r;
    // An early return leaves authorized_kw and percent at 0 and within false, so missing has to be
    // read before the verdict.
    for (step s : how.steps)
        if (!make(s, d, r)) return r;
    r.authorized_kw = authorized_power(d.nominal_kw, r.da);
    // 4.6 kW against 5 kW authorized is 92 %, which is within the 90 to 105 % allowed.
    r.percent = percent_of(r.operating_kw, r.authorized_kw);
    r.within = within_tolerance(r.percent);
    return r;
}

}  // namespace rule
