// The review's checks beside the power: the antenna monitor's bounds and its phases compared modulo 360,
// the shown deviations that never read as within, the schedule's clock across the change to daylight time,
// reduced power's runs of days, the profile keys they rest on, and the towers read from a long log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "logs/log_reader.h"
#include "logs/schedule.h"
#include "review/antenna_monitor.h"
#include "review/checks_output.h"
#include "review/f_drift.h"
#include "review/reduced_power.h"
#include "temp_dir.h"

namespace {

// The meter method with Ep and Ip from the command line, as for a station that logs only its power.
logs::run_inputs ep_and_ip_given() {
    logs::run_inputs in;
    in.how = rule::method::meter;
    in.given[rule::index_of(rule::input::voltage)] = in.given[rule::index_of(rule::input::current)] = true;
    in.value[rule::index_of(rule::input::voltage)] = 15000;
    in.value[rule::index_of(rule::input::current)] = 1;
    return in;
}

using review::severity;
using review::tower_parameter;

TEST(antenna_monitor, PhasesAreComparedModulo360) {
    struct case_ {
        double phase, licensed, deviation;
    };
    const case_ cases[] = {
        {-179.5, 178.0, 2.5},  // across 180 from the other side
        {179.5, 178.0, 1.5},   {-108.0, -112.0, 4.0},
        {248.0, -112.0, 0.0},  // the same phase written from 0 to 360
        {-175.0, 175.0, 10.0}, {1.0, 359.0, 2.0},
        {0.0, 180.0, -180.0},  // half a turn off is as far as a phase can be
    };
    for (const case_& c : cases)
        EXPECT_NEAR(review::phase_deviation(c.phase, c.licensed), c.deviation, 1e-9)
            << c.phase << " vs " << c.licensed;
    // Within a turn the difference is taken as it is: the same bits as its remainder by 360, at a turn
    // exactly, past one and well past one too.
    const auto by_remainder = [](double phase, double licensed) {
        double d = std::fmod(phase - licensed, 360.0);
        return d > 180 ? d - 360 : d < -180 ? d + 360 : d;
    };
    std::uint64_t seed = 1;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const double span = i % 3 == 0 ? 2000 : 720;
        double phase = static_cast<double>(seed >> 11) / 9007199254740992.0 * span - span / 2;
        double licensed = static_cast<double>((seed >> 20) % 3600) / 10 - 180;
        if (i % 7 == 0) phase = licensed + 360 * static_cast<double>(i % 5) - 720;
        EXPECT_EQ(review::phase_deviation(phase, licensed), by_remainder(phase, licensed))
            << phase << " " << licensed;
    }
}

TEST(antenna_monitor, BoundsAreTheRulesOneComparison) {
    struct case_ {
        tower_parameter p;
        double deviation;
        bool outside;
        severity how;
    };
    const case_ cases[] = {
        {tower_parameter::ratio, 5.0, false, severity::tolerance},
        {tower_parameter::ratio, -5.0, false, severity::tolerance},
        {tower_parameter::ratio, 5.001, true, severity::tolerance},
        {tower_parameter::ratio, 15.0, true, severity::tolerance},
        {tower_parameter::ratio, -15.01, true, severity::variance},
        {tower_parameter::phase, 3.0, false, severity::tolerance},
        {tower_parameter::phase, -3.01, true, severity::tolerance},
        {tower_parameter::phase, 10.0, true, severity::tolerance},
        {tower_parameter::phase, 10.5, true, severity::variance},
    };
    for (const case_& c : cases) {
        bool outside = false;
        EXPECT_EQ(review::severity_of(c.p, c.deviation, outside), c.how) << c.deviation;
        EXPECT_EQ(outside, c.outside) << c.deviation;
    }
    // 0.85 x 1.05 lands a bit off 0.8925 in doubles; the bound is decided on the value as written.
    bool outside = true;
    review::severity_of(tower_parameter::ratio, review::ratio_deviation(0.8925, 0.85), outside);
    EXPECT_FALSE(outside);
}

