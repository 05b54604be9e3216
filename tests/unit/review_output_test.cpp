// The review's outputs for the fixture week, checked whole (the figures were worked out by hand and
// the days' means computed apart from the program), and the names from outside quoted in each.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "command_run.h"
#include "review/review_output.h"
#include "review_week.h"

namespace {

// The whole text is compared as one string, so a changed space, heading or order fails it. Its
// figures check each other: 9967 within plus 36 outside make 10003 readings, and with 47 missing
// and 30 off they fill the week's 10080 minutes. The 36 outside are the excursions' 1 + 10 + 20 +
// 5 minutes.
TEST(review_output, TheWeekAsText) {
    review::report r = review_week::reviewed();
    // An excursion runs from its first reading outside to the first one back within, so 17:50 to
    // 18:10 is 20 min although the last reading outside is at 18:09. One that crosses midnight
    // stays a single excursion but counts in both days: the 15th's lowest is 87.00 and the 16th's
    // 86.00, which keeps the run of days below 90 % unbroken at 4.
    EXPECT_EQ(written([&](std::FILE* out) { review::write_text(out, r); }),
              R"(readings 10003, within 9967, outside 36, missing 47, off 30, refused 0
period 2025-01-13 00:00 to 2025-01-19 23:59
usable readings cover 166.7 of 168.0 h
usual step 1 min; a gap is longer than 3 min
days in a row with a reading below 90 %: 4, from 2025-01-14

date        mode        lowest     mean  highest
2025-01-13  night        97.00   100.00   103.00
2025-01-13  day          97.00   100.00   103.00
2025-01-14  night        97.00   100.00   103.00
2025-01-14  day          88.50    99.98   103.00
2025-01-15  night        87.00    99.91   103.00
2025-01-15  day          97.00   100.00   103.00
2025-01-16  night        86.00    99.89   103.00
2025-01-16  day          97.00   100.01   103.00
2025-01-17  night        89.00    99.85   103.00
2025-01-17  day          89.00    99.85   103.00
2025-01-18  night        97.00   100.00   103.00
2025-01-18  day          97.00   100.05   107.50
2025-01-19  night        97.00   100.01   103.00
2025-01-19  day          97.00    99.99   103.00

excursions: 4
  2025-01-14 10:15 to 10:16, 1 min, below, worst 88.50 %, mode day
    before 102.30 % at 2025-01-14 10:14
    first 88.50 % at 2025-01-14 10:15, last 88.50 % at 2025-01-14 10:15
    back within 97.50 % at 2025-01-14 10:16
  2025-01-15 23:55 to 2025-01-16 00:05, 10 min, below, worst 86.00 %, mode night
    before 101.20 % at 2025-01-15 23:54
    first 87.00 % at 2025-01-15 23:55, last 86.00 % at 2025-01-16 00:04
    back within 99.20 % at 2025-01-16 00:05
  2025-01-17 17:50 to 18:10, 20 min, below, worst 89.00 %, mode day to night
    before 98.10 % at 2025-01-17 17:49
    first 89.00 % at 2025-01-17 17:50, last 89.00 % at 2025-01-17 18:09
    back within 102.60 % at 2025-01-17 18:10
  2025-01-18 14:00 to 14:05, 5 min, above, worst 107.50 %, mode day
    before 97.70 % at 2025-01-18 13:59
    first 107.50 % at 2025-01-18 14:00, last 107.50 % at 2025-01-18 14:04
    back within 105.00 % at 2025-01-18 14:05
gaps: 1
  2025-01-16 09:00 to 09:46, 46 min
)");
}

TEST(review_output, TheWeeksExcursionsAsCsv) {
    review::report r = review_week::reviewed();
    // Times carry their UTC offset here, unlike in the text. The mode stands twice, at the start
    // and at the end, and differs only in the third row, where day turns to night during the
    // excursion.
    EXPECT_EQ(
        written([&](std::FILE* out) { review::write_csv(out, r); }),
        R"(start,end,minutes,side,worst_percent,mode,mode_at_end,ended,last_outside,before_time,before_percent,after_time,after_percent,first_percent,last_percent
2025-01-14T10:15:00-06:00,2025-01-14T10:16:00-06:00,1,below,88.50,day,day,back within,2025-01-14T10:15:00-06:00,2025-01-14T10:14:00-06:00,102.30,2025-01-14T10:16:00-06:00,97.50,88.50,88.50
2025-01-15T23:55:00-06:00,2025-01-16T00:05:00-06:00,10,below,86.00,night,night,back within,2025-01-16T00:04:00-06:00,2025-01-15T23:54:00-06:00,101.20,2025-01-16T00:05:00-06:00,99.20,87.00,86.00
2025-01-17T17:50:00-06:00,2025-01-17T18:10:00-06:00,20,below,89.00,day,night,back within,2025-01-17T18:09:00-06:00,2025-01-17T17:49:00-06:00,98.10,2025-01-17T18:10:00-06:00,102.60,89.00,89.00
2025-01-18T14:00:00-06:00,2025-01-18T14:05:00-06:00,5,above,107.50,day,day,back within,2025-01-18T14:04:00-06:00,2025-01-18T13:59:00-06:00,97.70,2025-01-18T14:05:00-06:00,105.00,107.50,107.50
)");
}

TEST(review_output, ModeNamesQuotedInJsonAndCsv) {
    review::reviewer rv;
    // The name holds a comma, double quotes and a backslash, so each format has something to
    // escape. This reading is outside and the next is back within, which gives the one excursion
    // that carries the name into both outputs.
    rv.add({1'700'000'000, 0, "night, \"DA\"\\2", review::sample::kind::reading, 80, false, 8, 10});
    rv.add({1'700'000'060, 0, "night, \"DA\"\\2", review::sample::kind::reading, 100, true, 10, 10});
    review::report r = rv.finish();
    std::string json = written([&](std::FILE* out) { review::write_json(out, r); });
    // JSON puts a backslash before each quote and before the backslash itself.
    EXPECT_NE(json.find(R"("mode": "night, \"DA\"\\2")"), std::string::npos) << json;
    std::string csv = written([&](std::FILE* out) { review::write_csv(out, r); });
    // CSV wraps the field because of its comma and doubles the inner quotes, but leaves the
    // backslash as it is. The name is matched twice in a row, as mode and as mode_at_end.
    EXPECT_NE(csv.find(R"(,"night, ""DA""\2","night, ""DA""\2",)"), std::string::npos) << csv;
}

TEST(review_output, NumbersAsTheyArePrinted) {
    struct {
        double minutes;
        const char* text;
    } const minutes[] = {{45, "45"}, {2.5, "2.5"}, {1.0 / 6, "0.2"}, {0, "0"}, {59.98, "60"}};
    for (const auto& c : minutes) {
        char text[review::number_chars];
        // The formatter returns the length it wrote, and the string is built from that count, so a
        // wrong count fails as surely as a wrong digit.
        int n = review::format_minutes(c.minutes, text);
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(n)), c.text);
    }
    // A step under a minute in seconds, so a reading a second is not "0 min"; a long one whole.
    struct {
        std::int64_t seconds;
        // From 60 s on the step is in minutes with up to two decimals and no trailing zeros: 90 s
        // is 1.5, 183 s is 3.05, and 1001 s is 16.683..., cut to 16.68.
        const char* text;
    } const steps[] = {
        {1, "1 s"},         {59, "59 s"},        {60, "1 min"},    {90, "1.5 min"}, {3 * 86400, "4320 min"},
        {999, "16.65 min"}, {1001, "16.68 min"}, {183, "3.05 min"}};
    for (const auto& c : steps) {
        char text[review::number_chars];
        int n = review::format_step(c.seconds, text);
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(n)), c.text);
    }
    // A percent outside the band never reads as the bound or inside it; one inside rounds as usual.
    struct {
        double percent;
        // Plain rounding would turn 89.996 into 90.00 and 105.004 into 105.00, so these go away
        // from the band, to 89.99 and 105.01. 106.254 is outside too but rounds clear of the
        // bound, to 106.25. 104.996 is inside and may read as 105.00.
        const char* text;
    } const percents[] = {{89.996, "89.99"},   {89.9999999, "89.99"}, {105.0000001, "105.01"},
                          {105.004, "105.01"}, {85.47, "85.47"},      {106.254, "106.25"},
                          {90, "90.00"},       {104.996, "105.00"},   {90.004, "90.00"},
                          {100, "100.00"}};
    for (const auto& c : percents) {
        char text[review::number_chars];
        int n = review::format_percent(c.percent, text);
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(n)), c.text) << c.percent;
    }
}

