// Local time for station logs: a station's time zone read from the system's zone database, and the
// step from the wall clock to UTC that an hour repeated or skipped at a change to or from daylight time
// needs; with them, the time stamps logs are written with (time_stamps.h) and the calendar
// (calendar.h). No global state: nothing here touches TZ or the C library's local time, so two
// stations in two zones can be read side by side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logs/calendar.h"
#include "logs/time_stamps.h"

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
    int instants(std::int64_t local_seconds, std::int64_t (&utc)[2]) const {
        if (local_seconds >= single_.from && local_seconds < single_.to) {
            utc[0] = local_seconds - single_.offset;
            return 1;
        }
        return searched_instants(local_seconds, utc);
    }

    // The rule a TZif footer gives for the instants after the last transition ("CST6CDT,M3.2.0,M11.1.0").
    struct rule_date {
        enum class form { month_week_day, julian_no_leap, julian_zero } how = form::month_week_day;
        int month = 0, week = 0, weekday = 0;  // M.m.w.d: week 5 is the last such weekday of the month
        int day = 0;                           // Jn: 1..365, February 29 never counted; n: 0..365
        int time = 7200;                       // seconds after local midnight, in the time then in force
    };
    struct posix_rule {
        int std_offset = 0;              // seconds east of UTC
        std::string std_name, dst_name;  // "CST", "CDT"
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
    std::vector<std::int64_t> transitions_;  // UTC instants, ascending
    std::vector<std::uint8_t> type_after_;   // the local type from each transition on
    std::vector<local_type> types_;
    int offset_before_first_ = 0;
    bool has_footer_ = false;
    bool footer_before_first_ = false;  // the file had no transitions: the rule holds before the table too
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
    // The wall times that name one instant, at the offset of a stretch of the table that a wall time
    // was found to lie well inside: those whose every possible instant lies in that stretch. A log's
    // next row is mostly one of them.
    struct single_span {
        std::int64_t from = 0, to = 0;  // local seconds, from included, to not: empty until found
        int offset = 0;
    };
    mutable single_span single_;
    int searched_instants(std::int64_t local_seconds, std::int64_t (&utc)[2]) const;

    int footer_offset_at(std::int64_t utc_seconds) const;
    // Whether part of the span lies in the stretch worked out from the rule.
    bool untabled(std::int64_t from_utc, std::int64_t to_utc) const;
    // Whether one offset holds from one instant to the other, both included.
    bool one_offset_within(std::int64_t from_utc, std::int64_t to_utc) const;
    enum class tzif_read { ok, damaged, leap_seconds };
    tzif_read read_tzif(std::string_view data, std::string& why);
    void extend_with_footer();
};

// Resolves a wall time to UTC in `zone`. A stamp with an offset is taken as it says. For an hour that
// repeats it takes the earlier instant unless that lies before `previous_utc`, then the later (so a log
// that runs on through a change back to standard time goes forward; INT64_MIN when there is no previous
// row); a skipped time is refused (false).
bool to_utc(const wall_time& t, const time_zone& zone, std::int64_t previous_utc, std::int64_t& utc);

}  // namespace logs
