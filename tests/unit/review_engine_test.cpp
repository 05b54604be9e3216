// The review's engine: the week of fixture readings with every excursion and gap worked out by hand,
// the ends an excursion can come to, gaps at the edges of a log, the usual step, and the chart's
// columns over a year.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "review/review.h"
#include "review_week.h"

namespace {

using review::ending;
using review::side;
using kind = review::sample::kind;
using review_week::at;

struct expected_excursion {
    const char *start, *last, *end;
    side which;
    double worst;
    const char* mode;
    bool crosses_mode;
    const char* before;
    double before_percent;
    double after_percent;
};

TEST(review_week, CountsAndEveryExcursionAsWorkedOutByHand) {
    review::report r = review_week::reviewed();
    EXPECT_EQ(r.readings, 10003);  // 10080 rows, 47 missing, 30 off
    EXPECT_EQ(r.within, 9967);
    EXPECT_EQ(r.outside, 36);  // 1 + 10 + 20 + 5
    EXPECT_EQ(r.missing, 47);
    EXPECT_EQ(r.off, 30);
    EXPECT_EQ(r.first.utc, at("2025-01-13 00:00"));
    EXPECT_EQ(r.last.utc, at("2025-01-19 23:59"));

    // Before and after: the pattern 100 + ((i * 37) % 61 - 30) / 10 at the minute i of the week.
    const expected_excursion expected[] = {
        {"2025-01-14 10:15", "2025-01-14 10:15", "2025-01-14 10:16", side::below, 88.5, "day", false,
         "2025-01-14 10:14", 102.3, 97.5},
        {"2025-01-15 23:55", "2025-01-16 00:04", "2025-01-16 00:05", side::below, 86.0, "night", false,
         "2025-01-15 23:54", 101.2, 99.2},
        {"2025-01-17 17:50", "2025-01-17 18:09", "2025-01-17 18:10", side::below, 89.0, "day", true,
         "2025-01-17 17:49", 98.1, 102.6},
        {"2025-01-18 14:00", "2025-01-18 14:04", "2025-01-18 14:05", side::above, 107.5, "day", false,
         "2025-01-18 13:59", 97.7, 105.0},
    };
    const double minutes[] = {1, 10, 20, 5};
    ASSERT_EQ(r.excursions.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].start);
        const review::excursion& e = r.excursions[i];
        const expected_excursion& x = expected[i];
        EXPECT_EQ(e.start.utc, at(x.start));
        EXPECT_EQ(e.last.utc, at(x.last));
        EXPECT_EQ(e.end.utc, at(x.end));
        EXPECT_EQ(e.start.offset, review_week::offset);
        EXPECT_DOUBLE_EQ(e.minutes(), minutes[i]);
        EXPECT_EQ(e.how, ending::back_within);
        EXPECT_EQ(e.which, x.which);
        EXPECT_DOUBLE_EQ(e.worst_percent, x.worst);
        EXPECT_EQ(r.modes[static_cast<std::size_t>(e.mode)], x.mode);
        EXPECT_EQ(e.crosses_mode, x.crosses_mode);
        EXPECT_EQ(r.modes[static_cast<std::size_t>(e.last_mode)], x.crosses_mode ? "night" : x.mode);
        ASSERT_TRUE(e.before.present);
        EXPECT_EQ(e.before.at.utc, at(x.before));
        EXPECT_NEAR(e.before.percent, x.before_percent, 1e-9);
        ASSERT_TRUE(e.after.present);
        EXPECT_EQ(e.after.at.utc, e.end.utc);
        EXPECT_NEAR(e.after.percent, x.after_percent, 1e-9);
    }
}

TEST(review_week, OneGapNeitherTheShortDropoutNorTheTimeOffAir) {
    review::report r = review_week::reviewed();
    EXPECT_EQ(r.median_step, 60);
    EXPECT_EQ(r.gap_seconds, 180);
    ASSERT_EQ(r.gaps.size(), 1u);
    EXPECT_EQ(r.gaps[0].start.utc, at("2025-01-16 09:00"));
    EXPECT_EQ(r.gaps[0].end.utc, at("2025-01-16 09:46"));
    EXPECT_DOUBLE_EQ(r.gaps[0].minutes(), 46);
}

