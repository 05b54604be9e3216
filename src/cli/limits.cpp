/*
 * Works out which power, antenna current and plate current keep a transmitter between 90 and 105 %
 * of its authorized power, and prints them as a card. The command parses the options, settles them
 * into a card_options and, with a station file, lays them over each mode of the profile to get one
 * card_request per mode. make_card turns a request into figures through line_of, and print_card
 * writes them. In a request a resistance, voltage or F of 0 means not given, and the line that
 * needs it is left out.
 */
#include "cli/limits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "cli/command_text.h"
#include "cli/options.h"
#include "cli/output.h"
#include "logs/log_reader.h"
#include "logs/profile.h"

const char* const limits_usage_line =
    "usage: telvanix limits --nominal KW --antenna da|nda [OPTIONS] (telvanix limits --help)";

const char* const limits_usage =
    "usage: telvanix limits --nominal KW --antenna da|nda [--resistance OHM] [--voltage V --f F]\n"
    "       telvanix limits --station-file FILE [--voltage V] [OPTIONS]\n";

namespace cli {

namespace {

// Printed straight after limits_usage, hence the blank first line. The ranges are written out
// here, while the refusals take theirs from the rule's tables, so a changed range has to be
// changed in this text as well.
constexpr const char* help_text =
    "\n"
    "Prints the current card for the transmitter: the operating power, the antenna current and the\n"
    "plate current that give 90 %, 100 % and 105 % of the authorized power (the nominal power; for a\n"
    "directional antenna 1.08 x a nominal power of up to 5 kW, 1.053 x a higher one). A reading from\n"
    "the 90 % figure to the 105 % figure is within 90 to 105 % (47 CFR 73.1560): the 90 % figures are\n"
    "rounded up and the 105 % figures down, at as many decimals as that needs (two at least).\n"
    "\n"
    "  --nominal KW         nominal power, 0.01 to 50 kW\n"
    "  --antenna da|nda     directional or non-directional antenna\n"
    "  --resistance OHM     antenna or common point resistance, 0.01 to 1000 ohms: the antenna\n"
    "                       current I = sqrt(P x 1000 / R)\n"
    "  --voltage V          plate voltage Ep, 1 to 25000 V, and\n"
    "  --f F                efficiency factor F, 0.01 to 0.99: the plate current Ip = P x 1000 / (F x Ep)\n"
    "  --station-file FILE  a station's profile: a card for each of its modes, with the nominal power,\n"
    "                       antenna, resistance_ohm, voltage_v and f it gives; an option given\n"
    "                       overrides it. A plate voltage without F (or --f without one) for a mode\n"
    "                       is refused, as without a profile\n"
    "\n"
    "Exit status: 0 the card printed, 2 a usage error, a refused value or an unusable profile, 1 a\n"
    "failure to write.\n"
    "\n"
    "Example:\n"
    "  telvanix limits --nominal 10 --antenna da --resistance 50 --voltage 5000 --f 0.72\n";

constexpr int power_decimals = 3;    // as the worksheet shows kW
constexpr int current_decimals = 2;  // as the worksheet shows amperes
// Ends the search in line_of, which would otherwise have no bound.
constexpr int most_decimals = 6;

// Figures a hair past a whole step of the last decimal are that step: the division that made them
// cannot be exact, and the rule's verdict on the printed figure decides anyway.
constexpr double rounding_slack = 1e-6;

// The slack is taken off after scaling, so it is a millionth of the last decimal. At three
// decimals 9.7200000001 becomes 9720.0000001, then 9719.9999991, and is rounded up to 9.720;
// without the slack it would be 9.721.
double round_up(double value, double scale) { return std::ceil(value * scale - rounding_slack) / scale; }
// The mirror of round_up: 11.3399999999 at three decimals becomes 11340.0000009 with the slack and
// gives 11.340 instead of 11.339.
double round_down(double value, double scale) { return std::floor(value * scale + rounding_slack) / scale; }

// A figure of the card and the operating power it makes, each way.
struct card_quantity {
    // The two functions have to be inverses of each other: line_of makes a figure with from_power
    // and judges the rounded figure with to_power. The figure is in the line's own unit, kW or
    // amperes.
    double (*from_power)(double kw, const card_request& r);
    double (*to_power)(double figure, const card_request& r);
};

// The inverses of the rule's formulas: I squared x R, and Ep x Ip x F.
constexpr card_quantity power_figure{[](double kw, const card_request&) { return kw; },
                                     [](double kw, const card_request&) { return kw; }};
// For 10.53 kW into 50 ohms the current is sqrt(10530 / 50), about 14.51 A. The resistance
// divides, so make_card uses this only when it is above 0.
constexpr card_quantity antenna_current{
    [](double kw, const card_request& r) {
        // The 90 and 105 % currents are roots of the power and so lie nearer to the 100 % one than
        // the percentages suggest: 13.77 and 14.87 A beside 14.51 A.
        return std::sqrt(kw * rule::volt_amperes_per_kw / r.resistance_ohm);
    },
    [](double amperes, const card_request& r) { return rule::rf_power(amperes, r.resistance_ohm); }};
// For 10.53 kW at 5000 V and F 0.72 the current is 10530 / 3600 = 2.925 A. Both F and the voltage
// divide, so make_card asks for both to be above 0.
constexpr card_quantity plate_current{
    [](double kw, const card_request& r) { return kw * rule::volt_amperes_per_kw / (r.f * r.voltage_v); },
    [](double amperes, const card_request& r) {
        return rule::indirect_power(r.f, rule::dc_input_power(r.voltage_v, amperes));
    }};

// The fewest decimals, from the least, at which the 90 % figure rounded up and the 105 % figure
// rounded down are both within by the rule's verdict, and differ: a card whose two bounds read alike
// tells the operator nothing.
card_line line_of(const card_quantity& q, const card_request& r, double authorized_kw, int least_decimals,
                  rule::input entered_as) {
    // The unrounded figures for 90, 100 and 105 %, in that order. They are made once, and each
    // pass below rounds them afresh, so no rounding builds on an earlier one.
    double exact[card_columns];
    for (int c = 0; c < card_columns; ++c) exact[c] = q.from_power(authorized_kw * card_percents[c] / 100, r);
    // Judges a figure as the operator would enter it: the rounded value is turned back into power
    // and put to the rule's own tolerance test.
    auto within = [&](double figure) {
        return rule::within_tolerance(rule::percent_of(q.to_power(figure, r), authorized_kw));
    };
    card_line line{};
    // With 0.01 kW authorized and 1000 ohms the bounds are about 0.0949 and 0.1025 A. At two
    // decimals both become 0.10 and the card would show no span; at three they are 0.095 and
    // 0.102, which are within and differ, so the loop stops there.
    for (int d = least_decimals;; ++d) {
        double scale = std::pow(10.0, d);
        // The middle figure is no limit and is rounded to the nearest step, while the outer two
        // are rounded inwards.
        line = {
            {round_up(exact[0], scale), std::round(exact[1] * scale) / scale, round_down(exact[2], scale)},
            d,
            {}};
        // At most_decimals the line is taken as it is, whether or not the test holds.
        if ((within(line.value[0]) && within(line.value[2]) && line.value[0] < line.value[2]) ||
            d == most_decimals)
            break;
    }
    // The range is tested on the rounded figures, since those are what an operator would type in.
    for (int c = 0; c < card_columns; ++c)
        line.outside[c] = !rule::info_of(entered_as).range.holds(line.value[c]);
    return line;
}

// ==== the options ========================================================================================
struct card_options {
    // Null when the card is made from the options alone.
    const char* station_file = nullptr;
    // These flags tell an option that was typed from a value still at its default; request_for
    // replaces only the fields whose flag is not set.
    bool nominal_given = false, antenna_given = false, resistance_given = false, voltage_given = false,
         f_given = false;
    // The zeros stand for "not given", which works because the accepted ranges of these numbers
    // start above 0.
    card_request given{0, false, 0, 0, 0};
};

// Prints the refusal itself, so a caller only has to return the refused status.
bool read_option(const char* text, const input_info& info, double& value, std::FILE* err) {
    number_check why = read_number(text, info, value);
    if (why == number_check::ok) return true;
    print_refusal(err, "", info.option, text, why, info);
    return false;
}

// Only the options of the card: those of a determination it does not take are refused by name.
int settle_card(const request& r, card_options& o, std::FILE* err) {
    // The parser is shared with determine and accepts more options than a card uses. The chain
    // picks the first one set, and the two loops below look further only while nothing is found,
    // so a single option is named even if several are wrong.
    const char* not_taken = r.method     ? "--method"
                            : r.format   ? "--format"
                            : r.record   ? "--record"
                            : r.force    ? "--force"
                            : r.readings ? "--readings"
                            : r.gap      ? "--gap"
                            : r.html     ? "--html"
                            : r.from     ? "--from"
                            : r.explain  ? "--explain"
                            : r.paper    ? "--paper"
                            : r.group    ? "--group"
                                         : nullptr;
    // Power and the two currents are what the card works out, so they can't be given as input.
    for (input i : {input::power, input::rf_current, input::current})
        if (!not_taken && r.number[index_of(i)]) not_taken = about(i).option;
    for (int t = 0; !not_taken && t < text_option_count; ++t)
        if (r.text[t]) not_taken = name_of(static_cast<text_option>(t));
    if (not_taken) return refuse(err, "%s: not an option of limits (telvanix limits --help)", not_taken);

    o.station_file = r.station_file;
    if (r.nominal) {
        if (!read_option(r.nominal, about_nominal(), o.given.nominal_kw, err)) return exit_status::refused;
        o.nominal_given = true;
    }
    if (r.antenna) {
        const texts::choice* antenna = texts::find_choice(rule::antenna_choices, r.antenna);
        if (!antenna) return refuse(err, "--antenna %s: one of da, nda", shown(r.antenna).c_str());
        // Any choice with a value other than 0 counts as directional.
        o.given.directional = antenna->value != 0;
        o.antenna_given = true;
    }
    // Ties an option to its field in the request and to its flag through pointers to members, so
    // one loop can read all three numbers. Another numeric option of the card needs a row in the
    // table below.
    struct number_option {
        input which;
        double card_request::*slot;
        bool card_options::*given;
    };
    constexpr number_option numbers[] = {
        {input::resistance, &card_request::resistance_ohm, &card_options::resistance_given},
        {input::voltage, &card_request::voltage_v, &card_options::voltage_given},
        {input::f, &card_request::f, &card_options::f_given},
    };
    for (const number_option& n : numbers) {
        const char* text = r.number[index_of(n.which)];
        if (!text) continue;
        input_info info = about(n.which);
        if (!read_option(text, info, o.given.*n.slot, err)) return exit_status::refused;
        o.*n.given = true;
    }
    // Without a profile nothing else can supply a missing value, so completeness is checked here.
    // With a profile it is checked for each mode by check_plate, because the profile may hold the
    // half that the options lack.
    if (!o.station_file) {
        if (!o.nominal_given)
            return refuse(err, "limits needs --nominal (%s) or --station-file",
                          range_text(rule::nominal_power_kw, "kW").c_str());
        if (!o.antenna_given) return refuse(err, "limits needs --antenna (da or nda) or --station-file");
        // True when exactly one of the two is given; neither is fine and leaves out the plate
        // current line.
        if ((o.given.voltage_v > 0) != (o.given.f > 0))
            return refuse(err, "%s: the plate current needs both --voltage and --f",
                          o.given.f > 0 ? "--f" : "--voltage");
    }
    return 0;
}

// A mode of the profile with the options laid over it.
card_request request_for(const logs::mode_profile& m, const card_options& o) {
    // Starts from the options and fills in from the mode what was not typed. With --voltage 4800
    // and a profile of two modes, both requests get 4800 V and each keeps its own F.
    card_request r = o.given;
    if (!o.nominal_given) r.nominal_kw = m.nominal_kw;
    if (!o.antenna_given) r.directional = m.directional;
    // A value the mode lacks becomes 0, the mark by which make_card leaves the line out.
    if (!o.resistance_given) r.resistance_ohm = m.has_resistance ? m.resistance_ohm : 0;
    if (!o.voltage_given) r.voltage_v = m.has_voltage ? m.voltage_v : 0;
    if (!o.f_given) r.f = m.has_f ? m.f : 0;
    return r;
}

// The key of a mode's value as the profile has it: "f" for a station of one mode, "mode.night.f".
std::string key_of(const logs::mode_profile& m, const char* key) {
    return m.name.empty() ? key : "mode." + m.name + "." + key;
}

// A plate voltage without F, or an F given for the card without a plate voltage, is refused rather
// than dropped: the card would lack the plate current it was asked for. An F the profile gives for the
// indirect method asks for no plate current.
int check_plate(const logs::mode_profile& m, const card_request& r, const card_options& o, const request& req,
                const char* path, std::FILE* err) {
    std::string file = shown(path);
    // The exact comparison with 0 holds because a missing F is set to 0 and not computed. The
    // wording then follows the source of the voltage, so the message names the option or the
    // profile's key that has to be completed.
    if (r.voltage_v > 0 && r.f == 0) {
        if (o.voltage_given)
            return refuse(err, "--voltage %s: the plate current needs F: --f, or %s in %s",
                          shown(req.number[index_of(input::voltage)]).c_str(), shown(key_of(m, "f")).c_str(),
                          file.c_str());
        return refuse(err, "%s: %s: the plate current needs F too: %s, or --f", file.c_str(),
                      shown(key_of(m, "voltage_v")).c_str(), shown(key_of(m, "f")).c_str());
    }
    if (r.f > 0 && r.voltage_v == 0 && o.f_given)
        return refuse(err, "--f %s: the plate current needs a plate voltage: --voltage, or %s in %s",
                      shown(req.number[index_of(input::f)]).c_str(), shown(key_of(m, "voltage_v")).c_str(),
                      file.c_str());
    return 0;
}

// ==== the card ===========================================================================================
// A figure outside what can be entered is marked by a star in its column's last place.
void print_line(std::FILE* out, const char* label, const card_line& line, const char* after) {
    // Both number formats are eleven characters wide, like " %10s" in the heading. A starred
    // figure therefore moves one place to the left and the columns after it stay in line.
    std::fprintf(out, "%-20s", label);
    for (int c = 0; c < card_columns; ++c)
        std::fprintf(out, line.outside[c] ? "%10.*f*" : " %10.*f", line.decimals, line.value[c]);
    std::fprintf(out, "%s\n", after);
}

// Under a card with a marked figure: what a reading of that quantity can be entered as.
void print_outside_note(std::FILE* out, const char* what, const card_line& line, rule::input entered_as) {
    // Nothing is printed unless at least one of the three figures carries a star.
    if (std::none_of(std::begin(line.outside), std::end(line.outside), [](bool b) { return b; })) return;
    const rule::input_info& info = rule::info_of(entered_as);
    std::fprintf(out, "* outside what a reading of the %s can be entered as (%s)\n", what,
                 range_text(info.range, info.unit).c_str());
}

// Writes the heading, then the lines the card has, then the notes for starred figures. The request
// has to be the one the card was made from, since the resistance, voltage and F shown beside the
// lines are read from it.
void print_card(std::FILE* out, const card_request& r, const current_card& card) {
    char nominal[figure_chars];
    int n = format_limit(r.nominal_kw, nominal);
    std::fprintf(out, "authorized power %.3f kW: nominal %.*s kW, %s antenna", card.authorized_kw, n, nominal,
                 r.directional ? "directional" : "non-directional");
    // The factor is shown only when it differs from the non-directional one; a directional 10 kW
    // station shows "x 1.053" after an authorized power of 10.530 kW.
    if (card.da != rule::nda_factor) std::fprintf(out, " x %.3f", card.da);
    std::fprintf(out, "\n%-20s %10s %10s %10s\n", "", "90 %", "100 %", "105 %");
    print_line(out, "power, kW", card.power, "");
    if (card.has_antenna) {
        char ohms[figure_chars];
        int k = format_limit(r.resistance_ohm, ohms);
        std::string after = "   at " + std::string(ohms, static_cast<std::size_t>(k)) + " ohms";
        print_line(out, "antenna current, A", card.antenna, after.c_str());
    }
    if (card.has_plate) {
        char volts[figure_chars], f[figure_chars];
        int kv = format_limit(r.voltage_v, volts), kf = format_limit(r.f, f);
        std::string after = "   at Ep " + std::string(volts, static_cast<std::size_t>(kv)) + " V, F " +
                            std::string(f, static_cast<std::size_t>(kf));
        print_line(out, "plate current, A", card.plate, after.c_str());
    }
    // The notes come after all the lines. Each names the same input that make_card passed to
    // line_of; with another one the range printed would not be the one that set the star.
    print_outside_note(out, "power", card.power, input::power);
    if (card.has_antenna) print_outside_note(out, "antenna current", card.antenna, input::rf_current);
    if (card.has_plate) print_outside_note(out, "plate current", card.plate, input::current);
}

// Printed once under the last card, not under each mode's.
constexpr const char* card_note =
    "A reading from the 90 % to the 105 % figure is within 90 to 105 % of the authorized power\n"
    "(47 CFR 73.1560): the 90 % figures are rounded up, the 105 % figures down.\n";

}  // namespace

// The factor comes first, because the authorized power depends on it and each line is a percentage
// of that power: 10 kW directional gives 10 x 1.053 = 10.53 kW. The request is taken as already
// checked; no ranges are tested here.
current_card make_card(const card_request& r) {
    current_card card{};
    card.da = rule::da_factor(r.directional, r.nominal_kw);
    card.authorized_kw = rule::authorized_power(r.nominal_kw, card.da);
    card.power = line_of(power_figure, r, card.authorized_kw, power_decimals, input::power);
    // Leaving the line out for a resistance of 0 also keeps antenna_current from dividing by zero;
    // the plate line below is guarded in the same way.
    card.has_antenna = r.resistance_ohm > 0;
    if (card.has_antenna)
        card.antenna = line_of(antenna_current, r, card.authorized_kw, current_decimals, input::rf_current);
    card.has_plate = r.voltage_v > 0 && r.f > 0;
    if (card.has_plate)
        card.plate = line_of(plate_current, r, card.authorized_kw, current_decimals, input::current);
    return card;
}

}  // namespace cli

