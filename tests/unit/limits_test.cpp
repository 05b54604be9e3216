// `telvanix limits`: cards worked out by hand, every printed 90 and 105 % figure within by the rule's
// own verdict and one step further out not, the card of each mode of a profile, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/limits.h"
#include "command_run.h"
#include "rule/rule.h"
#include "temp_dir.h"

namespace {

command_outcome run(std::vector<std::string> args) { return run_command(limits_command, std::move(args)); }

// I = sqrt(P x 1000 / R) and Ip = P x 1000 / (F x Ep), at 90, 100 and 105 % of the authorized power.
struct hand_card {
    const char* name;
    cli::card_request request;
    double authorized_kw;
    double power[3];
    double antenna[3];  // at 2 decimals
    double plate[3];
    int plate_decimals;
};
const hand_card hand_cards[] = {
    // 10 kW DA: 10.53 kW. 9.477 kW at 50 ohms: sqrt(189.54) = 13.767 up to 13.77; sqrt(210.6) = 14.512;
    // sqrt(221.13) = 14.870 down to 14.87. Ep 5000 V, F 0.72: P / 3.6 = 2.6325 up to 2.64, 2.925, 3.07125
    // down to 3.07.
    {"10 kW DA",
     {10, true, 50, 5000, 0.72},
     10.53,
     {9.477, 10.53, 11.056},
     {13.77, 14.51, 14.87},
     {2.64, 2.93, 3.07},
     2},
    // 1 kW ND: 0.9 kW at 36 ohms is exactly 5 A, which stays 5.00; sqrt(1050 / 36) = 5.4006 down to 5.40.
    // Ep 1500 V, F 0.7: 0.8571 up to 0.86, 0.9524, and 1.05 kW exactly 1 A.
    {"1 kW ND", {1, false, 36, 1500, 0.7}, 1, {0.9, 1, 1.05}, {5.00, 5.27, 5.40}, {0.86, 0.95, 1.00}, 2},
    // 0.01 kW: 0.009 kW / 0.7 kW per A = 0.012857 A: 0.02 would be 155 %, so three decimals, 0.013 up and
    // 0.015 exactly at 105 %.
    {"10 W", {0.01, false, 0, 1000, 0.7}, 0.01, {0.009, 0.01, 0.010}, {}, {0.013, 0.014, 0.015}, 3},
    // 5 kW DA: 1.08 x 5 = 5.4 kW.
    {"5 kW DA", {5, true, 0, 0, 0}, 5.4, {4.86, 5.4, 5.67}, {}, {}, 0},
};

TEST(limits_card, WorkedOutByHand) {
    for (const hand_card& h : hand_cards) {
        SCOPED_TRACE(h.name);
        cli::current_card card = cli::make_card(h.request);
        EXPECT_NEAR(card.authorized_kw, h.authorized_kw, 1e-12);
        EXPECT_EQ(card.power.decimals, 3);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(card.power.value[c], h.power[c], 1e-9) << c;
        EXPECT_EQ(card.has_antenna, h.request.resistance_ohm > 0);
        if (card.has_antenna) {
            EXPECT_EQ(card.antenna.decimals, 2);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(card.antenna.value[c], h.antenna[c], 1e-9) << c;
        }
        EXPECT_EQ(card.has_plate, h.request.voltage_v > 0);
        if (card.has_plate) {
            EXPECT_EQ(card.plate.decimals, h.plate_decimals);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(card.plate.value[c], h.plate[c], 1e-9) << c;
        }
    }
}

// What the rule says of a meter read at a figure of the card.
double percent_at_antenna(double amperes, const cli::card_request& r, double authorized_kw) {
    return rule::percent_of(rule::rf_power(amperes, r.resistance_ohm), authorized_kw);
}
double percent_at_plate(double amperes, const cli::card_request& r, double authorized_kw) {
    return rule::percent_of(rule::indirect_power(r.f, rule::dc_input_power(r.voltage_v, amperes)),
                            authorized_kw);
}

// The figure as printed, read back.
double printed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return std::strtod(text, nullptr);
}