TEST(antenna_monitor, ADeviationOutsideIsNeverShownAtItsBound) {
    EXPECT_EQ(review::deviation_text(tower_parameter::ratio, 5.001), "+5.01");
    EXPECT_EQ(review::deviation_text(tower_parameter::ratio, -5.004), "-5.01");
    EXPECT_EQ(review::deviation_text(tower_parameter::ratio, 5.0), "+5.00");
    EXPECT_EQ(review::deviation_text(tower_parameter::phase, 3.002), "+3.01");
    EXPECT_EQ(review::deviation_text(tower_parameter::phase, -0.001), "+0.00");
    EXPECT_EQ(review::f_text(0.9900001), "0.991");
    EXPECT_EQ(review::f_text(0.714285), "0.714");
    EXPECT_EQ(review::kw_text(10.53 * 1.05), "11.0565");
}

// 2025-03-09 02:00 CST is 03:00 CDT in Chicago. With March's sunrise 06:15 and sunset 18:00 in standard
// time, the clock's switches are 06:15 and 18:00 before it and 07:15 and 19:00 after it.
// Each tower channel's day figures against a plain tally of the same readings by date, tower and
// parameter in the order first seen: two towers, readings that drop out, rows off the air and rows of a
// mode without towers, over days whose midnights fall between and inside runs of rows.
TEST(antenna_monitor, EachChannelsDaysAsAPlainTallyGivesThem) {
    logs::station_profile p;
    std::string error;
    ASSERT_TRUE(logs::parse_profile(
        "method = \"meter\"\n[mode.day]\nnominal_kw = 5\nantenna = \"nda\"\n"
        "[mode.night]\nnominal_kw = 1\nantenna = \"da\"\n"
        "towers = [ { name = \"2\", ratio = 0.85, phase = -112 }, { name = \"3\", ratio = 0.42, phase = 178 "
        "} ]\n"
        "[log]\ntime = \"Time\"\nmode = \"Pattern\"\n[log.columns]\npower = { name = \"P\" }\n"
        "[log.towers]\n\"2\" = { ratio = \"R2\", phase = \"P2\" }\n\"3\" = { ratio = \"R3\", phase = \"P3\" "
        "}\n",
        "p.toml", p, error))
        << error;
    const double licensed[2][2] = {{0.85, -112}, {0.42, 178}};
    review::antenna_monitor monitor(p);
    struct tally {
        std::int64_t date;
        std::size_t tower, which;
        double lowest, highest;
        std::int64_t readings;
    };
    std::vector<tally> want;
    std::uint64_t seed = 3;
    auto next = [&](std::uint64_t n) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return (seed >> 33) % n;
    };
    int mode = 1;
    for (int i = 0; i < 3000; ++i) {
        logs::log_row row;
        row.has_time = true;
        row.utc = 1'736'748'000 + i * 600;
        row.offset = -6 * 3600;
        if (next(40) == 0) mode = 1 - mode;
        row.mode = mode;
        row.what = next(30) == 0 ? logs::log_row::kind::off : logs::log_row::kind::reading;
        row.towers.resize(2);
        for (std::size_t t = 0; t < 2; ++t) {
            logs::tower_reading& got = row.towers[t];
            got.has_ratio = next(10) != 0;
            got.has_phase = next(10) != 0;
            got.ratio = licensed[t][0] * (0.9 + static_cast<double>(next(200)) / 1000);
            got.phase = licensed[t][1] + static_cast<double>(next(200)) / 10 - 10;
        }
        monitor.add(row);
        if (mode != 1 || row.what != logs::log_row::kind::reading) continue;
        const std::int64_t date = review::local_date({row.utc, row.offset});
        for (std::size_t t = 0; t < 2; ++t)
            for (std::size_t which = 0; which < 2; ++which) {
                const logs::tower_reading& got = row.towers[t];
                if (!(which == 0 ? got.has_ratio : got.has_phase)) continue;
                double d = which == 0 ? review::ratio_deviation(got.ratio, licensed[t][0])
                                      : review::phase_deviation(got.phase, licensed[t][1]);
                auto found = std::find_if(want.begin(), want.end(), [&](const tally& k) {
                    return k.date == date && k.tower == t && k.which == which;
                });
                if (found == want.end()) {
                    want.push_back({date, t, which, d, d, 1});
                } else {
                    found->lowest = std::min(found->lowest, d);
                    found->highest = std::max(found->highest, d);
                    ++found->readings;
                }
            }
    }
    review::antenna_report got = monitor.finish();
    ASSERT_EQ(got.days.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const review::tower_day& d = got.days[i];
        EXPECT_EQ(d.date, want[i].date) << i;
        EXPECT_EQ(d.tower, want[i].tower == 0 ? "2" : "3") << i;
        EXPECT_EQ(d.which, want[i].which == 0 ? tower_parameter::ratio : tower_parameter::phase) << i;
        EXPECT_EQ(d.lowest, want[i].lowest) << i;
        EXPECT_EQ(d.highest, want[i].highest) << i;
        EXPECT_EQ(d.readings, want[i].readings) << i;
    }
}

