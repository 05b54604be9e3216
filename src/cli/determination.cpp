/*
 * Turns a determination's figures and limits into short texts, reads a number against its limits,
 * and writes the one-line messages of a refusal. The number formatters fill a caller's buffer
 * without a terminator and hand back the length, so the printing functions pass that length on
 * with "%.*s". The messages go straight to the stream they are given, and some return
 * exit_status::refused so that a caller can return it in turn. Names and labels come from two
 * tables indexed by the enumerators.
 */
#include "cli/determination.h"

#include <cstdarg>
#include <charconv>
#include <stdexcept>

#include "rule/number_text.h"

namespace cli {

namespace {

// Indexed by index_of(), so the order must be that of the enumerators of input: voltage is 3 and
// finds "--voltage". A new input needs its option at the same place.
constexpr const char* option_names[input_count] = {
    "--power", "--rf-current", "--resistance", "--voltage", "--current", "--f",
};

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

int fixed(double value, int decimals, char (&text)[figure_chars]) {
    // The fixed form keeps trailing zeros, so 52.6 with three decimals gives "52.600".
    auto [end, ec] = std::to_chars(text, text + figure_chars, value, std::chars_format::fixed, decimals);
    // With three decimals 28 characters are left for the sign and whole digits; a longer number
    // throws instead of being cut to a wrong one.
    if (ec != std::errc()) throw std::length_error("a figure too long for its text");
    return static_cast<int>(end - text);
}

// Copies without a bound, so a word must fit in figure_chars; format_figure passes just "yes" and
// "no".
int word(const char* w, char (&text)[figure_chars]) {
    int n = 0;
    for (; w[n]; ++n) text[n] = w[n];
    return n;
}

}  // namespace

// Adds the line end itself, so a format must not carry one. Text from outside belongs in an
// argument, not in the format, where a percent sign would be taken as a conversion.
int refuse(std::FILE* err, const char* format, ...) {
    std::fputs("telvanix: ", err);
    va_list args;
    va_start(args, format);
    std::vfprintf(err, format, args);
    va_end(args);
    std::fputc('\n', err);
    return exit_status::refused;
}

input_info about(input i) {
    const rule::input_info& info = rule::info_of(i);
    return {option_names[index_of(i)], info.name, info.range, info.unit};
}

// Reads name and text just at the inputs in r.refused_from; the other entries may be null.
void print_no_result(std::FILE* err, const char* where, const figures& r,
                     const char* const (&name)[input_count], const char* const (&text)[input_count]) {
    std::fprintf(err, "telvanix: %s%s", where, *where ? ": " : "");
    const char* between = "";
    for (input i : r.refused_from) {
        std::fprintf(err, "%s%s %s", between, name[index_of(i)], text[index_of(i)]);
        between = " x ";
    }
    // Whatever is not the DC input power is told as the operating power, so a caller must first
    // check that r.missing is not none.
    bool dc = r.missing == no_result::dc_input_power;
    char value[figure_chars];
    int n = fixed(r.refused_kw, 3, value);
    std::fprintf(err, ": %s %.*s kW outside ", dc ? "DC input power" : "operating power", n, value);
    print_range(err, dc ? rule::dc_input_power_kw : rule::operating_power_kw, "kW");
    std::fputc('\n', err);
}

const figure_info& info_of(figure which) { return figure_infos[static_cast<int>(which)]; }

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

// Without a format or precision to_chars gives the shortest text: 9999.999 stays "9999.999" and 0
// is "0", with no padding to three decimals.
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
    // The space belongs to the unit, so a range without one does not end in a blank.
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