TEST(review_week, GapLengthGivenInsteadOfTheMedian) {
    struct {
        std::int64_t gap_seconds;
        std::size_t gaps;
    } const cases[] = {{60, 2}, {45 * 60, 1}, {46 * 60, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap_seconds);
        review::report r = review_week::reviewed(c.gap_seconds);
        EXPECT_EQ(r.gap_seconds, c.gap_seconds);
        EXPECT_EQ(r.gaps.size(), c.gaps);  // at 60 s the dropout of two rows (3 minutes) is one too
    }
}

TEST(review_week, DaysAndTheRunOfDaysBelow) {
    review::report r = review_week::reviewed();
    EXPECT_EQ(r.below_days, 4);  // the 14th to the 17th; the 18th went above
    EXPECT_EQ(r.below_first, review::local_date({at("2025-01-14 00:00"), review_week::offset}));
    ASSERT_EQ(r.days.size(), 14u);  // each date: night (before 06:00 and after 18:00), then day
    struct {
        int index;
        const char* mode;
        double lowest, highest;
    } const cases[] = {
        {0, "night", 97.0, 103.0},                            // the 13th
        {3, "day", 88.5, 103.0},                              // the 14th
        {4, "night", 87.0, 103.0},                            // the 15th, the evening before midnight
        {6, "night", 86.0, 103.0},                            // the 16th
        {9, "day", 89.0, 103.0},                              // the 17th
        {8, "night", 89.0, 103.0}, {11, "day", 97.0, 107.5},  // the 18th
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const review::day_figures& d = r.days[static_cast<std::size_t>(c.index)];
        EXPECT_EQ(d.date, r.days[0].date + c.index / 2);
        EXPECT_EQ(r.modes[static_cast<std::size_t>(d.mode)], c.mode);
        EXPECT_DOUBLE_EQ(d.lowest, c.lowest);
        EXPECT_DOUBLE_EQ(d.highest, c.highest);
    }
    std::int64_t readings = 0;
    for (const review::day_figures& d : r.days) readings += d.readings;
    EXPECT_EQ(readings, r.readings);
}

// ==== how excursions and gaps end ========================================================================
struct step {
    int minute;
    kind what;
    double percent;
};

review::report review_of(std::initializer_list<step> steps) {
    review::reviewer rv;
    for (const step& s : steps) {
        bool reading = s.what == kind::reading;
        rv.add({1'700'000'000 + s.minute * 60, 0, "", s.what, s.percent,
                reading && s.percent >= 90 && s.percent <= 105, s.percent / 10, 10});
    }
    return rv.finish();
}