TEST(schedule_clock, TheDaylightHourIsAdded) {
    logs::station_profile p;
    std::string error;
    ASSERT_TRUE(
        logs::parse_profile("time_zone = \"America/Chicago\"\n"
                            "[mode.day]\nnominal_kw = 5\nantenna = \"nda\"\n"
                            "[mode.night]\nnominal_kw = 1\nantenna = \"da\"\n"
                            "[schedule]\nday = \"day\"\nnight = \"night\"\n"
                            "sunrise = "
                            "[\"07:30\",\"07:15\",\"06:15\",\"06:00\",\"05:30\",\"05:15\",\"05:30\",\"05:"
                            "45\",\"06:15\",\"06:30\",\"07:00\",\"07:30\"]\n"
                            "sunset = "
                            "[\"17:00\",\"17:30\",\"18:00\",\"18:30\",\"19:00\",\"19:15\",\"19:15\",\"18:"
                            "45\",\"18:00\",\"17:30\",\"16:45\",\"16:45\"]\n",
                            "s.toml", p, error))
        << error;
    logs::schedule_clock clock(p);
    constexpr int day = 0, night = 1;
    struct case_ {
        const char* when;  // UTC
        std::int64_t utc;
        int mode;
    };
    const case_ cases[] = {
        {"2025-03-08 06:14 CST", 1741436040, night},
        {"2025-03-08 06:15 CST", 1741436100, day},
        {"2025-03-08 17:59 CST", 1741478340, day},
        {"2025-03-08 18:00 CST", 1741478400, night},
        {"2025-03-10 07:14 CDT", 1741608840, night},
        {"2025-03-10 07:15 CDT", 1741608900, day},
        {"2025-03-10 18:59 CDT", 1741651140, day},
        {"2025-03-10 19:00 CDT", 1741651200, night},
        // July: sunrise 05:30 standard time is 06:30 on the clock.
        {"2025-07-01 06:29 CDT", 1751369340, night},
        {"2025-07-01 06:30 CDT", 1751369400, day},
    };
    for (const case_& c : cases) EXPECT_EQ(clock.required_mode(c.utc), c.mode) << c.when;
}

// A clock asked row after row keeps its last answer for as long as it holds: it answers as a clock asked
// once, minute by few minutes over a year and its new years, in zones with daylight time north and south
// and none, and asked at random instants.
TEST(schedule_clock, AClockKeptFromRowToRowAnswersAsAFreshOne) {
    for (const char* zone : {"America/Chicago", "Australia/Sydney", "UTC"}) {
        logs::station_profile p;
        std::string error;
        ASSERT_TRUE(
            logs::parse_profile(std::string("time_zone = \"") + zone +
                                    "\"\n[mode.day]\nnominal_kw = 5\nantenna = \"nda\"\n"
                                    "[mode.night]\nnominal_kw = 1\nantenna = \"da\"\n"
                                    "[schedule]\nday = \"day\"\nnight = \"night\"\n"
                                    "sunrise = [\"07:30\",\"07:15\",\"06:15\",\"06:00\",\"05:30\",\"05:15\","
                                    "\"05:30\",\"05:45\",\"06:15\",\"06:30\",\"07:00\",\"00:00\"]\n"
                                    "sunset = [\"17:00\",\"17:30\",\"18:00\",\"18:30\",\"19:00\",\"19:15\","
                                    "\"19:15\",\"18:45\",\"18:00\",\"17:30\",\"16:45\",\"23:59\"]\n",
                                "s.toml", p, error))
            << error;
        logs::schedule_clock kept(p);
        std::uint64_t seed = 9;
        const std::int64_t from = 1734652800;  // 2024-12-20
        for (std::int64_t utc = from; utc < from + 390 * 86400; utc += 7 * 60 + 13) {
            logs::schedule_clock fresh(p);
            ASSERT_EQ(kept.required_mode(utc), fresh.required_mode(utc)) << zone << " " << utc;
        }
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            const std::int64_t utc = from + static_cast<std::int64_t>((seed >> 20) % (390 * 86400));
            logs::schedule_clock fresh(p);
            ASSERT_EQ(kept.required_mode(utc), fresh.required_mode(utc)) << zone << " " << utc;
        }
    }
}

