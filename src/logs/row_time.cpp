// A row's time: its stamp read on the log's clock, or seconds counted, placed in the zone as an
// instant, the repeated hour settled and a row that goes back refused.
#include "logs/log_reader.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "logs/log_clock.h"
#include "logs/log_reader_parts.h"
#include "logs/values.h"

namespace logs {

using reader_parts::shown;

// Seconds counted by the time column: from the file's start, or from 1970 in UTC. An instant, read to
// the second.
bool log_reader::counted_instant(log_row& row, std::int64_t& utc) {
    const bool elapsed = profile_.log.counts == log_shape::clock::elapsed;
    double seconds = 0;
    constexpr double most_seconds = 1e13;  // some 300,000 years: beyond it no clock counts
    if (!read_seconds(row.time_text, seconds) || seconds >= most_seconds) {
        refuse(row, "time " + shown(row.time_text) +
                        (elapsed ? ": not a count of seconds since the start"
                                 : ": not a count of seconds since 1970"));
        return false;
    }
    utc = (elapsed ? start_utc_ : 0) + static_cast<std::int64_t>(seconds);
    // Every stamp is written with a four-digit year; a count past it is no clock's (milliseconds since
    // 1970 taken for seconds would be the year 58000).
    constexpr std::int64_t last_instant = 253402214399;  // 9999-12-30T23:59:59Z: in 9999 on every clock
    if (utc > last_instant) {
        refuse(row, "time " + shown(row.time_text) +
                        (elapsed ? ": not a count of seconds since the start (past the year 9999)"
                                 : ": not a count of seconds since 1970 (past the year 9999)"));
        return false;
    }
    return true;
}

void log_reader::read_time(log_row& row) {
    if (time_at_[0] < 0 || profile_.log.time_passed_through) return;
    wall_time t{};
    std::int64_t utc = 0;
    if (row.time_text.empty()) {
        refuse(row, "no time stamp");
        return;
    }
    if (profile_.log.counts != log_shape::clock::stamp) {
        if (!counted_instant(row, utc)) return;
        t.has_offset = true;  // an instant: no hour of the clock to settle
    } else if (!wall_time_of(row, t, utc)) {
        return;
    }
    place_in_time(row, t, utc);
}

// The time column's stamp on the wall clock, and its instant in the zone; false when the row is
// refused (or the run stopped).
bool log_reader::wall_time_of(log_row& row, wall_time& t, std::int64_t& utc) {
    std::string_view text = row.time_text, format = profile_.log.time_format;
    // A daily file's time of day: the stamp is the date its name gives, then the time.
    if (!profile_.log.date_from_name.empty()) {
        dated_text_ = name_date_ + " " + std::string(text);
        text = dated_text_;
        format = dated_format_;
    }
    // The long layout has read its group's stamp already, when the group was seen to end.
    // A whole stamp read with time_format goes through the format taken apart once.
    const bool whole_stamp = !format.empty() && profile_.log.date_from_name.empty();
    const bool kept = profile_.log.rows == layout::long_rows && whole_stamp;
    time_reading read = kept ? (read_stamp(text, t) ? time_reading::time : time_reading::not_a_time)
                        : whole_stamp
                            ? (stamp_reader_.read(text, t) ? time_reading::time : time_reading::not_a_time)
                            : parse_time(text, format, t, date_order_);
    if (read != time_reading::time && !profile_.log.date_from_name.empty() &&
        profile_.log.time_format.empty())
        read = parse_time(text, "%Y-%m-%d %H:%M", t, date_order_);  // seconds left out
    if (read == time_reading::ambiguous) {
        // Every date of the log is in doubt, not this row's alone: one line, and the run stops.
        fail(row, failure::unusable_log,
             std::string(row.file) + ":" + std::to_string(row.line) + ": time " + shown(row.time_text) +
                 ": day and month could change places, and no row says which; set time_format in [log] of " +
                 (profile_.path.empty() ? std::string("the profile") : profile_.path) +
                 " (\"%m/%d/%Y %H:%M\" month first, \"%d/%m/%Y %H:%M\" day first)");
        return false;
    }
    if (read != time_reading::time) {
        if (!profile_.log.date_from_name.empty()) {
            refuse(row,
                   "time " + shown(row.time_text) + ": not a time of day (" +
                       (profile_.log.time_format.empty() ? std::string("HH:MM[:SS]")
                                                         : "time_format " + shown(profile_.log.time_format)) +
                       ") on " + shown(name_date_) + ", the date in the file's name");
            return false;
        }
        if (profile_.log.time_format.empty()) row.fix = "time_format in [log]";
        refuse(
            row,
            "time " + shown(row.time_text) + ": not a time stamp (" +
                (profile_.log.time_format.empty()
                     ? std::string("ISO 8601, or MM/DD/YYYY or DD/MM/YYYY HH:MM[:SS] with or without AM/PM")
                     : "time_format " + shown(profile_.log.time_format)) +
                ")");
        return false;
    }
    if (offset_at_ >= 0 && !t.has_offset && !(unread_row_ && trimmed(offset_text_).empty()))
        return offset_settles(row, t, utc);
    if (!to_utc(t, clock_zone(), has_last_ ? last_utc_ : INT64_MIN, utc)) {
        // A wall time the zone skipped: an hour at a change to daylight time, or a whole day where a
        // zone moved across the date line.
        const int skipped = clock_zone().offset_at(t.local_seconds + 2 * 86400) -
                            clock_zone().offset_at(t.local_seconds - 2 * 86400);
        refuse(row, "time " + shown(row.time_text) +
                        (skipped >= 86400 ? ": on a day skipped in "
                                          : ": skipped at the change to daylight time in ") +
                        clock_zone_name());
        return false;
    }
    return true;
}

// A stamp without an offset of its own, beside a column that gives it: the offset picks the instant
// of an hour the clock repeats, and one that fits none of the zone's offsets then refuses the row.
bool log_reader::offset_settles(log_row& row, wall_time& t, std::int64_t& utc) {
    const std::string_view field = trimmed(offset_text_);
    double number = 0;
    const bool negative = !field.empty() && field[0] == '-';
    const std::string_view digits = negative || (!field.empty() && field[0] == '+') ? field.substr(1) : field;
    if (!read_seconds(digits, number) || number > 24 * 3600) {
        refuse(row, "offset " + shown(field) + ": not a number of " + profile_.log.offset_unit_name);
        return false;
    }
    const std::int64_t east = std::llround((negative ? -number : number) * profile_.log.offset_unit_seconds);
    std::int64_t named[2];
    const int count = clock_zone().instants(t.local_seconds, named);
    for (int k = 0; k < count; ++k)
        if (clock_zone().offset_at(named[k]) == east) {
            utc = named[k];
            t.has_offset = true;  // the instant is settled: no guess from the rows before
            return true;
        }
    std::string fits;
    for (int k = 0; k < count; ++k) {
        char iso[32];
        format_iso8601(named[k], clock_zone().offset_at(named[k]), iso);
        fits += (k ? " or " : "") + std::string(iso + 19);
    }
    refuse(row, "time " + shown(row.time_text) + " with offset " + shown(field) + " " +
                    profile_.log.offset_unit_name + ": not a time of " + clock_zone_name() +
                    (count ? " (there " + fits + ")" : " (skipped there)"));
    return false;
}

// The row's instant, against the rows before it: the hour repeated at the change back settled, and
// a row that goes back refused.
void log_reader::place_in_time(log_row& row, const wall_time& t, std::int64_t utc) {
    // In an hour the clock repeats, a step back is the change back to standard time only when the row
    // is then the next reading, no later than half a step more than the step before; else it is a row
    // that goes back, as anywhere else.
    if (!t.has_offset && has_last_ && last_step_ > 0 && utc - last_utc_ > last_step_ + last_step_ / 2) {
        std::int64_t named[2];  // looked up only for a row that came later than the step says
        if (clock_zone().instants(t.local_seconds, named) == 2 && named[0] < last_utc_ && utc == named[1])
            utc = named[0];
    }
    row.has_time = true;
    row.utc = utc;
    // A stamp written with an offset ("Z", "+02:00") names its instant; it is shown on the station's clock.
    row.offset = profile_.zone.offset_at(utc);
    if (has_last_ && utc < last_utc_) {
        char iso[32], last_iso[32];
        format_iso8601(utc, row.offset, iso);
        format_iso8601(last_utc_, last_offset_, last_iso);
        refuse(row, "time " + shown(row.time_text) + " (" + iso + ") goes back, after " + last_file_ + ":" +
                        std::to_string(last_line_) + " " + shown(last_time_text_) + " (" + last_iso + ")");
        return;
    }
    if (has_last_) last_step_ = utc - last_utc_;
    has_last_ = true;
    last_utc_ = utc;
    last_offset_ = row.offset;
    last_line_ = row.line;
    if (last_file_name_ != row.file) {
        last_file_ = row.file;
        last_file_name_ = row.file;
    }
    reader_parts::copy_over(last_time_text_, row.time_text);
}

}  // namespace logs