TEST(review_ends, AnExcursionEndsBackWithinOnTheOtherSideOffTheAirOrWithTheLog) {
    struct {
        const char* name;
        std::initializer_list<step> steps;
        ending how;
        int end_minute;
        std::size_t excursions;
    } const cases[] = {
        {"back within",
         {{0, kind::reading, 100}, {1, kind::reading, 80}, {2, kind::reading, 95}},
         ending::back_within,
         2,
         1},
        {"a missing row does not end it",
         {{0, kind::reading, 100}, {1, kind::reading, 80}, {2, kind::missing, 0}, {3, kind::reading, 95}},
         ending::back_within,
         3,
         1},
        {"below, then above",
         {{0, kind::reading, 100}, {1, kind::reading, 80}, {2, kind::reading, 110}, {3, kind::reading, 100}},
         ending::other_side,
         2,
         2},
        {"off the air",
         {{0, kind::reading, 100}, {1, kind::reading, 80}, {4, kind::off, 0}, {5, kind::reading, 80}},
         ending::transmitter_off,
         4,
         2},
        // Nothing says what the power did after the last reading outside: the excursion ends there.
        {"the log ends outside",
         {{0, kind::reading, 100}, {1, kind::reading, 80}, {2, kind::missing, 0}},
         ending::end_of_log,
         1,
         1},
        {"a gap ends it",
         {{0, kind::reading, 100},
          {1, kind::reading, 80},
          {2, kind::missing, 0},
          {3, kind::missing, 0},
          {4, kind::missing, 0},
          {5, kind::missing, 0},
          {6, kind::missing, 0},
          {7, kind::reading, 95}},
         ending::gap,
         1,
         1},
        {"the log falls silent outside",
         {{0, kind::reading, 100},
          {1, kind::reading, 80},
          {2, kind::missing, 0},
          {3, kind::missing, 0},
          {4, kind::missing, 0},
          {5, kind::missing, 0}},
         ending::gap,
         1,
         1},
        {"silence, then off the air",
         {{0, kind::reading, 100},
          {1, kind::reading, 80},
          {2, kind::missing, 0},
          {3, kind::missing, 0},
          {4, kind::missing, 0},
          {5, kind::missing, 0},
          {6, kind::off, 0}},
         ending::gap,
         1,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        review::report r = review_of(c.steps);
        ASSERT_EQ(r.excursions.size(), c.excursions);
        const review::excursion& e = r.excursions[0];
        EXPECT_EQ(e.how, c.how);
        EXPECT_EQ(e.start.utc, 1'700'000'000 + 60);
        EXPECT_EQ(e.end.utc, 1'700'000'000 + c.end_minute * 60);
        EXPECT_EQ(e.after.present, c.how == ending::back_within || c.how == ending::other_side);
    }
}

TEST(review_ends, AGapAtEitherEdgeOfTheLog) {
    // Rows a minute apart: a gap is more than 3 minutes without a reading.
    review::report r = review_of({{0, kind::missing, 0},
                                  {1, kind::missing, 0},
                                  {2, kind::missing, 0},
                                  {3, kind::missing, 0},
                                  {4, kind::reading, 100},
                                  {5, kind::reading, 100},
                                  {6, kind::missing, 0},
                                  {7, kind::missing, 0},
                                  {8, kind::missing, 0},
                                  {9, kind::missing, 0},
                                  {10, kind::missing, 0}});
    ASSERT_EQ(r.gaps.size(), 2u);
    EXPECT_EQ(r.gaps[0].start.utc, 1'700'000'000);
    EXPECT_DOUBLE_EQ(r.gaps[0].minutes(), 4);
    EXPECT_EQ(r.gaps[1].start.utc, 1'700'000'000 + 5 * 60);
    EXPECT_DOUBLE_EQ(r.gaps[1].minutes(), 5);
    EXPECT_TRUE(r.excursions.empty());
}

TEST(review_ends, AJumpInTimeWithoutMissingRowsIsAGapToo) {
    review::report r = review_of({{0, kind::reading, 100},
                                  {1, kind::reading, 100},
                                  {2, kind::reading, 100},
                                  {20, kind::reading, 100},
                                  {21, kind::reading, 100},
                                  {22, kind::reading, 100}});
    EXPECT_EQ(r.median_step, 60);
    ASSERT_EQ(r.gaps.size(), 1u);
    EXPECT_DOUBLE_EQ(r.gaps[0].minutes(), 18);
}

TEST(review_ends, NoRowsAtAll) {
    review::report r = review_of({});
    EXPECT_TRUE(r.empty);
    EXPECT_EQ(r.readings, 0);
    EXPECT_TRUE(r.gaps.empty());
    EXPECT_EQ(r.median_step, 0);
}

// ==== the chart over a year ==============================================================================
TEST(review_chart, AYearOfMinutesInAFixedNumberOfColumnsWithEverySingleReadingOutsideKept) {
    review::reviewer rv;
    constexpr int minutes = 525'600;
    const int lone_below = 123'457, lone_above = 400'001;  // one reading each
    for (int i = 0; i < minutes; ++i) {
        double percent = i == lone_below ? 60.0 : i == lone_above ? 130.0 : 100 + (i % 7 - 3) * 0.5;
        rv.add({1'735'689'600 + static_cast<std::int64_t>(i) * 60, -21600, i < minutes / 2 ? "day" : "night",
                kind::reading, percent, percent >= 90 && percent <= 105, percent / 10, 10});
    }
    review::report r = rv.finish();
    const review::chart& c = r.plot;
    EXPECT_GT(c.used(), review::chart::columns / 2);
    EXPECT_LE(c.used(), review::chart::columns);
    std::int64_t readings = 0;
    float lowest = 1000, highest = 0;
    int mode_changes = 0;
    for (int i = 0; i < c.used(); ++i) {
        readings += c[i].readings;
        lowest = std::min(lowest, c[i].lowest);
        highest = std::max(highest, c[i].highest);
        mode_changes += c[i].mode_change;
        if (i > 0) {
            EXPECT_GT(c[i].first_utc, c[i - 1].last_utc);
        }
    }
    EXPECT_EQ(readings, minutes);
    EXPECT_EQ(lowest, 60.0f);
    EXPECT_EQ(highest, 130.0f);
    EXPECT_EQ(mode_changes, 1);
    // Each column's time lies within the columns its width gives.
    std::int64_t width = c.seconds_per_column();
    for (int i = 0; i < c.used(); ++i) {
        if (!c[i].readings) continue;
        EXPECT_GE(c[i].first_utc, c.origin() + i * width);
        EXPECT_LT(c[i].last_utc, c.origin() + (i + 1) * width);
    }
    EXPECT_EQ(r.excursions.size(), 2u);
}

TEST(review_steps, TheMedianOfIrregularSteps) {
    // Steps of 50, 70, 60, 60, 300 seconds: the median is 60, so a gap is more than 180 seconds.
    review::reviewer rv;
    std::int64_t t = 1'700'000'000;
    for (std::int64_t step : {0, 50, 70, 60, 60, 300}) {
        t += step;
        rv.add({t, 0, "", kind::reading, 100, true, 10, 10});
    }
    review::report r = rv.finish();
    EXPECT_EQ(r.median_step, 60);
    ASSERT_EQ(r.gaps.size(), 1u);
    EXPECT_DOUBLE_EQ(r.gaps[0].minutes(), 5);
}

}  // namespace

namespace {

// Rows at the given minutes, every one a reading within.
review::report readings_at(std::initializer_list<int> minutes, std::int64_t gap_seconds = 0) {
    review::reviewer rv(gap_seconds);
    for (int m : minutes) rv.add({1'700'000'000 + m * 60, 0, "", kind::reading, 100, true, 10, 10});
    return rv.finish();
}

}  // namespace

// The gaps are those of the threshold the review prints, wherever in the log they stand: here the
// longest steps come first, before the usual five minutes has been seen.
TEST(review_gaps, TheSameGapsAsTheThresholdPrintedWhateverTheOrderOfTheSteps) {
    std::vector<int> minutes = {0, 20, 80};
    for (int m = 85; m <= 180; m += 5) minutes.push_back(m);
    auto run = [&](std::int64_t gap_seconds) {
        review::reviewer rv(gap_seconds);
        for (int m : minutes) rv.add({1'700'000'000 + m * 60, 0, "", kind::reading, 100, true, 10, 10});
        return rv.finish();
    };
    review::report by_median = run(0), given = run(15 * 60);
    EXPECT_EQ(by_median.gap_seconds, 15 * 60);
    for (const review::report* r : {&by_median, &given}) {
        ASSERT_EQ(r->gaps.size(), 2u);
        EXPECT_DOUBLE_EQ(r->gaps[0].minutes(), 20);
        EXPECT_DOUBLE_EQ(r->gaps[1].minutes(), 60);
        // 180 minutes logged, 80 of them in gaps.
        EXPECT_DOUBLE_EQ(r->covered_hours(), 100.0 / 60);
        EXPECT_DOUBLE_EQ(r->period_hours(), 3);
    }
}

// A logger that dies on the air and later logs the transmitter off: nobody knows when it went off, so
// the silence up to the "off" row is a gap; the time logged off the air after it is not.
TEST(review_gaps, SilenceBeforeAnOffRowIsAGapTimeOffTheAirIsNot) {
    review::reviewer rv;
    auto add = [&](int minute, kind what) {
        rv.add({1'700'000'000 + minute * 60, 0, "", what, 100, what == kind::reading, 10, 10});
    };
    for (int m = 0; m <= 10; ++m) add(m, kind::reading);
    add(30, kind::off);  // twenty minutes of silence, then off
    for (int m = 31; m <= 60; ++m) add(m, kind::off);
    for (int m = 61; m <= 70; ++m) add(m, kind::reading);
    review::report r = rv.finish();
    ASSERT_EQ(r.gaps.size(), 1u);
    EXPECT_EQ(r.gaps[0].start.utc, 1'700'000'000 + 10 * 60);
    EXPECT_EQ(r.gaps[0].end.utc, 1'700'000'000 + 30 * 60);
}

// The usual step is the lower median of the steps between rows: with steps of 1, 1, 5, 5 it is 1.
TEST(review_gaps, TheUsualStepIsTheLowerMedian) {
    EXPECT_EQ(readings_at({0, 1, 2, 7, 12}).median_step, 60);
    EXPECT_EQ(readings_at({0, 1, 6, 11}).median_step, 300);
    // Steps longer than a day count at their own length: a reading a week, with one month away.
    constexpr int week = 7 * 1440;
    review::report weekly = readings_at({0, week, 2 * week, 3 * week, 3 * week + 30 * 1440});
    EXPECT_EQ(weekly.median_step, 7 * 86400);
    EXPECT_EQ(weekly.gap_seconds, 21 * 86400);
    ASSERT_EQ(weekly.gaps.size(), 1u);
    EXPECT_EQ(weekly.gaps[0].start.utc, 1'700'000'000 + 3 * week * 60);
    EXPECT_EQ(readings_at({0, 2 * 1440, 4 * 1440 + 1}).median_step, 2 * 86400);
}

// A gap is a stretch longer than three usual steps: exactly three is none, whether the usual step is
// the median or the length is given.
TEST(review_gaps, AStretchOfExactlyThreeStepsIsNoGap) {
    struct {
        const char* name;
        std::initializer_list<int> minutes;
        std::size_t gaps;
    } const cases[] = {
        {"three steps", {0, 1, 2, 3, 6, 7, 8, 9}, 0},
        {"a second more", {0, 1, 2, 3, 7, 8, 9, 10}, 1},
    };
    for (const auto& c : cases) {
        for (std::int64_t given : {0, 180}) {
            SCOPED_TRACE(testing::Message() << c.name << ", gap given " << given);
            review::report r = readings_at(c.minutes, given);
            EXPECT_EQ(r.gap_seconds, 180);
            EXPECT_EQ(r.gaps.size(), c.gaps);
        }
    }
}

// Rows at one time stamp (a logger writing two lines a minute) add no step of nothing to the median.
TEST(review_steps, RowsAtOneTimeStampAddNoStep) {
    review::report r = readings_at({0, 0, 0, 0, 1, 6});
    EXPECT_EQ(r.median_step, 60);
    EXPECT_EQ(r.gap_seconds, 180);
    ASSERT_EQ(r.gaps.size(), 1u);
    EXPECT_DOUBLE_EQ(r.gaps[0].minutes(), 5);
}

namespace {

// A reading at noon of each day given (days counted from 2023-11-15), below 90 % or within.
review::report days_below(std::initializer_list<std::pair<int, bool>> days, std::int64_t first_day) {
    review::reviewer rv(3600);
    for (auto [day, below] : days) {
        double percent = below ? 80 : 100;
        rv.add(
            {(first_day + day) * 86400 + 12 * 3600, 0, "", kind::reading, percent, !below, percent / 10, 10});
    }
    return rv.finish();
}

}  // namespace

// The longest run of days in a row with a reading below 90 %: a day without one breaks it, and of two
// runs as long the first is the one told. A logger whose clock was lost writes 1970-01-01, day 0.
TEST(review_week, TheRunOfDaysBelowBrokenByADayWithoutOne) {
    constexpr std::int64_t day = 19676;  // 2023-11-15
    struct {
        const char* name;
        std::initializer_list<std::pair<int, bool>> days;
        std::int64_t first_day, run, first;
    } const cases[] = {
        {"a day within between", {{0, true}, {1, true}, {2, false}, {3, true}}, day, 2, 0},
        {"a day without rows between", {{0, true}, {1, true}, {3, true}}, day, 2, 0},
        {"two runs as long", {{0, true}, {1, true}, {2, false}, {3, true}, {4, true}}, day, 2, 0},
        {"the longer run later", {{0, true}, {1, false}, {2, true}, {3, true}}, day, 2, 2},
        {"none below", {{0, false}, {1, false}}, day, 0, 0},
        {"from 1970-01-01", {{0, true}, {1, true}}, 0, 2, 0},
        {"first below on 1970-01-02", {{0, false}, {1, true}}, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        review::report r = days_below(c.days, c.first_day);
        EXPECT_EQ(r.below_days, c.run);
        if (c.run) {
            EXPECT_EQ(r.below_first, c.first_day + c.first);
        }
    }
}

// A row's mode told by its number as well as its name makes the same review as the name alone: the
// modes in the order first seen (not the numbers' order), each day's figures by mode, an excursion's
// modes, and the chart's. Runs of three modes of random lengths, some a single row.
TEST(review_modes, TheModesByNumberAsByName) {
    const char* names[] = {"day", "night", "critical"};
    review::reviewer by_name, by_number;
    std::uint64_t seed = 11;
    auto next = [&](std::uint64_t n) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return (seed >> 33) % n;
    };
    int mode = 2;
    std::int64_t t = 1'700'000'000;
    for (int i = 0; i < 5000; ++i, t += 60) {
        if (next(20) == 0) mode = static_cast<int>(next(3));
        double percent = 85 + static_cast<double>(next(250)) / 10;
        review::sample s{
            t, 0, names[mode], kind::reading, percent, percent >= 90 && percent <= 105, percent / 10, 10};
        by_name.add(s);
        s.mode_number = mode;
        by_number.add(s);
    }
    review::report a = by_name.finish(), b = by_number.finish();
    EXPECT_EQ(a.modes, b.modes);
    EXPECT_EQ(a.modes.front(), "critical");
    ASSERT_EQ(a.days.size(), b.days.size());
    for (std::size_t i = 0; i < a.days.size(); ++i) {
        EXPECT_EQ(a.days[i].mode, b.days[i].mode);
        EXPECT_EQ(a.days[i].readings, b.days[i].readings);
        EXPECT_EQ(a.days[i].sum, b.days[i].sum);
    }
    ASSERT_EQ(a.excursions.size(), b.excursions.size());
    for (std::size_t i = 0; i < a.excursions.size(); ++i) {
        EXPECT_EQ(a.excursions[i].mode, b.excursions[i].mode);
        EXPECT_EQ(a.excursions[i].last_mode, b.excursions[i].last_mode);
        EXPECT_EQ(a.excursions[i].crosses_mode, b.excursions[i].crosses_mode);
    }
    ASSERT_EQ(a.plot.used(), b.plot.used());
    for (int i = 0; i < a.plot.used(); ++i) {
        EXPECT_EQ(a.plot[i].mode, b.plot[i].mode);
        EXPECT_EQ(a.plot[i].mode_change, b.plot[i].mode_change);
    }
}

// The usual step against the steps sorted: steps either side of the counts' page edges, of a day and
// just past it, far past it, and random sets of both kinds, odd and even in number.
TEST(review_steps, TheLowerMedianAsTheSortedStepsGiveIt) {
    std::vector<std::vector<std::int64_t>> sets = {
        {1023, 1024, 1025},      {1023, 1024}, {60, 2047, 2048, 2049},  {86399, 86400, 86401}, {86400, 86401},
        {86401, 10'000'000, 60}, {1},          {2048, 2048, 1, 1, 1023}};
    std::uint64_t seed = 5;
    for (int n : {2, 3, 50, 51, 3000}) {
        std::vector<std::int64_t> set;
        for (int i = 0; i < n; ++i) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            // Mostly a day or less, now and then far more.
            std::int64_t limit = (seed >> 60) == 0 ? 2'000'000 : 86'400;
            set.push_back(1 + static_cast<std::int64_t>((seed >> 20) % static_cast<std::uint64_t>(limit)));
        }
        sets.push_back(set);
    }
    for (const std::vector<std::int64_t>& steps : sets) {
        review::reviewer rv;
        std::int64_t t = 1'700'000'000;
        rv.add({t, 0, "", kind::reading, 100, true, 10, 10});
        for (std::int64_t step : steps) rv.add({t += step, 0, "", kind::reading, 100, true, 10, 10});
        std::vector<std::int64_t> sorted = steps;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(rv.finish().median_step, sorted[(sorted.size() + 1) / 2 - 1]) << steps.size() << " steps";
    }
}