struct reduced_case {
    const char* name;
    std::vector<std::pair<int, int>> days;  // (day, readings below 90 % of 24; -1: no readings that day)
    std::int64_t to_end, to_end_from, longest, longest_from;
    bool restored;
};

TEST(reduced_power, DaysInARow) {
    const reduced_case cases[] = {
        {"a dip is no day at reduced power", {{0, 1}, {1, 12}, {2, 13}}, 1, 2, 1, 2, false},
        {"a run to the end", {{0, 0}, {1, 20}, {2, 24}, {3, 13}}, 3, 1, 3, 1, false},
        {"a run that ended with normal power", {{0, 20}, {1, 20}, {2, 0}, {3, 20}}, 1, 3, 2, 0, true},
        {"a day without readings breaks a run", {{0, 20}, {1, 20}, {2, -1}, {3, 20}}, 1, 3, 2, 0, false},
    };
    for (const reduced_case& c : cases) {
        review::reduced_power r;
        for (auto [day, below] : c.days)
            for (int k = 0; below >= 0 && k < 24; ++k) r.add(20000 + day, k < below);
        review::reduced_power_report got = r.finish();
        EXPECT_EQ(got.to_end.days, c.to_end) << c.name;
        if (c.to_end) {
            EXPECT_EQ(got.to_end.from, 20000 + c.to_end_from) << c.name;
        }
        EXPECT_EQ(got.longest.days, c.longest) << c.name;
        EXPECT_EQ(got.longest.from, 20000 + c.longest_from) << c.name;
        EXPECT_EQ(got.longest.restored, c.restored) << c.name;
    }
    review::reduced_run run{12, 20122, false};  // 2025-02-03
    EXPECT_EQ(run.tenth_day(), 20131);          // 2025-02-12
    EXPECT_EQ(run.thirtieth_day(), 20151);      // 2025-03-04
}

// A meter reading of a mode whose F is f.
logs::log_row f_reading(int mode, double f) {
    logs::log_row row;
    row.mode = mode;
    row.r.dc_input_kw = 1;
    row.r.f = f;
    return row;
}

// F by mode: the median of an even count is the mean of the two middle ones; a reading above 0.99 is
// counted; the change is against the profile's F of that mode only.
TEST(f_drift, EachModesFigures) {
    logs::station_profile p;
    std::string error;
    ASSERT_TRUE(
        logs::parse_profile("[mode.day]\nnominal_kw = 5\nantenna = \"nda\"\nf = 0.70\n"
                            "[mode.night]\nnominal_kw = 1\nantenna = \"da\"\n",
                            "p.toml", p, error))
        << error;
    review::f_drift drift(p, rule::method::meter);
    auto add = [&](int mode, double f) { drift.add(f_reading(mode, f)); };
    for (double f : {0.70, 0.74, 0.72, 0.995}) add(0, f);
    for (double f : {0.66, 0.68, 0.6801}) add(1, f);
    std::vector<review::f_figures> got = drift.finish();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].mode, "day");
    EXPECT_EQ(got[0].readings, 4);
    EXPECT_DOUBLE_EQ(got[0].lowest, 0.70);
    EXPECT_DOUBLE_EQ(got[0].highest, 0.995);
    EXPECT_NEAR(got[0].median, 0.73, 0.0001);  // (0.72 + 0.74) / 2
    EXPECT_EQ(got[0].above_0_99, 1);
    EXPECT_TRUE(got[0].has_profile_f);
    EXPECT_NEAR(got[0].change, 0.03, 0.0001);
    EXPECT_NEAR(got[1].median, 0.68, 0.0001);
    EXPECT_FALSE(got[1].has_profile_f);
    // The indirect method takes F from the profile: there is no F of a reading to keep.
    review::f_drift indirect(p, rule::method::indirect);
    logs::log_row row;
    row.r.dc_input_kw = 1;
    row.r.f = 0.7;
    indirect.add(row);
    EXPECT_TRUE(indirect.finish().empty());
}

