// Local time for station logs: a station's time zone read from the system's zone database, the time
// stamps logs are written with, and the step from the wall clock to UTC that an hour repeated or
// skipped at a change to or from daylight time needs. No global state: nothing here touches TZ or
// the C library's local time, so two stations in two zones can be read side by side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace logs {

// One zone of the system's time zone database: the TZif file under $TZDIR, else /usr/share/zoneinfo.
class time_zone {
public:
    // false and `why` ("unknown time zone America/Chicgo") when it cannot be loaded. The name comes
    // from a station profile, so it is checked before it becomes a path: parts of letters, digits,
    // '_', '-' and '+' between single '/', no "." or ".." part, no leading '/'.
    bool load(std::string_view name, std::string& why);
    static time_zone utc();

    const std::string& name() const { return name_; }
    // Seconds east of UTC at that instant, daylight time included.
    int offset_at(std::int64_t utc_seconds) const;
    // The abbreviation of the local time then ("CST", "CDT"), "" when the database gives none.
    std::string_view abbreviation_at(std::int64_t utc_seconds) const;
    // Whether a wall-clock time names two instants (the hour repeated at the change back to standard
    // time): a time shown on that clock must then say which.
    bool clock_repeated(std::int64_t local_seconds) const;
    // The UTC instants a local wall-clock time names: 0 (skipped at a change), 1, or 2 (repeated at a
    // change: the earlier first). `local_seconds` counts from 1970-01-01T00:00 on the wall clock.
    int instants(std::int64_t local_seconds, std::int64_t (&utc)[2]) const;

    // The rule a TZif footer gives for the instants after the last transition ("CST6CDT,M3.2.0,M11.1.0").
    struct rule_date {
        enum class form { month_week_day, julian_no_leap, julian_zero } how = form::month_week_day;
        int month = 0, week = 0, weekday = 0;  // M.m.w.d: week 5 is the last such weekday of the month
        int day = 0;                           // Jn: 1..365, February 29 never counted; n: 0..365
        int time = 7200;                       // seconds after local midnight, in the time then in force
    };
    struct posix_rule {
        int std_offset = 0;                    // seconds east of UTC
        std::string std_name, dst_name;        // "CST", "CDT"
        bool has_dst = false;
        int dst_offset = 0;
        rule_date dst_start, dst_end;
    };
    // Reads a POSIX TZ string of the footer's kind; false when it does not read whole.
    static bool parse_posix_rule(std::string_view text, posix_rule& out);
    // A change of a rule: the instant daylight time starts or ends.
    struct rule_change {
        std::int64_t at;
        bool to_dst;
    };

private:
    struct local_type {
        int offset;
        bool is_dst;
        std::string abbreviation;
    };
    std::string name_;
    std::vector<std::int64_t> transitions_;    // UTC instants, ascending
    std::vector<std::uint8_t> type_after_;     // the local type from each transition on
    std::vector<local_type> types_;
    int offset_before_first_ = 0;
    bool has_footer_ = false;
    bool footer_before_first_ = false;         // the file had no transitions: the rule holds before the table too
    // After a last transition before the tabled years, the rule is worked out at each lookup up to the
    // first tabled change: the stretch between, both ends excluded (empty when the table follows on).
    std::int64_t untabled_after_ = INT64_MAX, untabled_before_ = INT64_MIN;
    posix_rule footer_;

    // The stretch of the table with one offset that the last lookup fell in: rows come in time order,
    // so the next one mostly falls in it too and is answered with one comparison. Only the table's
    // stretches are kept, never the footer's, whose offsets are worked out. A lookup fills it, so it is
    // kept through const lookups: a zone is read from one thread.
    struct offset_stretch {
        std::int64_t from = 0, to = 0;  // from included, to not: empty until a lookup
        int offset = 0;
        bool holds(std::int64_t utc_seconds) const { return utc_seconds >= from && utc_seconds < to; }
    };
    mutable offset_stretch last_stretch_;
    void find_stretch(std::int64_t utc_seconds) const;

    int footer_offset_at(std::int64_t utc_seconds) const;
    // Whether part of the span lies in the stretch worked out from the rule.
    bool untabled(std::int64_t from_utc, std::int64_t to_utc) const;
    // Whether one offset holds from one instant to the other, both included.
    bool one_offset_within(std::int64_t from_utc, std::int64_t to_utc) const;
    enum class tzif_read { ok, damaged, leap_seconds };
    tzif_read read_tzif(std::string_view data, std::string& why);
    void extend_with_footer();
};

// A time stamp as a log writes it: the wall clock, and the offset when the stamp carries one.
struct wall_time {
    std::int64_t local_seconds;  // seconds since 1970-01-01T00:00 on the wall clock
    bool has_offset;
    int offset_seconds;          // east of UTC, when has_offset
};

// ISO 8601 ("2025-03-09T02:30:00", "2025-03-09 02:30", with "Z" or "-06:00"; fractional seconds are
// read and dropped, since logs are read to the second), "MM/DD/YYYY HH:MM[:SS]" (see below) with an optional
// " AM"/" PM", or, when `format` is not empty, that strftime-like form (%Y %m %d %H %I %M %S %p %y %b
// %z %% and literal characters, each matched as written). false when the text does not read whole or
// names no real date or time.
// A log that writes date and time in two columns is read by joining them with one blank.
bool parse_time(std::string_view text, std::string_view format, wall_time& out);
// The same for a log's rows, where "NN/NN/YYYY" may be month first (the US form) or day first, and
// nothing but a row says which: a first number over 12 proves day first, a second over 12 month first,
// and `order` keeps what a row proved for the rows after it. A date whose day and month could change
// places (02/06/2025) before anything proved the order is `ambiguous`: only `time_format` can say.
// The 3-argument form above reads the slashed form month first.
enum class date_order { unknown, month_first, day_first };
enum class time_reading { time, not_a_time, ambiguous };
time_reading parse_time(std::string_view text, std::string_view format, wall_time& out, date_order& order);
// Whether a profile's `time_format` can name a time at all, so that it is refused once and not on every
// row: known conversions only, a year, month, day, hour and minute, and %p exactly when the hour is %I.
// false and `why` ("time_format \"%d.%m %H:%M\" has no year") when it cannot.
bool check_time_format(std::string_view format, std::string& why);

// Resolves a wall time to UTC in `zone`. A stamp with an offset is taken as it says. For an hour that
// repeats it takes the earlier instant unless that lies before `previous_utc`, then the later (so a log
// that runs on through a change back to standard time goes forward; INT64_MIN when there is no previous
// row); a skipped time is refused (false).
bool to_utc(const wall_time& t, const time_zone& zone, std::int64_t previous_utc, std::int64_t& utc);

// "2025-03-09T03:30:00-05:00"; "+00:00" for UTC.
void format_iso8601(std::int64_t utc_seconds, int offset_seconds, char (&text)[32]);

// The same text for instant after instant, as a log's rows give them: the date is worked out once for
// each day and the offset once for each offset, only the time of day for every instant.
class iso8601_writer {
public:
    // format_iso8601's text; returns its length.
    int write(std::int64_t utc_seconds, int offset_seconds, char (&text)[32]);

private:
    std::int64_t day_ = INT64_MIN;  // the local day date_ names
    char date_[16] = {};            // "2025-03-09T"
    int date_length_ = 0;
    int offset_ = 0;
    char offset_text_[12] = {};  // "-05:00"
    int offset_length_ = -1;     // -1 until offset_text_ is written
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t days_from_civil(int year, int month, int day);
void civil_from_days(std::int64_t days, int& year, int& month, int& day);

}  // namespace logs
