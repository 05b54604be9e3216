// The refused rows as standard error tells them and as a report lists them: a message repeated for
// every row folded after ten, and what a report lists adding up to the rows refused.
#include "logs/refusals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using logs::log_row;
using logs::refusal_tally;

log_row refused(long long line, const std::string& what, const char* fix = nullptr) {
    log_row row;
    row.what = log_row::kind::refused;
    row.line = line;
    row.message = "log.csv:" + std::to_string(line) + ": " + what;
    row.fix = fix;
    return row;
}

// Each "and N more" line's N, and one for every other line: what a list of reasons accounts for.
long long rows_accounted(const std::vector<std::string>& lines) {
    long long rows = 0;
    for (const std::string& line : lines) rows += line.rfind("and ", 0) == 0 ? std::stoll(line.substr(4)) : 1;
    return rows;
}

// A night mode the profile misspells refuses fifteen rows alike, then a decimal comma one more: standard
// error tells ten of the first kind and folds the rest; the report's five first reasons count the
// fold from what they list, and the other kind, with the key that reads it, is listed too.
TEST(refusals, AReportListsEveryKindAndItsCountsAddUp) {
    refusal_tally tally;
    std::vector<std::string> told;
    for (long long line = 3; line <= 17; ++line) {
        log_row row = refused(line, "mode nite: none of day, night");
        if (tally.add(row)) told.push_back(refusal_tally::told(row));
    }
    log_row comma = refused(18, "P 1,0: not a number", "decimal = \",\" in [log]");
    if (tally.add(comma)) told.push_back(refusal_tally::told(comma));
    EXPECT_EQ(tally.count(), 16);
    ASSERT_EQ(told.size(), 11u);
    EXPECT_EQ(told.back(), "log.csv:18: P 1,0: not a number (decimal = \",\" in [log] would read it)");
    EXPECT_EQ(tally.folded(),
              std::vector<std::string>{
                  "and 5 more rows like it, the last log.csv:17: mode nite: none of day, night"});
    const std::vector<std::string> reasons = tally.reasons();
    EXPECT_EQ(reasons, (std::vector<std::string>{
                           "log.csv:3: mode nite: none of day, night",
                           "log.csv:4: mode nite: none of day, night",
                           "log.csv:5: mode nite: none of day, night",
                           "log.csv:6: mode nite: none of day, night",
                           "log.csv:7: mode nite: none of day, night",
                           "and 10 more rows like it, the last log.csv:17: mode nite: none of day, night",
                           "log.csv:18: P 1,0: not a number (decimal = \",\" in [log] would read it)",
                       }));
    EXPECT_EQ(rows_accounted(reasons), tally.count());
}

// However the kinds fall (one row, eleven alike, more kinds than are tallied), what a report lists
// accounts for every row refused, and a fold of one row says so in the singular.
TEST(refusals, WhatAReportListsAlwaysAddsUp) {
    struct {
        const char* name;
        int kinds, rows_each;
    } const cases[] = {
        {"one row", 1, 1}, {"eleven alike", 1, 11}, {"three kinds", 3, 12}, {"100 kinds", 100, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        refusal_tally tally;
        long long line = 2;
        for (int k = 0; k < c.kinds; ++k)
            for (int r = 0; r < c.rows_each; ++r)
                tally.add(refused(line++, "column " + std::string(1, char('a' + k % 26)) +
                                              std::string(static_cast<std::size_t>(k / 26), '+') +
                                              ": not a number"));
        EXPECT_EQ(rows_accounted(tally.reasons()), tally.count());
    }
    refusal_tally eleven;
    for (long long line = 2; line <= 12; ++line) eleven.add(refused(line, "x: not a number"));
    EXPECT_EQ(eleven.folded(),
              std::vector<std::string>{"and 1 more row like it, the last log.csv:12: x: not a number"});
}

}  // namespace