// The median is the same whether a mode's readings fall in a few steps or in thousands of them.
TEST(f_drift, TheMedianOfFewStepsAndOfMany) {
    logs::station_profile p;
    std::string error;
    ASSERT_TRUE(
        logs::parse_profile("[mode.day]\nnominal_kw = 5\nantenna = \"nda\"\n"
                            "[mode.night]\nnominal_kw = 1\nantenna = \"da\"\n",
                            "p.toml", p, error))
        << error;
    review::f_drift drift(p, rule::method::meter);
    auto add = [&](int mode, double f) { drift.add(f_reading(mode, f)); };
    // Day: 5001 readings from 0.5 up in steps of 0.00005, so about 2,500 steps hold a reading; the
    // middle one is 0.5 + 2500 x 0.00005 = 0.625. Night: three readings in two steps.
    for (int i = 0; i <= 5000; ++i) add(0, 0.5 + i * 0.00005);
    for (double f : {0.81, 0.81, 0.93}) add(1, f);
    std::vector<review::f_figures> got = drift.finish();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].median, 0.625, 0.0001);
    EXPECT_NEAR(got[1].median, 0.81, 0.0001);
}

// The median against the readings sorted: F at 0, across the edges where the counts' pages meet, at 2
// and past it (counted at 2), and random sets, odd and even.
TEST(f_drift, TheMedianAsTheSortedReadingsGiveIt) {
    logs::station_profile p;
    std::string error;
    ASSERT_TRUE(logs::parse_profile("[mode.day]\nnominal_kw = 5\nantenna = \"nda\"\n", "p.toml", p, error))
        << error;
    std::vector<std::vector<double>> sets = {{0.0, 0.0, 0.5},
                                             {0.02555, 0.02565},
                                             {0.0255, 0.0256, 0.0257, 1.99995},
                                             {2.0, 2.5, 3.0},
                                             {0.00001, 2.7},
                                             {0.8, 0.8, 0.8, 0.8001},
                                             {1.2}};
    std::uint64_t seed = 7;
    for (int n : {2, 3, 100, 101, 4000}) {
        std::vector<double> set;
        for (int i = 0; i < n; ++i) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            set.push_back(static_cast<double>(seed >> 11) / 9007199254740992.0 * 2.2);
        }
        sets.push_back(set);
    }
    for (const std::vector<double>& set : sets) {
        review::f_drift drift(p, rule::method::meter);
        for (double f : set) drift.add(f_reading(0, f));
        std::vector<review::f_figures> got = drift.finish();
        ASSERT_EQ(got.size(), 1u);
        // Each F as the step of 0.0001 it falls in, held to 0 to 2.
        std::vector<double> steps;
        for (double f : set) steps.push_back(std::clamp(std::floor(f / 0.0001), 0.0, 20000.0));
        std::sort(steps.begin(), steps.end());
        const std::size_t n = steps.size();
        double low = (steps[(n + 1) / 2 - 1] + 0.5) * 0.0001, high = (steps[n / 2] + 0.5) * 0.0001;
        double want = n % 2 ? low : (low + high) / 2;
        want = std::clamp(want, *std::min_element(set.begin(), set.end()),
                          *std::max_element(set.begin(), set.end()));
        EXPECT_DOUBLE_EQ(got[0].median, want) << n << " readings from " << set.front();
        EXPECT_EQ(got[0].readings, static_cast<std::int64_t>(n));
    }
}

