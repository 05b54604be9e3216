// `telvanix limits`: the current card an engineer posts at the transmitter. From the nominal power and
// the antenna it gives the power, the antenna current (at the antenna resistance) and the plate current
// (at the plate voltage and F) that make 90, 100 and 105 % of the authorized power. The 90 % figures
// are rounded up and the 105 % figures down at the decimals printed, so that a meter read at a
// printed figure is within 90 to 105 % by the rule's own verdict.
#pragma once

#include <cstdio>

namespace cli {

constexpr double card_percents[] = {90, 100, 105};
constexpr int card_columns = 3;

struct card_request {
    double nominal_kw;
    bool directional;
    double resistance_ohm;  // 0: no antenna current
    double voltage_v, f;    // 0: no plate current
};

// One line of the card: the figure at each percent, as printed, and whether it lies outside what a
// reading of its quantity can be entered as (such a figure can never be typed at the worksheet).
struct card_line {
    double value[card_columns];
    int decimals;
    bool outside[card_columns];
};

struct current_card {
    double da, authorized_kw;
    card_line power;  // kW
    bool has_antenna = false, has_plate = false;
    card_line antenna, plate;  // A
};

current_card make_card(const card_request& r);

}  // namespace cli

// The subcommand with its arguments (those after the word "limits"). Prints the card to out and a
// refusal, one line, to err. Returns 0, 2 for usage, a refused value or a profile that cannot be read
// or used (as determine), 1 for a failure to write. It reads nothing from in, which is there so that
// every subcommand is called alike.
int limits_command(int argc, char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);
extern const char* const limits_usage;