// A night across the change to daylight time (2025-03-09, 02:00 CST becomes 03:00 CDT): each row on
// the clock of its own offset, each day by its own date on that clock.
TEST(review_output, TimesOnTheStationsClockThroughTheChangeToDaylightTime) {
    constexpr int cst = -6 * 3600, cdt = -5 * 3600;
    constexpr std::int64_t change = 1741507200;  // 2025-03-09T08:00Z
    review::reviewer rv;
    // The reviewer is handed the within flag together with the percent, so the lambda works it out
    // from the band, both bounds included.
    auto add = [&](std::int64_t utc, int offset, double percent) {
        rv.add({utc, offset, "", review::sample::kind::reading, percent, percent >= 90 && percent <= 105,
                percent / 10, 10});
    };
    add(change - 3 * 3600, cst, 100);          // 23:00 CST on the 8th
    // Only 60 s of real time separate this reading from the next, though the clock jumps from
    // 01:59 to 03:00. The excursion must therefore last 1 minute, not 61.
    add(change - 60, cst, 80);                 // 01:59 CST, outside
    add(change, cdt, 100);                     // 03:00 CDT, back
    // 20.5 h after the change is 04:30Z, and less 5 h that is 23:30 on the 9th. The UTC date would
    // put this reading on the 10th.
    add(change + 20 * 3600 + 1800, cdt, 100);  // 23:30 CDT on the 9th: 04:30Z on the 10th
    review::report r = rv.finish();
    std::string json = written([&](std::FILE* out) { review::write_json(out, r); });
    EXPECT_NE(
        json.find(
            R"("start": "2025-03-09T01:59:00-06:00", "end": "2025-03-09T03:00:00-05:00", "minutes": 1,)"),
        std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("last": "2025-03-09T23:30:00-05:00")"), std::string::npos);
    // Asserted, not expected, because the lines below index both days. Splitting the days by UTC
    // would also give two, but with 3 and 1 readings instead of 1 and 3.
    ASSERT_EQ(r.days.size(), 2u);  // the 8th (one reading) and the 9th (three, the last at 23:30)
    EXPECT_EQ(r.days[0].readings, 1);
    EXPECT_EQ(r.days[1].readings, 3);
}

// A reading a second: the text, the JSON and the page give the step in seconds.
TEST(review_output, AReadingASecondShowsItsStepInSeconds) {
    review::reviewer rv;
    // Ten readings one second apart make every step 1 s, and the gap limit comes out at three
    // times that, as the fixture week's 1 min gives 3 min.
    for (int i = 0; i < 10; ++i)
        rv.add({1'700'000'000 + i, 0, "", review::sample::kind::reading, 100, true, 10, 10});
    review::report r = rv.finish();
    std::string text = written([&](std::FILE* out) { review::write_text(out, r); });
    // The newlines at both ends pin the complete line, so nothing may stand before or after it.
    EXPECT_NE(text.find("\nusual step 1 s; a gap is longer than 3 s\n"), std::string::npos) << text;
    std::string json = written([&](std::FILE* out) { review::write_json(out, r); });
    EXPECT_NE(json.find(R"("median_step_seconds": 1, "gap_seconds": 3)"), std::string::npos) << json;
}

}  // namespace