// Settles the options, prints one card or one for each mode, and returns the exit status. The
// input stream has no name because this command reads nothing from it.
int limits_command(int argc, char* const* argv, std::FILE*, std::FILE* out, std::FILE* err) {
    using namespace cli;
    size_limit_as_error size_limit;
    request req;
    switch (parse(argc, argv, req, err, "limits", limits_usage_line)) {
    case parsed::help:
        std::fputs(limits_usage, out);
        std::fputs(help_text, out);
        return finish_output(out, err);
    case parsed::refused: return exit_status::refused;
    case parsed::ok: break;
    }
    card_options o;
    if (int status = settle_card(req, o, err)) return status;
    if (!o.station_file) {
        print_card(out, o.given, make_card(o.given));
    } else {
        logs::station_profile profile;
        std::string why;
        if (!logs::read_profile(o.station_file, profile, why)) {
            std::string line;
            // The reason may quote text from the profile, so it is escaped before it is printed,
            // as are the station's and the modes' names below.
            texts::append_escaped(line, why);
            return refuse(err, "%s", line.c_str());
        }
        // All modes are laid out and checked before the first card is printed, so a refusal for
        // the second mode does not leave the first one's card on out.
        std::vector<card_request> cards;
        for (const logs::mode_profile& m : profile.modes) {
            cards.push_back(request_for(m, o));
            if (int status = check_plate(m, cards.back(), o, req, o.station_file, err)) return status;
        }
        if (!profile.station.empty()) {
            std::string station;
            texts::append_escaped(station, profile.station);
            std::fprintf(out, "station %s\n\n", station.c_str());
        }
        // The cards were added in the order of the modes, so index k means the same mode in both
        // lists. A mode without a name gets no heading, and a blank line separates the named ones.
        for (std::size_t k = 0; k < cards.size(); ++k) {
            const logs::mode_profile& m = profile.modes[k];
            if (!m.name.empty()) {
                std::string name;
                texts::append_escaped(name, m.name);
                std::fprintf(out, "%smode %s\n", k == 0 ? "" : "\n", name.c_str());
            }
            print_card(out, cards[k], make_card(cards[k]));
        }
    }
    std::fputs(card_note, out);
    // The last step, since output that could not be written must turn a printed card into a
    // failure status.
    return finish_output(out, err);
}