TEST(review_profile, TowersAndScheduleRefusedWithTheirKey) {
    const std::string night = "[mode.night]\nnominal_kw = 10\nantenna = \"da\"\n";
    const std::string months =
        "[\"06:00\",\"06:00\",\"06:00\",\"06:00\",\"06:00\",\"06:00\",\"06:00\",\"06:00\",\"06:00\",\"06:"
        "00\",\"06:00\",\"06:00\"]";
    const std::string evenings =
        "[\"18:00\",\"18:00\",\"18:00\",\"18:00\",\"18:00\",\"18:00\",\"18:00\",\"18:00\",\"18:00\",\"18:"
        "00\",\"18:00\",\"18:00\"]";
    struct case_ {
        std::string text;
        const char* error;
    };
    const case_ cases[] = {
        {"[mode.day]\nnominal_kw = 5\nantenna = \"nda\"\ntowers = [ { name = \"2\", ratio = 0.8, phase = 10 "
         "} ]\n",
         "p.toml:1: mode.day.towers: only a directional mode (antenna = \"da\") has towers"},
        {night + "towers = [ { name = \"2\", ratio = 0.8 } ]\n",
         "p.toml:4: mode.night.towers.phase: missing: the licensed phase in degrees"},
        {night + "towers = [ { name = \"2\", ratio = 0, phase = 0 } ]\n",
         "p.toml:4: mode.night.towers.ratio: 0: outside 0.001 to 100"},
        {night +
             "towers = [ { name = \"2\", ratio = 1, phase = 0 }, { name = \"2\", ratio = 1, phase = 0 } ]\n",
         "p.toml:4: mode.night.towers: tower \"2\" twice"},
        {night + "towers = [ { name = \"2\", ratio = 1, phase = 0 } ]\n[log.towers]\n\"3\" = { ratio = "
                 "\"T3\" }\n",
         "p.toml:5: log.towers.3: no mode lists a tower \"3\""},
        {night + "towers = [ { name = \"2\", ratio = 1, phase = 0 } ]\n[log.towers]\n\"2\" = { ratio = "
                 "\"T2\", ratio_unit = \"pct\" }\n",
         "p.toml:6: log.towers.2.ratio_unit: \"%\" or \"fraction\""},
        {night + "[schedule]\nsunrise = " + months + "\nsunset = " + evenings +
             "\nday = \"day\"\nnight = \"night\"\n",
         "p.toml:4: schedule.day: \"day\": none of the modes (night)"},
        {night + "[schedule]\nsunrise = [\"06:00\"]\n",
         "p.toml:5: schedule.sunrise: twelve times \"HH:MM\", January to December"},
        {night + "[schedule]\nsunrise = " + evenings + "\nsunset = " + months +
             "\nday = \"night\"\nnight = \"night\"\n",
         "p.toml:4: schedule: sunrise is not before sunset in month 1"},
        {night + "[schedule]\nsunset = " + evenings +
             "\nsunrise = "
             "[\"06:00\",\"25:00\",\"06:00\",\"06:00\",\"06:00\",\"06:00\",\"06:00\",\"06:00\",\"06:00\","
             "\"06:00\",\"06:00\",\"06:00\"]\n",
         "p.toml:6: schedule.sunrise: \"25:00\": not a time \"HH:MM\" (00:00 to 23:59)"},
    };
    for (const case_& c : cases) {
        logs::station_profile p;
        std::string error;
        EXPECT_FALSE(logs::parse_profile(c.text, "p.toml", p, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A long log names each tower's readings as channels; a ratio in percent, a phase with its degree sign,
// a missing phase, and a reading that is no number refusing its time stamp.
TEST(review_profile, TowersReadFromALongLog) {
    temp_dir dir;
    std::string path = dir.path + "/long.csv";
    std::ofstream(path, std::ios::binary) << "Time,Channel,Value,Units\n"
                                             "2025-01-20T20:00:00,Fwd Pwr,10.53,kW\n"
                                             "2025-01-20T20:00:00,T2 Ratio,90.1,%\n"
                                             "2025-01-20T20:00:00,T2 Phase,-108.0,deg\n"
                                             "2025-01-20T20:10:00,Fwd Pwr,10.53,kW\n"
                                             "2025-01-20T20:10:00,T2 Ratio,0.850,\n"
                                             "2025-01-20T20:20:00,Fwd Pwr,10.53,kW\n"
                                             "2025-01-20T20:20:00,T2 Ratio,high,\n";
    logs::station_profile p;
    std::string error;
    ASSERT_TRUE(
        logs::parse_profile("method = \"meter\"\nnominal_kw = 10\nantenna = \"da\"\n"
                            "towers = [ { name = \"2\", ratio = 0.85, phase = -112 } ]\n"
                            "[log]\ntime = \"Time\"\nlayout = \"long\"\n"
                            "[log.long]\nchannel = \"Channel\"\nvalue = \"Value\"\nunit = \"Units\"\n"
                            "[log.columns]\npower = { name = \"Fwd Pwr\" }\n"
                            "[log.towers]\n\"2\" = { ratio = \"T2 Ratio\", phase = \"T2 Phase\" }\n",
                            "p.toml", p, error))
        << error;
    logs::log_reader reader(p, ep_and_ip_given(), {path});
    logs::log_row row;
    std::vector<logs::log_row> rows;
    while (reader.next(row) == logs::log_reader::got::row) rows.push_back(row);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].what, logs::log_row::kind::reading) << rows[0].message;
    ASSERT_EQ(rows[0].towers.size(), 1u);
    EXPECT_TRUE(rows[0].towers[0].has_ratio && rows[0].towers[0].has_phase);
    EXPECT_DOUBLE_EQ(rows[0].towers[0].ratio, 0.901);
    EXPECT_DOUBLE_EQ(rows[0].towers[0].phase, -108.0);
    ASSERT_EQ(rows[1].towers.size(), 1u);
    EXPECT_TRUE(rows[1].towers[0].has_ratio);
    EXPECT_FALSE(rows[1].towers[0].has_phase);
    EXPECT_EQ(rows[2].what, logs::log_row::kind::refused);
    EXPECT_EQ(rows[2].message, path + ":8: T2 Ratio high: not a number");

    review::antenna_monitor monitor(p);
    for (const logs::log_row& r : rows)
        if (r.what != logs::log_row::kind::refused) monitor.add(r);
    review::antenna_report got = monitor.finish();
    ASSERT_EQ(got.runs.size(), 2u);
    // The ratio comes back at 20:10; the phase is not logged then, so its run ends at its one reading.
    EXPECT_EQ(got.runs[0].which, tower_parameter::ratio);
    EXPECT_EQ(got.runs[0].minutes(), 10);
    EXPECT_EQ(got.runs[1].which, tower_parameter::phase);
    EXPECT_EQ(got.runs[1].minutes(), 0);
}

// A datalogger's units line under the header says a tower's ratio is in percent, as a header's
// brackets would.
TEST(review_checks, a_units_line_gives_a_towers_ratio_in_percent) {
    temp_dir dir;
    std::string path = dir.path + "/units.csv";
    std::ofstream(path, std::ios::binary) << "Time,Fwd Pwr,T2 Ratio,T2 Phase\n"
                                             "s,kW,%,deg\n"
                                             "2025-01-20T20:00:00,10.53,90.1,-108.0\n";
    logs::station_profile p;
    std::string error;
    ASSERT_TRUE(
        logs::parse_profile("method = \"meter\"\nnominal_kw = 10\nantenna = \"da\"\n"
                            "towers = [ { name = \"2\", ratio = 0.85, phase = -112 } ]\n"
                            "[log]\ntime = \"Time\"\nunits_line = 2\n"
                            "[log.columns]\npower = { name = \"Fwd Pwr\" }\n"
                            "[log.towers]\n\"2\" = { ratio = \"T2 Ratio\", phase = \"T2 Phase\" }\n",
                            "p.toml", p, error))
        << error;
    logs::log_reader reader(p, ep_and_ip_given(), {path});
    logs::log_row row;
    ASSERT_EQ(reader.next(row), logs::log_reader::got::row);
    ASSERT_EQ(row.what, logs::log_row::kind::reading) << row.message;
    ASSERT_EQ(row.towers.size(), 1u);
    EXPECT_DOUBLE_EQ(row.towers[0].ratio, 0.901);
    EXPECT_DOUBLE_EQ(row.towers[0].phase, -108.0);
}

}  // namespace