TEST(limits_card, EveryPrintedBoundIsWithinAndOneStepOutIsNot) {
    int cards = 0;
    for (double nominal : {0.01, 0.25, 1.0, 2.5, 5.0, 5.01, 10.0, 25.0, 50.0})
        for (bool directional : {false, true})
            for (double ohms : {0.5, 12.5, 36.0, 50.0, 72.3, 230.0, 1000.0})
                for (double volts : {250.0, 1500.0, 4800.0, 12000.0})
                    for (double f : {0.35, 0.65, 0.72, 0.8}) {
                        cli::card_request r{nominal, directional, ohms, volts, f};
                        cli::current_card card = cli::make_card(r);
                        double kw = card.authorized_kw;
                        struct {
                            const cli::card_line& line;
                            double (*percent)(double, const cli::card_request&, double);
                        } const lines[] = {{card.antenna, percent_at_antenna},
                                           {card.plate, percent_at_plate}};
                        for (const auto& l : lines) {
                            SCOPED_TRACE(testing::Message() << nominal << " kW " << directional << " " << ohms
                                                            << " ohms " << volts << " V F " << f);
                            double step = std::pow(10.0, -l.line.decimals);
                            double low = printed(l.line.value[0], l.line.decimals);
                            double high = printed(l.line.value[2], l.line.decimals);
                            EXPECT_TRUE(rule::within_tolerance(l.percent(low, r, kw))) << low;
                            EXPECT_TRUE(rule::within_tolerance(l.percent(high, r, kw))) << high;
                            EXPECT_FALSE(rule::within_tolerance(l.percent(low - step, r, kw))) << low - step;
                            EXPECT_FALSE(rule::within_tolerance(l.percent(high + step, r, kw)))
                                << high + step;
                        }
                        ++cards;
                    }
    EXPECT_EQ(cards, 9 * 2 * 7 * 4 * 4);
}

// A figure a millionth of a step or less past a whole step of its last decimal is that step, and the
// rule's verdict on it then decides; one further past goes to the next step. Decimals are added until
// the 90 % figure and the 105 % figure are both within.
TEST(limits_card, TheRoundingSlackAndTheDecimalsBothBoundsNeed) {
    struct {
        const char* name;
        double nominal_kw;
        int decimals;
        double low, high;
    } const cases[] = {
        // 90 % of it is 9.0000005 kW: 9.000 is below 90 %, 9.0001 is not.
        {"90 % a hair past 9.000", (9000 + 5e-7) / 900, 4, 9.0001, 10.5},
        {"90 % past 9.000", (9000 + 5e-6) / 900, 3, 9.001, 10.5},
        // 105 % of it is 10.4999995 kW: 10.500 is above 105 %.
        {"105 % a hair short of 10.500", (10500 - 5e-7) / 1050, 4, 9.0, 10.4999},
        {"105 % short of 10.500", (10500 - 5e-6) / 1050, 3, 9.0, 10.499},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cli::current_card card = cli::make_card({c.nominal_kw, false, 0, 0, 0});
        EXPECT_EQ(card.power.decimals, c.decimals);
        EXPECT_NEAR(card.power.value[0], c.low, 1e-12);
        EXPECT_NEAR(card.power.value[2], c.high, 1e-12);
    }
}

