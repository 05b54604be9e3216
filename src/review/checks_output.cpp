/*
 * Turns the finished checks and the station's terms into plain text and into fragments of one JSON
 * object, writing straight to the given stream. The figure functions in the middle settle rounding
 * and signs once, so text, JSON and the page show the same digits. The text side is built from
 * private section writers that run in a fixed order, some of which print nothing when their check
 * was not made. The JSON side has two halves: the terms open the object's member list and the
 * checks continue it, while the caller supplies the braces and whatever stands between.
 */
#include "review/checks_output.h"

#include <cmath>

#include "review/review_output.h"
#include "review/time_text.h"
#include "rule/number_text.h"
#include "rule/rule.h"
#include "text/escape.h"

namespace review {

namespace {

// The end of a run: its time alone when it ends the day it began.
void put_local_end(std::FILE* out, moment start, moment end) {
    // The time is taken as the last five characters of what format_local writes, so this relies on
    // that text ending in a time like 14:30. When the run ends on another local date, the whole
    // text is written from its start.
    char text[time_chars];
    int n = format_local(end, text);
    int from = local_date(start) == local_date(end) ? n - 5 : 0;
    std::fwrite(text + from, 1, static_cast<std::size_t>(n - from), out);
}

// A date that is not given becomes an empty string rather than null, so the member keeps its
// string type. The date argument is then ignored, which lets callers pass one computed from an
// empty run.
void put_json_date(std::FILE* out, bool given, std::int64_t date) {
    std::fputc('"', out);
    if (given) put_date(out, date);
    std::fputc('"', out);
}

// A name from the profile as text shows it: escaped, "-" for none.
std::string shown_name(const std::string& name) { return name.empty() ? "-" : texts::escaped(name); }

}  // namespace

// ==== figures ============================================================================================
std::string kw_text(double kw) {
    // Six decimals are written first and the zeros then trimmed from the right: 10.530000 becomes
    // 10.53. Since %.6f writes a decimal point for any finite power, the trimming stops there at
    // the latest and cannot eat into the whole part.
    char text[number_chars];
    int n = std::snprintf(text, sizeof text, "%.6f", kw);
    while (n > 0 && text[n - 1] == '0') --n;
    // A whole number is left with a bare point, 50.000000 having become "50.", and the point goes
    // too, giving "50".
    if (n > 0 && text[n - 1] == '.') --n;
    // A negative n means snprintf failed; the result is then an empty string instead of a huge
    // length.
    return std::string(text, static_cast<std::size_t>(n < 0 ? 0 : n));
}

// The unrounded deviation decides whether the reading is out of tolerance, and the rounded one is
// then tested against the same rule. The returned text starts with a sign even for zero and
// positive values, which the JSON writers have to strip.
std::string deviation_text(tower_parameter p, double deviation) {
    bool outside = false;
    severity_of(p, deviation, outside);
    double shown = std::round(deviation * 100) / 100;
    // Rounded onto its bound, a reading out of tolerance would read as one within: it goes a step further.
    if (outside) {
        // With a ratio tolerance of 5 %, a deviation of 5.003 rounds to 5.00, which counts as
        // within, so 5.01 is shown; -5.003 becomes -5.01 in the same way. A value still outside
        // after rounding is left alone.
        bool still_outside = false;
        severity_of(p, shown, still_outside);
        if (!still_outside) shown += deviation < 0 ? -0.01 : 0.01;
    }
    char text[number_chars];
    // Rounding -0.001 gives negative zero, which would print as -0.00. Comparing with 0 catches
    // both zeros and prints +0.00.
    std::snprintf(text, sizeof text, "%+.2f", shown == 0 ? 0.0 : shown);
    return text;
}

std::string f_text(double f) {
    char text[number_chars];
    // The string_view covers only the characters fixed_beyond reports as written, and it points
    // into the local buffer, so it is copied into a string before returning.
    const std::string_view written(text, fixed_beyond(f, 3, 0, 0, text, sizeof text));
    // An F of 0.9903 would come out as 0.990 and contradict the count of readings above 0.99
    // printed beside it, so it is moved up to 0.991. An F of exactly 0.99 keeps 0.990.
    if (rule::f_above_plain(f) && written == "0.990") return "0.991";
    return std::string(written);
}

// These strings are also the values of the JSON member "antenna", so changing them changes the
// output format as well as the text.
const char* antenna_name(bool directional) { return directional ? "da" : "nda"; }

std::string tower_text(const tower_run& t) { return texts::escaped(t.tower) + " " + name_of(t.which); }

const reduced_run& reported_run(const reduced_power_report& r) {
    // The result refers into r and must not outlive it. With no run at all it is the longest run
    // with zero days, so callers test days before using its dates.
    return r.to_end.days > 0 ? r.to_end : r.longest;
}

// ==== text ===============================================================================================
void write_terms_text(std::FILE* out, const station_terms& t) {
    std::fprintf(out, "station %s", shown_name(t.station).c_str());
    // A missing transmitter drops out of the line, whereas a missing station or time zone is shown
    // as "-".
    if (!t.transmitter.empty()) std::fprintf(out, ", transmitter %s", shown_name(t.transmitter).c_str());
    std::fprintf(out, ", time zone %s, method %s\n", shown_name(t.time_zone).c_str(), t.method.c_str());
    for (const mode_terms& m : t.modes)
        std::fprintf(out, "mode %s: nominal %s kW, %s, authorized %s kW, 90 %% %s kW, 105 %% %s kW\n",
                     shown_name(m.mode).c_str(), kw_text(m.nominal_kw).c_str(), antenna_name(m.directional),
                     kw_text(m.authorized_kw).c_str(), kw_text(m.low_kw).c_str(), kw_text(m.high_kw).c_str());
}

namespace {

void antenna_text(std::FILE* out, const antenna_report& a) {
    // An unchecked monitor prints nothing, while a checked one with no runs still prints its line
    // with zeros, so a reader can tell the two apart.
    if (!a.checked) return;
    std::fprintf(
        out,
        "antenna monitor: %zu runs out of tolerance, %zu substantially at variance (%lld tower readings)\n",
        a.runs.size(), a.variance_runs(), static_cast<long long>(a.readings));
    for (const tower_run& t : a.runs) {
        std::fputs("  ", out);
        put_local(out, t.start);
        std::fputs(" to ", out);
        put_local_end(out, t.start, t.end);
        std::fputs(", ", out);
        put_minutes(out, t.minutes());
        // The unit follows the parameter: a ratio deviates in percent, a phase in degrees.
        std::fprintf(out, " min, tower %s, worst %s %s, %s\n", tower_text(t).c_str(),
                     deviation_text(t.which, t.worst_deviation).c_str(),
                     t.which == tower_parameter::ratio ? "%" : "deg",
                     t.how == severity::variance ? "at variance" : "out of tolerance");
    }
    // The blank lines around the daily table belong to it, so leaving here also leaves out the
    // closing one.
    if (a.days.empty()) return;
    std::fputs("\ndate        tower      parameter   lowest  highest\n", out);
    for (const tower_day& d : a.days) {
        put_date(out, d.date);
        std::fprintf(out, "  %-10s %-9s %8s %8s\n", shown_name(d.tower).c_str(), name_of(d.which),
                     deviation_text(d.which, d.lowest).c_str(), deviation_text(d.which, d.highest).c_str());
    }
    std::fputc('\n', out);
}

void hours_text(std::FILE* out, const mode_hours_report& h) {
    // This note comes before the test of checked, because it explains where the modes came from
    // even when no comparison with the schedule was made.
    if (h.scheduled) std::fputs("mode: no mode column; each row's mode is the schedule's\n", out);
    if (!h.checked) return;
    std::fprintf(out, "wrong mode: %zu\n", h.runs.size());
    for (const wrong_mode_run& w : h.runs) {
        std::fputs("  ", out);
        put_local(out, w.start);
        std::fputs(" to ", out);
        put_local_end(out, w.start, w.end);
        std::fputs(", ", out);
        put_minutes(out, w.minutes());
        std::fprintf(out, " min, logged %s, required %s\n", shown_name(w.logged).c_str(),
                     shown_name(w.required).c_str());
    }
}

// Finishes a line the caller has begun with "from ". The 10th and 30th days are printed whatever
// the run's length, so a run of 4 days also shows the dates on which it would reach them.
void put_run_dates(std::FILE* out, const reduced_run& run) {
    put_date(out, run.from);
    std::fputs("; 10th day ", out);
    put_date(out, run.tenth_day());
    std::fputs(", 30th day ", out);
    put_date(out, run.thirtieth_day());
}

void reduced_text(std::FILE* out, const reduced_power_report& r) {
    std::fprintf(out, "days at reduced power (more than half the readings below 90 %%): %lld\n",
                 static_cast<long long>(r.reduced_days));
    if (r.to_end.days > 0) {
        std::fprintf(out, "  %lld in a row to the end of the log, from ",
                     static_cast<long long>(r.to_end.days));
        put_run_dates(out, r.to_end);
        std::fputc('\n', out);
    }
    // When the longest run is also the one reaching the end of the log, both start on the same
    // date and the second line is skipped. With to_end.days at 0 its start date means nothing, so
    // the comparison is overridden and the longest run is printed.
    if (r.longest.days > 0 && (r.longest.from != r.to_end.from || r.to_end.days == 0)) {
        std::fprintf(out, "  longest %lld in a row, from ", static_cast<long long>(r.longest.days));
        put_run_dates(out, r.longest);
        if (r.longest.restored) {
            std::fputs("; normal power ", out);
            put_date(out, r.longest.restored_on());
        }
        std::fputc('\n', out);
    }
}

void f_text_section(std::FILE* out, const checks_report& c) {
    if (!c.f_measured || c.f.empty()) return;
    std::fputs("\nF          readings  lowest  median  highest  above 0.99  profile   change\n", out);
    for (const f_figures& f : c.f) {
        std::fprintf(out, "%-10s %8lld  %6s  %6s  %7s  %10lld", shown_name(f.mode).c_str(),
                     static_cast<long long>(f.readings), f_text(f.lowest).c_str(), f_text(f.median).c_str(),
                     f_text(f.highest).c_str(), static_cast<long long>(f.above_0_99));
        // Both branches fill 18 characters, two columns of nine, so the dashes stand under the
        // last digits of the figures. A change to one format needs the same change in the other.
        if (f.has_profile_f)
            std::fprintf(out, "  %7.3f  %+7.3f\n", f.profile_f, f.change);
        else
            std::fputs("        -        -\n", out);
    }
}

}  // namespace

void write_checks_text(std::FILE* out, const checks_report& c) {
    // Sets the checks apart from whatever the caller has written before them.
    std::fputc('\n', out);
    antenna_text(out, c.antenna);
    hours_text(out, c.hours);
    reduced_text(out, c.reduced);
    f_text_section(out, c);
}

// ==== JSON ===============================================================================================
void write_terms_json(std::FILE* out, const station_terms& t) {
    // No opening brace is written here; the caller must have written it already.
    std::fputs("\"station\": ", out);
    put_json_string(out, t.station);
    std::fputs(", \"transmitter\": ", out);
    put_json_string(out, t.transmitter);
    std::fputs(", \"time_zone\": ", out);
    put_json_string(out, t.time_zone);
    std::fprintf(out, ", \"method\": \"%s\",\n \"modes\": [", t.method.c_str());
    // The separator is empty before the first element and a comma from then on, so no comma trails
    // the last one, which JSON forbids, and an empty list comes out as []. The lists in
    // write_checks_json work the same way.
    const char* between = "";
    for (const mode_terms& m : t.modes) {
        std::fprintf(out, "%s\n  {\"mode\": ", between);
        put_json_string(out, m.mode);
        std::fprintf(out,
                     ", \"nominal_kw\": %s, \"antenna\": \"%s\", \"authorized_kw\": %s, \"low_kw\": %s, "
                     "\"high_kw\": %s}",
                     kw_text(m.nominal_kw).c_str(), antenna_name(m.directional),
                     kw_text(m.authorized_kw).c_str(), kw_text(m.low_kw).c_str(), kw_text(m.high_kw).c_str());
        between = ",";
    }
    std::fputs("],\n ", out);
}

void write_checks_json(std::FILE* out, const checks_report& c) {
    // Unlike the text sections, nothing here depends on checked or f_measured, so a program
    // reading the JSON finds the same members in any report, with empty lists where there is
    // nothing to tell.
    std::fputs(",\n \"antenna_monitor\": [", out);
    const char* between = "";
    for (const tower_run& t : c.antenna.runs) {
        std::fprintf(out, "%s\n  {\"tower\": ", between);
        put_json_string(out, t.tower);
        std::fprintf(out, ", \"parameter\": \"%s\", \"start\": \"", name_of(t.which));
        put_iso8601(out, t.start);
        std::fputs("\", \"end\": \"", out);
        put_iso8601(out, t.end);
        std::fputs("\", \"last_outside\": \"", out);
        put_iso8601(out, t.last);
        std::fputs("\", \"minutes\": ", out);
        put_minutes(out, t.minutes());
        // JSON numbers may not begin with a plus sign, so the pointer is moved past it: 5.2 is
        // formatted as +5.20 and written as 5.20. The temporary string lives until the fprintf
        // call is finished, which keeps the pointer valid.
        std::fprintf(out, ", \"worst_deviation\": %s, \"severity\": \"%s\", \"mode\": ",
                     deviation_text(t.which, t.worst_deviation).c_str() + (t.worst_deviation >= 0 ? 1 : 0),
                     name_of(t.how));
        put_json_string(out, t.mode);
        std::fputc('}', out);
        between = ",";
    }
    std::fputs("],\n \"antenna_days\": [", out);
    between = "";
    for (const tower_day& d : c.antenna.days) {
        std::fprintf(out, "%s\n  {\"date\": \"", between);
        put_date(out, d.date);
        std::fputs("\", \"tower\": ", out);
        put_json_string(out, d.tower);
        // Here the sign is looked up in the finished text, not in the value, since a day's extreme
        // can be close to zero: -0.001 is formatted as +0.00 although it is negative.
        std::string low = deviation_text(d.which, d.lowest), high = deviation_text(d.which, d.highest);
        std::fprintf(out, ", \"parameter\": \"%s\", \"lowest\": %s, \"highest\": %s, \"readings\": %lld}",
                     name_of(d.which), low.c_str() + (low[0] == '+'), high.c_str() + (high[0] == '+'),
                     static_cast<long long>(d.readings));
        between = ",";
    }
    std::fputs("],\n \"wrong_mode\": [", out);
    between = "";
    for (const wrong_mode_run& w : c.hours.runs) {
        std::fprintf(out, "%s\n  {\"start\": \"", between);
        put_iso8601(out, w.start);
        std::fputs("\", \"end\": \"", out);
        put_iso8601(out, w.end);
        std::fputs("\", \"minutes\": ", out);
        put_minutes(out, w.minutes());
        std::fputs(", \"logged\": ", out);
        put_json_string(out, w.logged);
        std::fputs(", \"required\": ", out);
        put_json_string(out, w.required);
        std::fputc('}', out);
        between = ",";
    }
    const reduced_run& run = reported_run(c.reduced);
    // With no run of reduced days the object is still written, with 0 days and empty strings for
    // its dates.
    bool any = run.days > 0;
    std::fprintf(out,
                 "],\n \"reduced_power\": {\"days\": %lld, \"from\": ", static_cast<long long>(run.days));
    put_json_date(out, any, run.from);
    std::fputs(", \"tenth_day\": ", out);
    put_json_date(out, any, run.tenth_day());
    std::fputs(", \"thirtieth_day\": ", out);
    put_json_date(out, any, run.thirtieth_day());
    std::fputs(", \"restored\": ", out);
    // A run that reaches the end of the log has not been followed by normal power, so the date
    // stays empty whenever to_end holds days.
    put_json_date(out, any && run.restored && c.reduced.to_end.days == 0, run.restored_on());
    // The reported run need not be the longest: with 4 days to the end of the log and an earlier
    // run of 12, days is 4, to_end_of_log is true and longest_days is 12.
    std::fprintf(out, ", \"to_end_of_log\": %s, \"longest_days\": %lld, \"reduced_days\": %lld},\n \"f\": [",
                 c.reduced.to_end.days > 0 ? "true" : "false", static_cast<long long>(c.reduced.longest.days),
                 static_cast<long long>(c.reduced.reduced_days));
    between = "";
    for (const f_figures& f : c.f) {
        std::fprintf(out, "%s\n  {\"mode\": ", between);
        put_json_string(out, f.mode);
        std::fprintf(
            out,
            ", \"readings\": %lld, \"lowest\": %s, \"median\": %s, \"highest\": %s, \"above_0_99\": %lld",
            static_cast<long long>(f.readings), f_text(f.lowest).c_str(), f_text(f.median).c_str(),
            f_text(f.highest).c_str(), static_cast<long long>(f.above_0_99));
        // Without an F in the profile both members are written as null, so the keys stay in place.
        // The change is printed without the forced plus sign that the text table uses.
        if (f.has_profile_f)
            std::fprintf(out, ", \"profile_f\": %.3f, \"change\": %.3f}", f.profile_f, f.change);
        else
            std::fputs(", \"profile_f\": null, \"change\": null}", out);
        between = ",";
    }
    // Closes the list of F figures only; the object itself stays open for the caller to close.
    std::fputc(']', out);
}

}  // namespace review
