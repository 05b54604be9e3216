#include "cli/command_text.h"

#include <charconv>
#include <cstdarg>
#include <cstring>
#include <stdexcept>

#include "rule/figure_text.h"
#include "rule/number_text.h"
#include "rule/units.h"

namespace cli {

namespace {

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

// Each writes at text, which has room for figure_chars, and returns the length.
// A figure too long for the writer below, written as fixed_beyond writes one (of a value already moved
// off its bound).
[[gnu::noinline]] int fixed_general(double value, int decimals, char* text) {
    std::size_t n = fixed_beyond(value, decimals, 0, 0, text, figure_chars);
    if (n == 0) throw std::length_error("a figure too long for its text");
    return static_cast<int>(n);
}

// fixed_beyond's text, worked out where it stands: nearly every figure is small, and its decimals are
// a constant here.
[[gnu::always_inline]] inline int fixed(double value, int decimals, char* text, double bound = 0,
                                        int side = 0) {
    static_assert(figure_chars >= small_fixed_chars);
    if (beyond_bound(value, bound, side)) value = off_the_bound(value, decimals, bound, side);
    if (char* end = write_small_fixed(text, value, decimals)) return static_cast<int>(end - text);
    return fixed_general(value, decimals, text);
}

// "yes" or "no"; the byte after "no" is written too, inside the room.
int word(bool yes, char* text) {
    std::memcpy(text, yes ? "yes" : "no", 3);
    return yes ? 3 : 2;
}

// A figure's text at text, which has room for figure_chars; format_figure says how each is written.
[[gnu::always_inline]] inline int figure_at(figure which, const figures& r, char* text) {
    switch (which) {
    case figure::operating_power: return fixed(r.operating_kw, 3, text);
    case figure::dc_input_power: return r.f_known ? fixed(r.dc_input_kw, 3, text) : 0;
    // An F above 0.99 is printed rounded up, so that it never reads as 0.990.
    case figure::f: return r.f_known ? fixed(r.f, 3, text, rule::highest_plain_f, r.f_above ? 1 : 0) : 0;
    case figure::f_above: return r.f_known ? word(r.f_above, text) : 0;
    case figure::authorized_power: return fixed(r.authorized_kw, 3, text);
    case figure::percent: {
        // Within the band (as nearly every reading is) a percent is beyond neither bound.
        int side = r.within ? 0 : rule::side_of_band(r.percent);
        return fixed(r.percent, 1, text, rule::bound_beyond(side), side);
    }
    case figure::within: return word(r.within, text);
    }
    throw std::logic_error("a figure without a format");
}

}  // namespace

int refuse(std::FILE* err, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string message(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    std::vsnprintf(message.data(), message.size() + 1, format, again);
    va_end(again);
    // A value that reached the message without being shown escaped still cannot break its line or
    // reach the terminal as a control; what was escaped before reads the same.
    std::fprintf(err, "telvanix: %s\n", texts::escaped(message).c_str());
    return exit_status::refused;
}

int refuse_escaped(std::FILE* err, const std::string& message) { return refuse(err, "%s", message.c_str()); }

input_info about(input i) {
    const rule::input_info& info = rule::info_of(i);
    return {option_names[index_of(i)], info.name, info.range, info.unit, info.measures};
}

input_info about_nominal() { return {"--nominal", "", rule::nominal_power_kw, "kW", rule::quantity::power}; }

void print_no_result(std::FILE* err, const char* where, const figures& r,
                     const char* const (&name)[input_count], const char* const (&text)[input_count]) {
    std::fprintf(err, "telvanix: %s%s", where, *where ? ": " : "");
    const char* between = "";
    for (input i : r.refused_from) {
        std::fprintf(err, "%s%s %s", between, name[index_of(i)], shown(text[index_of(i)]).c_str());
        between = " x ";
    }
    bool dc = r.missing == no_result::dc_input_power;
    char value[figure_chars];
    int n = fixed(r.refused_kw, 3, value);
    std::fprintf(err, ": %s %.*s kW outside %s\n", dc ? "DC input power" : "operating power", n, value,
                 range_text(dc ? rule::dc_input_power_kw : rule::operating_power_kw, "kW").c_str());
}

const figure_info& info_of(figure which) { return figure_infos[static_cast<int>(which)]; }

int format_figure(figure which, const figures& r, char (&text)[figure_chars]) {
    return figure_at(which, r, text);
}

char* figure_texts::write_after_commas(std::span<const figure> list, const figures& r, char* at) {
    for (figure which : list) {
        *at++ = ',';
        if (which != figure::authorized_power) {
            at += figure_at(which, r, at);
            continue;
        }
        std::string_view kept = text(which, r);
        // Every byte of the kept text's room is copied in one move; only its length counts.
        static_assert(sizeof authorized_text_ == figure_chars);
        std::memcpy(at, kept.data(), figure_chars);
        at += kept.size();
    }
    return at;
}

std::string_view figure_texts::text(figure which, const figures& r) {
    if (which != figure::authorized_power)
        return {value_, static_cast<std::size_t>(format_figure(which, r, value_))};
    if (r.authorized_kw != authorized_kw_ || authorized_length_ == 0) {
        authorized_length_ = static_cast<std::size_t>(format_figure(which, r, authorized_text_));
        authorized_kw_ = r.authorized_kw;
    }
    return {authorized_text_, authorized_length_};
}

int format_limit(double limit, char (&text)[figure_chars]) {
    auto [end, ec] = std::to_chars(text, text + figure_chars, limit);
    if (ec != std::errc()) throw std::length_error("a limit too long for its text");
    return static_cast<int>(end - text);
}

number_check read_number(std::string_view text, const input_info& info, double& value) {
    switch (rule::read_in_unit(text, info.measures, value)) {
    case rule::unit_reading::ok: break;
    case rule::unit_reading::not_a_number: return number_check::not_a_number;
    case rule::unit_reading::not_its_unit: return number_check::not_its_unit;
    case rule::unit_reading::takes_no_unit: return number_check::takes_no_unit;
    }
    return info.range.holds(value) ? number_check::ok : number_check::outside;
}

int refuse_missing(std::FILE* err, method how, const char* what, const input_info& info) {
    return refuse(err, "--method %s needs %s (%s)", name_of(how), what,
                  range_text(info.range, info.unit).c_str());
}

void print_refusal(std::FILE* err, const char* where, const char* name, std::string_view text,
                   number_check why, const input_info& info, bool typed_entry) {
    std::string range = range_text(info.range, info.unit);
    std::fprintf(err, "telvanix: %s%s%s %s: ", where, *where ? ": " : "", name, shown(text).c_str());
    switch (why) {
    case number_check::outside:
        std::fprintf(err, "outside %s%s\n", range.c_str(),
                     typed_entry ? ", the limits of a typed entry (a logged reading has none)" : "");
        return;
    case number_check::not_its_unit:
        std::fprintf(err, "not a unit of %s (%s)\n", rule::quantity_name(*info.measures),
                     rule::unit_names(*info.measures));
        return;
    case number_check::takes_no_unit:
        std::fprintf(err, "a number without a unit, %s\n", range.c_str());
        return;
    case number_check::not_a_number:
    case number_check::ok: break;
    }
    std::fprintf(err, "not a number from %s\n", range.c_str());
}

}  // namespace cli
