/*
 * Builds one synthetic week of minute rows and hands it out in two forms that must agree. week()
 * lays down a plain pattern and then overwrites stretches of it from a table; samples() turns the
 * rows into review input, while write_log() prints the same rows as the CSV that goes with
 * write_profile(). Both scale the percentages by the same two authorized powers, and times are
 * counted from first_utc.
 */
#include "review_week.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "rule/rule.h"

namespace review_week {

namespace {

using kind = review::sample::kind;

// What differs from a plain minute: from a local time, so many rows of one kind at one percent.
struct stretch {
    // Must lie, together with its minutes, inside the week: week() turns it into an unchecked
    // index into the rows.
    const char* from;
    int minutes;
    kind what;
    double percent;
};
// clang-format off
constexpr stretch events[] = {
    {"2025-01-13 12:01",  2, kind::missing, 0},      // a dropout of two rows: no gap
    {"2025-01-14 10:15",  1, kind::reading, 88.5},   // one reading below
    {"2025-01-15 23:55",  5, kind::reading, 87.0},   // below across midnight...
    {"2025-01-16 00:00",  5, kind::reading, 86.0},   // ...to 00:05
    {"2025-01-16 09:01", 45, kind::missing, 0},      // the gap: 09:00 to 09:46
    {"2025-01-17 17:50", 20, kind::reading, 89.0},   // below from day into night, to 18:10
    {"2025-01-18 14:00",  5, kind::reading, 107.5},  // above...
    {"2025-01-18 14:05",  1, kind::reading, 105.0},  // ...back at the bound, which is within
    {"2025-01-19 01:00", 30, kind::off, 0},          // off the air for maintenance
};
// clang-format on

constexpr double day_authorized_kw = 50;            // 50 kW, non-directional
// The profile states only the nominal 10 kW, while 100 % at night is 10.53 kW here and goes into
// the log as 10530.0000.
constexpr double night_authorized_kw = 10 * 1.053;  // 10 kW, directional

}  // namespace

std::int64_t at(const char* local) {
    int y, mo, d, h, mi;
    if (std::sscanf(local, "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) != 5 || y != 2025 || mo != 1)
        throw std::invalid_argument(local);
    // Days count from the 13th, which starts at first_utc: "2025-01-14 10:15" is 1440 + 615 = 2055
    // minutes, so 123300 seconds, after it. Other months are refused because only the day number
    // enters the sum.
    return first_utc + (static_cast<std::int64_t>(d - 13) * 24 * 60 + h * 60 + mi) * 60;
}

std::vector<row> week() {
    std::vector<row> out;
    out.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        int minute_of_day = i % (24 * 60);
        bool day = minute_of_day >= 6 * 60 && minute_of_day < 18 * 60;
        // 97.0 to 103.0 %, never twice the same in a row.
        double percent = 100 + ((i * 37) % 61 - 30) / 10.0;
        out.push_back(
            {first_utc + static_cast<std::int64_t>(i) * 60, day ? "day" : "night", kind::reading, percent});
    }
    // Laid over the plain rows last, replacing only kind and percent; time and mode stay. The
    // stretch from 17:50 therefore holds 89 % across 18:00 while the power it stands for falls
    // from 44.5 kW to 9.3717 kW.
    for (const stretch& s : events) {
        auto first = static_cast<std::size_t>((at(s.from) - first_utc) / 60);
        for (std::size_t i = first; i < first + static_cast<std::size_t>(s.minutes); ++i) {
            out[i].what = s.what;
            out[i].percent = s.percent;
        }
    }
    return out;
}

std::vector<review::sample> samples(const std::vector<row>& rows_of_week) {
    std::vector<review::sample> out;
    for (const row& r : rows_of_week) {
        double authorized = r.mode == "day" ? day_authorized_kw : night_authorized_kw;
        bool reading = r.what == kind::reading;
        // A row that is missing or off the air gets zero power and does not count as within
        // tolerance, but keeps its authorized power.
        out.push_back({r.utc, offset, r.mode, r.what, reading ? r.percent : 0,
                       reading && rule::within_tolerance(r.percent),
                       reading ? r.percent / 100 * authorized : 0, authorized});
    }
    return out;
}

constexpr const char* profile_text = R"(station = "WXYZ <AM> & \"Sons\""
transmitter = "Main, serial 4421"
time_zone = "America/Chicago"
method = "meter"
[mode.day]
nominal_kw = 50
antenna = "nda"
[mode.night]
nominal_kw = 10
antenna = "da"
[log]
time = ["Date", "Time"]
mode = "Pattern"
status = { column = "TX", on = ["ON"] }
[log.columns]
voltage = { name = "PA Volts", unit = "kV" }
current = { name = "PA Current" }
power = { name = "Fwd Pwr", unit = "W" }
)";

void write_profile(const std::string& path) { std::ofstream(path) << profile_text; }

void write_log(const std::string& path, int days) {
    std::ofstream log(path);
    log << "Date,Time,Pattern,TX,Fwd Pwr,PA Volts,PA Current\n";
    for (const row& r : week()) {
        std::int64_t local = r.utc + offset;
        int day_of_week = static_cast<int>((r.utc - first_utc) / 86400);
        // Rows are in time order, so the first one past the wanted days ends the log.
        if (day_of_week >= days) break;
        int minute = static_cast<int>(local / 60 % (24 * 60));
        bool day = r.mode == "day";
        double authorized_w = (day ? day_authorized_kw : night_authorized_kw) * 1000;
        char line[160];
        std::snprintf(line, sizeof line, "01/%02d/2025,%02d:%02d,%s,%s,", 13 + day_of_week, minute / 60,
                      minute % 60, r.mode.c_str(), r.what == kind::off ? "OFF" : "ON");
        log << line;
        // A dropout leaves only the power cell empty and keeps its row, volts and amperes; a row
        // off the air logs 0.0000.
        if (r.what != kind::missing) {
            std::snprintf(line, sizeof line, "%.4f", r.percent / 100 * authorized_w);
            log << line;
        }
        log << (day ? ",15.0,4.0\n" : ",5.0,2.7\n");
    }
}

review::report reviewed(std::int64_t gap_seconds) {
    std::vector<row> rows_of_week = week();
    review::reviewer r(gap_seconds);
    for (const review::sample& s : samples(rows_of_week)) r.add(s);
    return r.finish();
}

}  // namespace review_week