TEST(limits_command, TheCardAsPrinted) {
    command_outcome o =
        run({"--nominal", "10", "--antenna", "da", "--resistance", "50", "--voltage", "5000", "--f", "0.72"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out,
              "authorized power 10.530 kW: nominal 10 kW, directional antenna x 1.053\n"
              "                           90 %      100 %      105 %\n"
              "power, kW                 9.477     10.530     11.056\n"
              "antenna current, A        13.77      14.51      14.87   at 50 ohms\n"
              "plate current, A           2.64       2.93       3.07   at Ep 5000 V, F 0.72\n"
              "A reading from the 90 % to the 105 % figure is within 90 to 105 % of the authorized power\n"
              "(47 CFR 73.1560): the 90 % figures are rounded up, the 105 % figures down.\n");
}

TEST(limits_command, TheAntennaInAnyCase) {
    const std::vector<std::string> rest = {"--nominal", "10", "--resistance", "50"};
    command_outcome lower = run({"--antenna", "da", rest[0], rest[1], rest[2], rest[3]});
    ASSERT_EQ(lower.status, 0) << lower.err;
    command_outcome upper = run({"--antenna", "DA", rest[0], rest[1], rest[2], rest[3]});
    EXPECT_EQ(upper.err, "");
    EXPECT_EQ(upper.out, lower.out);
}

TEST(limits_command, ACardForEachModeOfAProfileAndTheOptionsOverIt) {
    temp_dir dir;
    std::string profile = dir.path + "/wxyz.toml";
    std::ofstream(profile)
        << "station = \"WXYZ\"\nmethod = \"meter\"\n"
           "[mode.day]\nnominal_kw = 50\nantenna = \"nda\"\nresistance_ohm = 50\n"
           "[mode.night]\nnominal_kw = 10\nantenna = \"da\"\nresistance_ohm = 45.5\n"
           "[log]\ntime = \"time\"\nmode = \"Pattern\"\n"
           "[log.columns]\nvoltage = { name = \"PA Volts\" }\ncurrent = { name = \"PA Current\" }\n"
           "power = { name = \"Fwd Pwr\" }\n";
    command_outcome o = run({"--station-file", profile});
    EXPECT_EQ(o.status, 0) << o.err;
    // 45 kW at 50 ohms: sqrt(900) = 30 A; 52.5 kW: sqrt(1050) = 32.40 A. 9.477 kW at 45.5 ohms:
    // sqrt(208.286) = 14.432 up to 14.44; 11.0565 kW: sqrt(243.0) = 15.589 down to 15.58.
    EXPECT_NE(o.out.find("station WXYZ\n\nmode day\nauthorized power 50.000 kW"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("antenna current, A        30.00      31.62      32.40   at 50 ohms\n"),
              std::string::npos);
    EXPECT_NE(o.out.find("\nmode night\nauthorized power 10.530 kW"), std::string::npos);
    EXPECT_NE(o.out.find("antenna current, A        14.44      15.21      15.58   at 45.5 ohms\n"),
              std::string::npos);

    o = run({"--station-file", profile, "--resistance", "50"});
    EXPECT_NE(o.out.find("antenna current, A        13.77      14.51      14.87   at 50 ohms\n"),
              std::string::npos)
        << o.out;
}

// Each mode's plate voltage and F give its plate current: Ip = P x 1000 / (F x Ep).
TEST(limits_command, AModesPlateVoltageAndFGiveItsPlateCurrent) {
    temp_dir dir;
    std::string profile = dir.path + "/ktst.toml";
    std::ofstream(profile) << "[mode.day]\nnominal_kw = 5\nantenna = \"nda\"\nvoltage_v = 5000\nf = 0.8\n"
                              "[mode.night]\nnominal_kw = 1\nantenna = \"da\"\nvoltage_v = 2000\nf = 0.6\n";
    command_outcome o = run({"--station-file", profile});
    EXPECT_EQ(o.status, 0) << o.err;
    // Day: 4500 / 4000 = 1.125 up to 1.13; 5000 / 4000 = 1.25; 5250 / 4000 = 1.3125 down to 1.31.
    // Night: 1.08 kW authorized; 972 / 1200 = 0.81; 1080 / 1200 = 0.9; 1134 / 1200 = 0.945 down to 0.94.
    EXPECT_NE(o.out.find("mode day\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("plate current, A           1.13       1.25       1.31   at Ep 5000 V, F 0.8\n"
                         "\nmode night\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("plate current, A           0.81       0.90       0.94   at Ep 2000 V, F 0.6\n"),
              std::string::npos)
        << o.out;

    // --voltage over every mode, each with its own F.
    o = run({"--station-file", profile, "--voltage", "4kV"});
    EXPECT_NE(o.out.find("at Ep 4000 V, F 0.8\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("at Ep 4000 V, F 0.6\n"), std::string::npos) << o.out;
}

// With a profile, as without one: a plate voltage that has no F to go with it, or an F given for the
// card without a plate voltage, is refused and no card is printed.
TEST(limits_command, APlateVoltageWithoutFIsRefusedWithAProfileToo) {
    temp_dir dir;
    auto write = [&](const char* name, const char* text) {
        std::string path = dir.path + "/" + name;
        std::ofstream(path) << text;
        return path;
    };
    std::string no_f = write("no_f.toml",
                             "[mode.day]\nnominal_kw = 5\nantenna = \"nda\"\nf = 0.8\n"
                             "[mode.night]\nnominal_kw = 1\nantenna = \"da\"\n");
    std::string voltage_alone = write("v.toml", "nominal_kw = 1\nantenna = \"nda\"\nvoltage_v = 2000\n");
    struct {
        std::vector<std::string> args;
        std::string line;
    } const cases[] = {
        {{"--station-file", no_f, "--voltage", "230"},
         "telvanix: --voltage 230: the plate current needs F: --f, or mode.night.f in " + no_f + "\n"},
        {{"--station-file", no_f, "--f", "0.7"},
         "telvanix: --f 0.7: the plate current needs a plate voltage: --voltage, or mode.day.voltage_v in " +
             no_f + "\n"},
        {{"--station-file", voltage_alone},
         "telvanix: " + voltage_alone + ": voltage_v: the plate current needs F too: f, or --f\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        command_outcome o = run(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, c.line);
    }
    // The F of the indirect method alone asks for no plate current: the card has none, and no word.
    command_outcome o = run({"--station-file", no_f});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.find("plate current"), std::string::npos) << o.out;
}

TEST(limits_command, RefusalsAreOneLineAndStatusTwo) {
    struct {
        std::vector<std::string> args;
        const char* line;
    } const cases[] = {
        {{"--antenna", "da"}, "telvanix: limits needs --nominal (0.01 to 50 kW) or --station-file\n"},
        {{"--nominal", "10"}, "telvanix: limits needs --antenna (da or nda) or --station-file\n"},
        {{"--nominal", "10", "--antenna", "dir"}, "telvanix: --antenna dir: one of da, nda\n"},
        {{"--nominal", "60", "--antenna", "da"}, "telvanix: --nominal 60: outside 0.01 to 50 kW\n"},
        {{"--nominal", "10", "--antenna", "da", "--resistance", "0"},
         "telvanix: --resistance 0: outside 0.01 to 1000 ohms\n"},
        {{"--nominal", "10", "--antenna", "da", "--f", "0.7"},
         "telvanix: --f: the plate current needs both --voltage and --f\n"},
        {{"--nominal", "10", "--antenna", "da", "--power", "9"},
         "telvanix: --power: not an option of limits (telvanix limits --help)\n"},
        {{"--nominal", "10", "--antenna", "da", "--colour"},
         "telvanix: limits: unknown option --colour\n"
         "usage: telvanix limits --nominal KW --antenna da|nda [OPTIONS] (telvanix limits --help)\n"},
        {{"--station-file", "/nonexistent/wxyz.toml"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        command_outcome o = run(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        if (c.line)
            EXPECT_EQ(o.err, c.line);
        else
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

}  // namespace

// A card whose 90 % and 105 % figures print alike is no use: a decimal more until they differ.
TEST(limits_card, TheTwoBoundsNeverPrintAlike) {
    struct case_ {
        cli::card_request r;
        const cli::card_line cli::current_card::*line;
        int decimals;
    };
    const case_ cases[] = {
        {{0.01, false, 1000, 0, 0}, &cli::current_card::antenna, 3},  // 0.095 to 0.102 A: 0.10 both at two
        {{0.01, false, 0, 25000, 0.99}, &cli::current_card::plate, 5},
    };
    for (const case_& c : cases) {
        const cli::current_card card = cli::make_card(c.r);
        const cli::card_line& line = card.*c.line;
        EXPECT_EQ(line.decimals, c.decimals);
        EXPECT_LT(printed(line.value[0], line.decimals), printed(line.value[2], line.decimals));
    }
}

TEST(limits_command, FiguresNoReadingCanBeEnteredAsAreMarked) {
    command_outcome o = run({"--nominal", "50", "--antenna", "da", "--resistance", "0.01"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out,
              "authorized power 52.650 kW: nominal 50 kW, directional antenna x 1.053\n"
              "                           90 %      100 %      105 %\n"
              "power, kW                47.385     52.650     55.282\n"
              "antenna current, A     2176.81*   2294.56*   2351.22*   at 0.01 ohms\n"
              "* outside what a reading of the antenna current can be entered as (0.01 to 100 A)\n"
              "A reading from the 90 % to the 105 % figure is within 90 to 105 % of the authorized power\n"
              "(47 CFR 73.1560): the 90 % figures are rounded up, the 105 % figures down.\n");
}
