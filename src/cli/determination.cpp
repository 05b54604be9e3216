#include "cli/determination.h"

#include <cstdarg>
#include <charconv>
#include <stdexcept>

#include "worksheets/field_entry.h"

namespace cli {

namespace {

// clang-format off
constexpr input_info input_infos[input_count] = {
    {"--power",      "power",      rule::operating_power_kw, "kW"},
    {"--rf-current", "rf_current", rule::rf_current_a,       "A"},
    {"--resistance", "resistance", rule::rf_resistance_ohm,  "ohms"},
    {"--voltage",    "voltage",    rule::dc_voltage_v,       "V"},
    {"--current",    "current",    rule::dc_current_a,       "A"},
    {"--f",          "f",          rule::entered_f_factor,   ""},
};
// clang-format on

constexpr input meter_inputs[] = {input::power, input::voltage, input::current};
constexpr input rf_inputs[] = {input::rf_current, input::resistance, input::voltage, input::current};
constexpr input indirect_inputs[] = {input::voltage, input::current, input::f};

constexpr input dc_input_sources[] = {input::voltage, input::current};
constexpr input rf_power_sources[] = {input::rf_current, input::resistance};
constexpr input indirect_power_sources[] = {input::voltage, input::current, input::f};

// clang-format off
constexpr figure_info figure_infos[] = {
    {"operating_power_kw",     "operating power",                     "kW", false},
    {"dc_input_power_kw",      "DC input power",                      "kW", false},
    {"f",                      "F",                                   "",   false},
    {"f_above_0_99",           "F above 0.99",                        "",   true},
    {"authorized_power_kw",    "authorized power",                    "kW", false},
    {"percent_of_authorized",  "percent of authorized power",         "%",  false},
    {"within_tolerance",       "within 90 to 105 % (47 CFR 73.1560)", "",   true},
};
// clang-format on

// What the worksheet of each method computes, then the verdict on it.
constexpr figure meter_figures[] = {figure::dc_input_power, figure::f, figure::f_above, figure::authorized_power,
                                    figure::percent, figure::within};
constexpr figure rf_figures[] = {figure::operating_power, figure::dc_input_power, figure::f, figure::f_above,
                                 figure::authorized_power, figure::percent, figure::within};
constexpr figure indirect_figures[] = {figure::dc_input_power, figure::operating_power, figure::authorized_power,
                                       figure::percent, figure::within};

int fixed(double value, int decimals, char (&text)[figure_chars]) {
    auto [end, ec] = std::to_chars(text, text + figure_chars, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) throw std::length_error("a figure too long for its text");
    return static_cast<int>(end - text);
}

int word(const char* w, char (&text)[figure_chars]) {
    int n = 0;
    for (; w[n]; ++n) text[n] = w[n];
    return n;
}

// The operating power against the power the antenna must run at, and the verdict.
void judge(figures& r, const determination& d) {
    r.authorized_kw = rule::authorized_power(d.nominal_kw, rule::da_factor(d.directional, d.nominal_kw));
    r.percent = rule::percent_of(r.operating_kw, r.authorized_kw);
    r.within = rule::within_tolerance(r.percent);
}

bool refuse(figures& r, no_result missing, double kw) {
    r.missing = missing;
    r.refused_kw = kw;
    return false;
}

// The worksheets' calculations, in the same order: a figure that its cell cannot hold ends it.
bool compute(figures& r, const determination& d) {
    auto value = [&](input i) { return d.value[index_of(i)]; };
    if (d.how == method::rf) {
        r.operating_kw = rule::rf_power(value(input::rf_current), value(input::resistance));
        if (!rule::operating_power_kw.holds(r.operating_kw)) return refuse(r, no_result::operating_power, r.operating_kw);
    }
    r.dc_input_kw = rule::dc_input_power(value(input::voltage), value(input::current));
    if (!rule::dc_input_power_kw.holds(r.dc_input_kw)) return refuse(r, no_result::dc_input_power, r.dc_input_kw);
    switch (d.how) {
    case method::meter:
        r.operating_kw = value(input::power);
        [[fallthrough]];
    case method::rf:
        r.f = rule::direct_f(r.operating_kw, r.dc_input_kw);
        r.f_above = r.f > rule::highest_plain_f;
        return true;
    case method::indirect:
        r.f = value(input::f);
        r.operating_kw = rule::indirect_power(r.f, r.dc_input_kw);
        if (!rule::operating_power_kw.holds(r.operating_kw)) return refuse(r, no_result::operating_power, r.operating_kw);
        return true;
    }
    return true;
}

// The inputs a figure without result was computed from.
std::span<const input> sources_of(method how, no_result missing) {
    if (missing == no_result::dc_input_power) return dc_input_sources;
    if (how == method::rf) return rf_power_sources;
    return indirect_power_sources;
}

}  // namespace

int refuse(std::FILE* err, const char* format, ...) {
    std::fputs("telvanix: ", err);
    va_list args;
    va_start(args, format);
    std::vfprintf(err, format, args);
    va_end(args);
    std::fputc('\n', err);
    return exit_status::refused;
}

const input_info& info_of(input i) { return input_infos[index_of(i)]; }

std::span<const input> inputs_of(method how) {
    switch (how) {
    case method::meter: return meter_inputs;
    case method::rf: return rf_inputs;
    case method::indirect: return indirect_inputs;
    }
    throw std::logic_error("a method without inputs");
}

bool takes(method how, input i) {
    for (input taken : inputs_of(how))
        if (taken == i) return true;
    return false;
}

const char* name_of(method how) {
    switch (how) {
    case method::meter: return "meter";
    case method::rf: return "rf";
    case method::indirect: return "indirect";
    }
    throw std::logic_error("a method without a name");
}

int worksheet_of(method how) { return static_cast<int>(how) + 1; }

figures determine(const determination& d) {
    figures r;
    if (compute(r, d)) judge(r, d);
    return r;
}

void print_no_result(std::FILE* err, const char* where, method how, const figures& r,
                     const char* const (&name)[input_count], const char* const (&text)[input_count]) {
    std::fprintf(err, "telvanix: %s%s", where, *where ? ": " : "");
    const char* between = "";
    for (input i : sources_of(how, r.missing)) {
        std::fprintf(err, "%s%s %s", between, name[index_of(i)], text[index_of(i)]);
        between = " x ";
    }
    bool dc = r.missing == no_result::dc_input_power;
    char value[figure_chars];
    int n = fixed(r.refused_kw, 3, value);
    std::fprintf(err, ": %s %.*s kW outside ", dc ? "DC input power" : "operating power", n, value);
    print_range(err, dc ? rule::dc_input_power_kw : rule::operating_power_kw, "kW");
    std::fputc('\n', err);
}

const figure_info& info_of(figure which) { return figure_infos[static_cast<int>(which)]; }

std::span<const figure> figures_of(method how) {
    switch (how) {
    case method::meter: return meter_figures;
    case method::rf: return rf_figures;
    case method::indirect: return indirect_figures;
    }
    throw std::logic_error("a method without figures");
}

int format_figure(figure which, const figures& r, char (&text)[figure_chars]) {
    switch (which) {
    case figure::operating_power: return fixed(r.operating_kw, 3, text);
    case figure::dc_input_power: return fixed(r.dc_input_kw, 3, text);
    case figure::f: return fixed(r.f, 3, text);
    case figure::f_above: return word(r.f_above ? "yes" : "no", text);
    case figure::authorized_power: return fixed(r.authorized_kw, 3, text);
    case figure::percent: return fixed(r.percent, 1, text);
    case figure::within: return word(r.within ? "yes" : "no", text);
    }
    throw std::logic_error("a figure without a format");
}

int format_limit(double limit, char (&text)[figure_chars]) {
    auto [end, ec] = std::to_chars(text, text + figure_chars, limit);
    if (ec != std::errc()) throw std::length_error("a limit too long for its text");
    return static_cast<int>(end - text);
}

number_check read_number(const char* text, rule::limits range, double& value) {
    if (!entry_value(text, value)) return number_check::not_a_number;
    return range.holds(value) ? number_check::ok : number_check::outside;
}

void print_range(std::FILE* err, rule::limits range, const char* unit) {
    char lo[figure_chars], hi[figure_chars];
    int nlo = format_limit(range.lo, lo), nhi = format_limit(range.hi, hi);
    std::fprintf(err, "%.*s to %.*s%s%s", nlo, lo, nhi, hi, *unit ? " " : "", unit);
}

int refuse_missing(std::FILE* err, method how, const char* what, rule::limits range, const char* unit) {
    std::fprintf(err, "telvanix: --method %s needs %s (", name_of(how), what);
    print_range(err, range, unit);
    std::fputs(")\n", err);
    return exit_status::refused;
}

void print_refusal(std::FILE* err, const char* where, const char* name, const char* text, number_check why,
                   rule::limits range, const char* unit) {
    std::fprintf(err, "telvanix: %s%s%s %s: %s ", where, *where ? ": " : "", name, text,
                 why == number_check::outside ? "outside" : "not a number from");
    print_range(err, range, unit);
    std::fputc('\n', err);
}

}  // namespace cli
