/*
 * Renders a report in three forms, each written straight to an open stream: plain text for a
 * terminal, one JSON object, and a CSV of the excursions alone. The three writers walk the same
 * report and leave its values to small formatters, so a percentage or a length in minutes reads
 * alike in all of them. The formatters fill a caller's buffer and return the length, and their
 * writing counterparts send that many characters. Nothing is held between calls but the stream's
 * position, so the order of the writes is the order of the output.
 */
#include "review/review_output.h"

#include <cmath>
#include <cstdlib>

#include "review/checks_output.h"
#include "review/time_text.h"
#include "rule/number_text.h"
#include "rule/rule.h"
#include "text/csv.h"
#include "text/escape.h"
#include "text/json.h"

namespace review {

// ==== JSON and CSV texts =================================================================================
void put_json_string(std::FILE* out, std::string_view s) {
    // The literal is built whole and then written by its length. The surrounding quotes come from
    // append_json_string, so callers add none of their own.
    std::string quoted;
    texts::append_json_string(quoted, s);
    std::fwrite(quoted.data(), 1, quoted.size(), out);
}

// The separators belong to the caller: this writes the field alone, without a comma before or
// after it.
void put_csv_field(std::FILE* out, std::string_view s) {
    std::string field;
    texts::append_csv_field(field, s);
    std::fwrite(field.data(), 1, field.size(), out);
}

namespace {

// An absent reading becomes null and not an object with empty members, so a consumer tests one
// value. The time is a quoted string, the percentage a bare number.
void put_json_reading(std::FILE* out, const reading_at& r) {
    if (!r.present) {
        std::fputs("null", out);
        return;
    }
    std::fputs("{\"time\": \"", out);
    put_iso8601(out, r.at);
    std::fputs("\", \"percent\": ", out);
    put_percent(out, r.percent);
    std::fputc('}', out);
}

void put_csv_reading(std::FILE* out, const reading_at& r) {
    if (!r.present) {
        // One comma stands for two empty fields, time and percent. Without it a row lacking a
        // reading would be a column short and the later values would slide under the wrong
        // headings.
        std::fputs(",", out);
        return;
    }
    put_iso8601(out, r.at);
    std::fputc(',', out);
    put_percent(out, r.percent);
}

// On a line of its own under the excursion, so that each line fits a terminal.
void put_text_reading(std::FILE* out, const char* which, const reading_at& r) {
    // An absent reading gets no line at all, so callers need not test for it first.
    if (!r.present) return;
    std::fprintf(out, "    %s ", which);
    put_percent(out, r.percent);
    std::fputs(" % at ", out);
    put_local(out, r.at);
    std::fputc('\n', out);
}

// Its first and last readings outside on one line.
void put_text_outside(std::FILE* out, const excursion& e) {
    std::fputs("    first ", out);
    put_percent(out, e.first_percent);
    std::fputs(" % at ", out);
    put_local(out, e.start);
    std::fputs(", last ", out);
    put_percent(out, e.last_percent);
    std::fputs(" % at ", out);
    put_local(out, e.last);
    std::fputc('\n', out);
}

// How it ended, with the reading that ended it when there is one.
void put_text_ending(std::FILE* out, const excursion& e) {
    if (e.after.present) {
        // The ending itself serves as the label, which gives a line such as "back within 95.00 %
        // at" and then the time. Without a reading after the excursion only the word for the
        // ending is left to tell.
        put_text_reading(out, name_of(e.how), e.after);
        return;
    }
    std::fprintf(out, "    ended: %s\n", name_of(e.how));
}

// The end of a stretch: its time alone when it ends the day it began.
void put_local_end(std::FILE* out, moment start, moment end) {
    char text[time_chars];
    // The end is always formatted in full, and the date is then skipped by starting 11 characters
    // in: ten for the date, one for the blank. A stretch from 23:50 to 00:10 has two local dates,
    // so its end keeps the date. The 11 has to follow the layout that format_local writes.
    int n = format_local(end, text);
    constexpr int date_and_blank = 11;  // "2025-03-09 "
    int from = local_date(start) == local_date(end) ? date_and_blank : 0;
    std::fwrite(text + from, 1, static_cast<std::size_t>(n - from), out);
}

}  // namespace

// These words appear in the text, the JSON, the CSV and the page, so a change here changes all
// four. The CSV writes them unquoted, so they must stay free of commas, quotes and line breaks.
const char* name_of(ending how) {
    switch (how) {
    case ending::back_within: return "back within";
    case ending::other_side: return "other side";
    case ending::transmitter_off: return "transmitter off";
    case ending::gap: return "gap";
    case ending::end_of_log: return "end of log";
    }
    // Reached only by a value outside the enumeration. With no default in the switch, a compiler
    // that warns about unhandled enumerators can point out a new one here.
    return "";
}

// Outside the band, never rounded onto it: 89.9999999 % is 89.99, not 90.00.
int format_percent(double percent, char (&text)[number_chars]) {
    // The side of the band is taken from the unrounded value, and its bound goes to fixed_beyond
    // as the figure the two decimals must not reach. One character of the buffer is held back,
    // because the terminator is added here.
    int side = rule::side_of_band(percent);
    std::size_t n = fixed_beyond(percent, 2, rule::bound_beyond(side), side, text, number_chars - 1);
    text[n] = '\0';
    return static_cast<int>(n);
}

void put_percent(std::FILE* out, double percent) {
    char text[number_chars];
    // The buffer is filled while the arguments are evaluated, which is complete before fwrite
    // starts, so text may stand first in the same call. The other writers of this kind rely on
    // this too.
    std::fwrite(text, 1, static_cast<std::size_t>(format_percent(percent, text)), out);
}

void put_minutes(std::FILE* out, double minutes) {
    char text[number_chars];
    std::fwrite(text, 1, static_cast<std::size_t>(format_minutes(minutes, text)), out);
}

void put_hours(std::FILE* out, double hours) {
    char text[number_chars];
    // Hours have no band to stay clear of, so 0 and 0 go where format_percent passes a bound and a
    // side. The output is written by length and needs no terminator, so the whole buffer is
    // offered.
    std::size_t n = fixed_beyond(hours, 1, 0, 0, text, number_chars);
    std::fwrite(text, 1, n, out);
}

int format_minutes(double minutes, char (&text)[number_chars]) {
    // Wholeness is judged after rounding to a tenth. So 44.97 becomes 45.0 and prints as "45",
    // while 2.46 becomes 2.5 and prints as "2.5"; a test on the raw value would print "45.0" for
    // the first.
    double tenths = std::round(minutes * 10) / 10;
    int n = tenths == std::floor(tenths) ? std::snprintf(text, number_chars, "%.0f", tenths)
                                         : std::snprintf(text, number_chars, "%.1f", tenths);
    return n < 0 ? 0 : n;
}

int format_step_minutes(std::int64_t seconds, char (&text)[number_chars]) {
    // The fewest decimals (up to two) that --gap reads back as these very seconds: a threshold told as
    // "16.7 min" for 999 s would find other gaps than --gap 16.7 does.
    const double minutes = static_cast<double>(seconds) / 60;
    int n = 0;
    for (int decimals = 0; decimals <= 2; ++decimals) {
        // Each pass overwrites the last, so text and n belong to the same attempt when the loop
        // ends. For 1001 s, "17" reads back as 1020 s and "16.7" as 1002 s, but "16.68" gives
        // 1000.8, which rounds to 1001. Two decimals are enough: they are off by at most 0.005
        // min, or 0.3 s, less than the half second that would round to another second.
        n = std::snprintf(text, number_chars, "%.*f", decimals, minutes);
        if (n < 0) return 0;
        if (std::llround(std::strtod(text, nullptr) * 60) == seconds) break;
    }
    return n;
}

int format_step(std::int64_t seconds, char (&text)[number_chars]) {
    // Below a minute the seconds are exact and short, so 5 gives "5 s". From 60 on the minutes
    // take over, and 60 itself gives "1 min".
    if (seconds < 60) {
        int n = std::snprintf(text, number_chars, "%lld s", static_cast<long long>(seconds));
        return n < 0 ? 0 : n;
    }
    int n = format_step_minutes(seconds, text);
    // The unit is written over the terminator of the number, in the room left behind it. If this
    // fails, the returned length covers the number alone.
    int more = std::snprintf(text + n, static_cast<std::size_t>(number_chars - n), " min");
    return more < 0 ? n : n + more;
}

void put_step(std::FILE* out, std::int64_t seconds) {
    char text[number_chars];
    std::fwrite(text, 1, static_cast<std::size_t>(format_step(seconds, text)), out);
}

std::string shown_mode(const report& r, int mode) {
    // An index outside the list and a mode without a name both show as "-", so callers can pass a
    // mode on without testing it.
    if (mode < 0 || mode >= static_cast<int>(r.modes.size())) return "-";
    const std::string& name = r.modes[static_cast<std::size_t>(mode)];
    return name.empty() ? "-" : texts::escaped(name);
}

// ==== text ===============================================================================================
void write_text(std::FILE* out, const report& r, const checks_report* checks) {
    // The terms come ahead of the figures that rest on them, and the checks' own sections close
    // the text further down.
    if (checks) write_terms_text(out, checks->terms);
    std::fprintf(out, "readings %lld, within %lld, outside %lld, missing %lld, off %lld, refused %lld",
                 static_cast<long long>(r.readings), static_cast<long long>(r.within),
                 static_cast<long long>(r.outside), static_cast<long long>(r.missing),
                 static_cast<long long>(r.off), static_cast<long long>(r.refused));
    // The count of other rows is told only when the report has such rows to tell of. The JSON
    // writes it regardless, so that its keys stay the same.
    if (r.has_other) std::fprintf(out, ", other %lld", static_cast<long long>(r.other));
    std::fputc('\n', out);
    for (const std::string& why : r.refusals) std::fprintf(out, "  refused: %s\n", why.c_str());
    if (!r.stopped.empty()) std::fprintf(out, "stopped: %s; %s\n", r.stopped.c_str(), not_read_on);
    if (r.readings == 0) std::fprintf(out, "%s\n", no_usable_reading);
    if (r.without_f > 0)
        std::fprintf(out, "judged without F (no plate voltage or current logged): %lld\n",
                     static_cast<long long>(r.without_f));
    // Without a row there is no first or last time to print, so the text ends here, after the
    // terms, the counts, the refusals and any reason for stopping.
    if (r.empty) return;
    std::fputs("period ", out);
    put_local(out, r.first);
    std::fputs(" to ", out);
    put_local(out, r.last);
    std::fputs("\nusable readings cover ", out);
    put_hours(out, r.covered_hours());
    std::fputs(" of ", out);
    put_hours(out, r.period_hours());
    std::fputs(" h\nusual step ", out);
    put_step(out, r.median_step);
    std::fputs("; a gap is longer than ", out);
    put_step(out, r.gap_seconds);
    std::fputc('\n', out);
    std::fprintf(out, "days in a row with a reading below 90 %%: %lld", static_cast<long long>(r.below_days));
    // The first day has a meaning only when the run has at least one day, so it is read only then.
    // The JSON and the page make the same test.
    if (r.below_days > 0) {
        std::fputs(", from ", out);
        put_date(out, r.below_first);
    }
    std::fputc('\n', out);

    std::fputs("\ndate        mode        lowest     mean  highest\n", out);
    for (const day_figures& d : r.days) {
        // The figures go through buffers because put_percent writes without padding, and the
        // columns need a width of 7 to line up under the heading. A change to the widths below has
        // to be made in the heading too.
        char lowest[number_chars], mean[number_chars], highest[number_chars];
        format_percent(d.lowest, lowest);
        format_percent(d.mean(), mean);
        format_percent(d.highest, highest);
        std::string mode = shown_mode(r, d.mode);
        put_date(out, d.date);
        // The mode is padded to 10 characters but not cut, so a longer name pushes its row's
        // figures to the right.
        std::fprintf(out, "  %-10.*s %7s  %7s  %7s\n", static_cast<int>(mode.size()), mode.data(), lowest,
                     mean, highest);
    }

    std::fprintf(out, "\nexcursions: %zu\n", r.excursions.size());
    for (const excursion& e : r.excursions) {
        std::fputs("  ", out);
        put_local(out, e.start);
        std::fputs(" to ", out);
        // The start is passed along with the end so that the date is repeated only when the
        // stretch runs into another day.
        put_local_end(out, e.start, e.end);
        std::fputs(", ", out);
        put_minutes(out, e.minutes());
        std::fprintf(out, " min, %s, worst ", name_of(e.which));
        put_percent(out, e.worst_percent);
        std::string mode = shown_mode(r, e.mode);
        std::fprintf(out, " %%, mode %.*s", static_cast<int>(mode.size()), mode.data());
        if (e.crosses_mode) {
            std::string last_mode = shown_mode(r, e.last_mode);
            std::fprintf(out, " to %.*s", static_cast<int>(last_mode.size()), last_mode.data());
        }
        std::fputc('\n', out);
        // The three lines follow time: the last reading before, the first and last ones outside,
        // then what ended it.
        put_text_reading(out, "before", e.before);
        put_text_outside(out, e);
        put_text_ending(out, e);
    }
    std::fprintf(out, "gaps: %zu\n", r.gaps.size());
    for (const gap& g : r.gaps) {
        std::fputs("  ", out);
        put_local(out, g.start);
        std::fputs(" to ", out);
        put_local_end(out, g.start, g.end);
        std::fputs(", ", out);
        put_minutes(out, g.minutes());
        std::fputs(" min\n", out);
    }
    if (checks) write_checks_text(out, *checks);
}

// ==== JSON ===============================================================================================
void write_json(std::FILE* out, const report& r, const checks_report* checks) {
    std::fputc('{', out);
    // The next member starts without a comma, so the terms have to end with one. Without the
    // checks the object opens directly on "readings".
    if (checks) write_terms_json(out, checks->terms);
    std::fprintf(out,
                 "\"readings\": %lld, \"within\": %lld, \"outside\": %lld, \"missing\": %lld, \"off\": %lld, "
                 "\"refused\": %lld, \"other\": %lld, \"without_f\": %lld, \"usable\": %s",
                 static_cast<long long>(r.readings), static_cast<long long>(r.within),
                 static_cast<long long>(r.outside), static_cast<long long>(r.missing),
                 static_cast<long long>(r.off), static_cast<long long>(r.refused),
                 static_cast<long long>(r.other), static_cast<long long>(r.without_f),
                 r.readings > 0 ? "true" : "false");
    std::fputs(", \"refusals\": [", out);
    for (std::size_t k = 0; k < r.refusals.size(); ++k) {
        if (k) std::fputs(", ", out);
        put_json_string(out, r.refusals[k]);
    }
    std::fputs("], \"stopped\": ", out);
    // null means the read was not stopped, so a consumer need not compare with an empty string.
    if (r.stopped.empty())
        std::fputs("null", out);
    else
        put_json_string(out, r.stopped);
    // For an empty report these four keys are left out altogether, not written as null.
    if (!r.empty) {
        std::fputs(", \"first\": \"", out);
        put_iso8601(out, r.first);
        std::fputs("\", \"last\": \"", out);
        put_iso8601(out, r.last);
        std::fputs("\", \"covered_hours\": ", out);
        put_hours(out, r.covered_hours());
        std::fputs(", \"period_hours\": ", out);
        put_hours(out, r.period_hours());
    }
    // One buffer serves both lengths in turn: each is written out before the next call fills it
    // again.
    char minutes[number_chars];
    std::fputs(", \"median_step_minutes\": ", out);
    std::fwrite(minutes, 1, static_cast<std::size_t>(format_step_minutes(r.median_step, minutes)), out);
    std::fputs(", \"gap_minutes\": ", out);
    std::fwrite(minutes, 1, static_cast<std::size_t>(format_step_minutes(r.gap_seconds, minutes)), out);
    // The seconds are given beside the minutes as the exact figures: 1001 s stands as 16.68
    // minutes above and as 1001 here.
    std::fprintf(out, ", \"median_step_seconds\": %lld, \"gap_seconds\": %lld",
                 static_cast<long long>(r.median_step), static_cast<long long>(r.gap_seconds));
    std::fprintf(out, ", \"days_below_90\": %lld", static_cast<long long>(r.below_days));
    if (r.below_days > 0) {
        std::fputs(", \"days_below_90_from\": \"", out);
        put_date(out, r.below_first);
        std::fputc('"', out);
    }

    std::fputs(",\n \"excursions\": [", out);
    // Empty before the first element and a comma from then on, so no comma trails the last one,
    // which JSON forbids. It is set back to empty before each of the next two lists.
    const char* between = "";
    for (const excursion& e : r.excursions) {
        std::fprintf(out, "%s\n  {\"start\": \"", between);
        put_iso8601(out, e.start);
        std::fputs("\", \"end\": \"", out);
        put_iso8601(out, e.end);
        std::fputs("\", \"minutes\": ", out);
        put_minutes(out, e.minutes());
        std::fprintf(out, ", \"side\": \"%s\", \"worst_percent\": ", name_of(e.which));
        put_percent(out, e.worst_percent);
        std::fputs(", \"mode\": ", out);
        // The stored name is written, not the form shown_mode gives, so a mode without a name is
        // "" here and not "-". The mode has to be a valid index into the report's list, as in the
        // days below and in the CSV.
        put_json_string(out, r.modes[static_cast<std::size_t>(e.mode)]);
        std::fputs(", \"mode_at_end\": ", out);
        put_json_string(out, r.modes[static_cast<std::size_t>(e.last_mode)]);
        std::fprintf(out, ", \"crosses_mode\": %s, \"ended\": \"%s\", \"first_percent\": ",
                     e.crosses_mode ? "true" : "false", name_of(e.how));
        put_percent(out, e.first_percent);
        std::fputs(", \"last_outside\": \"", out);
        put_iso8601(out, e.last);
        std::fputs("\", \"last_percent\": ", out);
        put_percent(out, e.last_percent);
        std::fputs(", \"before\": ", out);
        put_json_reading(out, e.before);
        std::fputs(", \"after\": ", out);
        put_json_reading(out, e.after);
        std::fputc('}', out);
        between = ",";
    }
    std::fputs("],\n \"gaps\": [", out);
    between = "";
    for (const gap& g : r.gaps) {
        std::fprintf(out, "%s\n  {\"start\": \"", between);
        put_iso8601(out, g.start);
        std::fputs("\", \"end\": \"", out);
        put_iso8601(out, g.end);
        std::fputs("\", \"minutes\": ", out);
        put_minutes(out, g.minutes());
        std::fputc('}', out);
        between = ",";
    }
    std::fputs("],\n \"days\": [", out);
    between = "";
    for (const day_figures& d : r.days) {
        std::fprintf(out, "%s\n  {\"date\": \"", between);
        put_date(out, d.date);
        std::fputs("\", \"mode\": ", out);
        put_json_string(out, r.modes[static_cast<std::size_t>(d.mode)]);
        std::fputs(", \"lowest\": ", out);
        put_percent(out, d.lowest);
        std::fputs(", \"mean\": ", out);
        put_percent(out, d.mean());
        std::fputs(", \"highest\": ", out);
        put_percent(out, d.highest);
        std::fprintf(out, ", \"readings\": %lld}", static_cast<long long>(d.readings));
        between = ",";
    }
    std::fputc(']', out);
    // The object is still open and a list has just been closed, so what the checks write must
    // begin with a comma and leave the final brace to this method.
    if (checks) write_checks_json(out, *checks);
    std::fputs("}\n", out);
}

// ==== CSV ================================================================================================
void write_csv(std::FILE* out, const report& r) {
    // The header names 15 columns, and the writes below must keep to its order. Each reading
    // before or after fills two of them. With no excursions the header is the whole output.
    std::fputs(
        "start,end,minutes,side,worst_percent,mode,mode_at_end,ended,last_outside,"
        "before_time,before_percent,after_time,after_percent,first_percent,last_percent\n",
        out);
    for (const excursion& e : r.excursions) {
        put_iso8601(out, e.start);
        std::fputc(',', out);
        put_iso8601(out, e.end);
        std::fputc(',', out);
        put_minutes(out, e.minutes());
        std::fprintf(out, ",%s,", name_of(e.which));
        put_percent(out, e.worst_percent);
        std::fputc(',', out);
        // Mode names come from outside the program's fixed words and may hold a comma or a quote,
        // so they go through the quoting; the side and the ending are written as they are.
        put_csv_field(out, r.modes[static_cast<std::size_t>(e.mode)]);
        std::fputc(',', out);
        put_csv_field(out, r.modes[static_cast<std::size_t>(e.last_mode)]);
        std::fprintf(out, ",%s,", name_of(e.how));
        put_iso8601(out, e.last);
        std::fputc(',', out);
        put_csv_reading(out, e.before);
        std::fputc(',', out);
        put_csv_reading(out, e.after);
        std::fputc(',', out);
        put_percent(out, e.first_percent);
        std::fputc(',', out);
        put_percent(out, e.last_percent);
        // The last field carries no comma after it, so the row ends with the same count of fields
        // as the header.
        std::fputc('\n', out);
    }
}

}  // namespace review
