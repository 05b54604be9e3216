/*
 * Writes the HTML sections of the review page for the station's terms, the time off the air, the
 * checks and the signature block. The public functions are independent of one another and write
 * whole elements, so the caller decides where on the page they stand. Tables are built from a few
 * small helpers: a head that leaves the body open, cells that escape their text, and an end that
 * closes both. Powers, deviations and F come formatted from the functions shared with the text and
 * JSON output, so the page shows the same digits.
 */
#include "review/checks_page.h"

#include "review/checks_output.h"
#include "review/markup.h"
#include "review/page_cells.h"
#include "review/review_output.h"
#include "review/time_text.h"

namespace review {

namespace {

// The text is escaped, so names from the log or profile can be passed as they are. The class goes
// out unescaped and has to be a plain constant; null means no class attribute.
void cell(std::FILE* out, std::string_view text, const char* cls = nullptr) {
    if (cls)
        std::fprintf(out, "<td class=\"%s\">", cls);
    else
        std::fputs("<td>", out);
    put_escaped(out, text);
    std::fputs("</td>", out);
}

// A table's head, repeated on every printed page it runs over.
void table_head(std::FILE* out, const char* cls, std::initializer_list<const char*> headings) {
    // Leaves the tbody open, so each call has to be matched by table_end after the rows. Rows must
    // have as many cells as there are headings. Class and headings are written without escaping
    // and are meant for literals.
    std::fprintf(out, "<table class=\"%s\">\n<thead><tr>", cls);
    for (const char* h : headings) std::fprintf(out, "<th>%s</th>", h);
    std::fputs("</tr></thead>\n<tbody>\n", out);
}

// Also closes the terms table, which has no head and opens its own tbody.
void table_end(std::FILE* out) { std::fputs("</tbody>\n</table>\n", out); }

// Returns the name unescaped, unlike the function of the same name in the text output, because
// cell escapes it later and doing both would show the escapes to the reader.
std::string shown_name(const std::string& mode) { return mode.empty() ? "-" : mode; }

void put_antenna(std::FILE* out, const antenna_report& a) {
    // Without a check the heading is left out too, so the page does not suggest that readings were
    // judged.
    if (!a.checked) return;
    std::fputs("<h2>Antenna monitor</h2>\n", out);
    // The percent signs are doubled because this text is a printf format.
    std::fprintf(
        out,
        "<p>%lld tower readings against the licence: a ratio within 5 %% of its licensed value and a phase "
        "within 3 degrees (47 CFR 73.62); past 15 %% or 10 degrees the pattern is substantially at "
        "variance.</p>\n",
        static_cast<long long>(a.readings));
    if (a.runs.empty()) {
        std::fputs("<p>None out of tolerance.</p>\n", out);
    } else {
        table_head(out, "antenna",
                   {"tower", "parameter", "start", "end", "minutes", "worst deviation", "severity", "mode"});
        for (const tower_run& t : a.runs) {
            // The row's class separates the two severities for the style sheet; the severity cell
            // says the same in words.
            std::fprintf(out, "<tr class=\"%s\">", t.how == severity::variance ? "variance" : "outside");
            cell(out, t.tower);
            cell(out, name_of(t.which));
            put_time_cell(out, t.start);
            put_time_cell(out, t.end);
            put_minutes_cell(out, t.minutes());
            // The unit is added here since deviation_text returns only the number. The joined
            // string is a temporary that lives until cell returns, so the view passed to it stays
            // valid.
            cell(out,
                 deviation_text(t.which, t.worst_deviation) +
                     (t.which == tower_parameter::ratio ? " %" : " deg"),
                 "number");
            cell(out, t.how == severity::variance ? "substantially at variance" : "out of tolerance");
            cell(out, shown_name(t.mode));
            std::fputs("</tr>\n", out);
        }
        table_end(out);
    }
    // The daily table is independent of the runs: it follows the sentence saying that none was out
    // of tolerance just as it follows a table of runs.
    if (a.days.empty()) return;
    table_head(out, "tower-days", {"date", "tower", "parameter", "readings", "lowest", "highest"});
    for (const tower_day& d : a.days) {
        // This cell is written by hand because put_date prints straight to the stream and gives no
        // text to hand to cell.
        std::fputs("<tr><td class=\"date\">", out);
        put_date(out, d.date);
        std::fputs("</td>", out);
        cell(out, d.tower);
        cell(out, name_of(d.which));
        std::fprintf(out, "<td class=\"number\">%lld</td>", static_cast<long long>(d.readings));
        cell(out, deviation_text(d.which, d.lowest), "number");
        cell(out, deviation_text(d.which, d.highest), "number");
        std::fputs("</tr>\n", out);
    }
    table_end(out);
}

void put_off_air_table(std::FILE* out, const std::vector<off_air>& off) {
    std::fputs("<h2>Off the air</h2>\n", out);
    // An empty list is stated as "None." under the heading, so this section appears on the page in
    // either case.
    if (off.empty()) {
        std::fputs("<p>None.</p>\n", out);
        return;
    }
    table_head(out, "off-air", {"from", "to", "minutes"});
    for (const off_air& o : off) {
        std::fputs("<tr>", out);
        put_time_cell(out, o.start);
        put_time_cell(out, o.end);
        put_minutes_cell(out, o.minutes());
        std::fputs("</tr>\n", out);
    }
    table_end(out);
}

void put_hours(std::FILE* out, const mode_hours_report& h) {
    // The section appears if the modes were checked or if they were taken from the schedule; only
    // when neither holds is it left out.
    if (!h.checked && !h.scheduled) return;
    std::fputs("<h2>Mode at the licence's hours</h2>\n", out);
    if (h.scheduled)
        std::fputs(
            "<p>The log has no mode column: each reading is judged in the mode the schedule requires.</p>\n",
            out);
    // With modes taken from the schedule and no check made, the section ends after its note, and
    // the sentence below about every reading being in the required mode is not claimed.
    if (!h.checked) return;
    if (h.runs.empty()) {
        std::fputs("<p>Every reading in the mode the schedule requires (47 CFR 73.1560(a)(2)).</p>\n", out);
        return;
    }
    table_head(out, "wrong-mode", {"start", "end", "minutes", "logged", "required"});
    for (const wrong_mode_run& w : h.runs) {
        std::fputs("<tr class=\"outside\">", out);
        put_time_cell(out, w.start);
        put_time_cell(out, w.end);
        put_minutes_cell(out, w.minutes());
        cell(out, shown_name(w.logged));
        cell(out, shown_name(w.required));
        std::fputs("</tr>\n", out);
    }
    table_end(out);
}

void put_reduced(std::FILE* out, const reduced_power_report& r) {
    std::fputs("<h2>Reduced power</h2>\n<p>", out);
    std::fprintf(out, "Days on which more than half the usable readings were below 90 %%: %lld.",
                 static_cast<long long>(r.reduced_days));
    // The page describes one run only, where the text output may list two. If the log ends in a
    // run of 3 days and an earlier one lasted 12, the 3 days are described here.
    const reduced_run& run = reported_run(r);
    if (run.days > 0) {
        std::fprintf(out, " %s %lld days in a row from ",
                     r.to_end.days > 0 ? "To the end of the log," : "Longest run,",
                     static_cast<long long>(run.days));
        put_date(out, run.from);
        std::fputs("; the FCC is to be told by its 10th day, ", out);
        put_date(out, run.tenth_day());
        std::fputs(", and operation past its 30th day, ", out);
        put_date(out, run.thirtieth_day());
        std::fputs(", needs a request (47 CFR 73.1560(d)).", out);
        // A run reaching the end of the log has no return to normal power to report, so the
        // sentence is kept for an earlier run that was restored.
        if (run.restored && r.to_end.days == 0) {
            std::fputs(" Normal power ", out);
            put_date(out, run.restored_on());
            std::fputc('.', out);
        }
    }
    std::fputs("</p>\n", out);
}

void put_f(std::FILE* out, const checks_report& c) {
    // Both conditions are tested before the heading, so no empty table is started.
    if (!c.f_measured || c.f.empty()) return;
    std::fputs("<h2>F by mode</h2>\n", out);
    table_head(out, "f",
               {"mode", "readings", "lowest", "median", "highest", "above 0.99", "profile F", "change"});
    for (const f_figures& f : c.f) {
        std::fputs("<tr>", out);
        cell(out, shown_name(f.mode));
        std::fprintf(out, "<td class=\"number\">%lld</td>", static_cast<long long>(f.readings));
        cell(out, f_text(f.lowest), "number");
        cell(out, f_text(f.median), "number");
        cell(out, f_text(f.highest), "number");
        std::fprintf(out, "<td class=\"number\">%lld</td>", static_cast<long long>(f.above_0_99));
        if (f.has_profile_f) {
            std::fprintf(out, "<td class=\"number\">%.3f</td><td class=\"number\">%+.3f</td>", f.profile_f,
                         f.change);
        } else {
            // Two empty cells stand in for the missing profile F and its change, keeping the row
            // at the eight columns of the head.
            std::fputs("<td></td><td></td>", out);
        }
        std::fputs("</tr>\n", out);
    }
    table_end(out);
}

}  // namespace

void put_terms_html(std::FILE* out, const station_terms& t, const record_source& source) {
    std::fputs("<table class=\"terms\">\n<tbody>\n", out);
    // The row's name is written as it stands and only the value is escaped, so names should stay
    // literals.
    auto row = [&](const char* name, std::string_view value) {
        std::fprintf(out, "<tr><th>%s</th>", name);
        cell(out, value);
        std::fputs("</tr>\n", out);
    };
    // The choice between "-" and the station's name yields a temporary string, which lasts until
    // the call to row is over; the view must not be kept beyond that.
    row("station", t.station.empty() ? "-" : t.station);
    row("transmitter", t.transmitter.empty() ? "-" : t.transmitter);
    row("time zone", t.time_zone);
    row("method", t.method);
    // The rows on the program and the time of making are left out when the source does not give
    // them, rather than shown as "-".
    if (!source.version.empty()) row("program", std::string("TELVANIX ") + std::string(source.version));
    if (!source.made.empty()) row("made", source.made);
    table_end(out);
    // The headings are printed as %s arguments, not as a format, so their percent signs stay
    // single.
    table_head(out, "modes", {"mode", "nominal kW", "antenna", "authorized kW", "90 % kW", "105 % kW"});
    for (const mode_terms& m : t.modes) {
        std::fputs("<tr>", out);
        cell(out, shown_name(m.mode));
        cell(out, kw_text(m.nominal_kw), "number");
        cell(out, antenna_name(m.directional));
        cell(out, kw_text(m.authorized_kw), "number");
        cell(out, kw_text(m.low_kw), "number");
        cell(out, kw_text(m.high_kw), "number");
        std::fputs("</tr>\n", out);
    }
    table_end(out);
    // The file list is optional: a null pointer and an empty list both end the terms here. The
    // pointer has to be tested first.
    if (!source.files || source.files->empty()) return;
    table_head(out, "files", {"file read", "rows", "first", "last"});
    for (const file_read& f : *source.files) {
        std::fputs("<tr>", out);
        cell(out, f.name);
        std::fprintf(out, "<td class=\"number\">%lld</td>", static_cast<long long>(f.rows));
        // A file without any time, such as one with no rows, gets two empty cells instead of dates
        // that were not read.
        if (f.has_time) {
            put_time_cell(out, f.first);
            put_time_cell(out, f.last);
        } else {
            std::fputs("<td></td><td></td>", out);
        }
        std::fputs("</tr>\n", out);
    }
    table_end(out);
}

void put_off_air_html(std::FILE* out, const checks_report& c) { put_off_air_table(out, c.off); }

void put_checks_html(std::FILE* out, const checks_report& c) {
    // The sections follow the order of the text output. They read only the report, so moving one
    // changes the page's layout and nothing else.
    put_antenna(out, c.antenna);
    put_hours(out, c.hours);
    put_reduced(out, c.reduced);
    put_f(out, c);
}

// 47 CFR 73.1870(c)(3): the chief operator reviews the records, dates and signs them, and starts any
// corrective action. In print the block keeps together, with lines to write on.
void put_sign_block(std::FILE* out) {
    // Fixed text with no data in it, so fputs is enough. The two divs with empty spans at the end
    // are further lines for the corrective action.
    std::fputs(
        "<section class=\"sign\">\n<h2>Review by the chief operator</h2>\n"
        "<p>The records reviewed and the station's operation verified against its authorization; any "
        "corrective action started is entered below (47 CFR 73.1870(c)(3)).</p>\n"
        "<div class=\"line\"><span>Reviewed by</span></div>\n"
        "<div class=\"line\"><span>Date</span></div>\n"
        "<div class=\"line\"><span>Signature</span></div>\n"
        "<div class=\"line\"><span>Corrective action taken</span></div>\n"
        "<div class=\"line\"><span></span></div>\n"
        "<div class=\"line\"><span></span></div>\n"
        "</section>\n",
        out);
}

}  // namespace review
