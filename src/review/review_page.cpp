/*
 * Writes a report as one HTML document, from the doctype to the closing tag, in a single pass over
 * the stream. write_page sets the order of the sections and hands each to a helper that opens and
 * closes its own elements, so a section can be moved or left out without unbalancing the rest. The
 * heading carries what the report does not know: the names, the paper size and the optional
 * checks, which add sections of their own and the block to sign. Free text from the log or the
 * caller is escaped on its way out, while fixed words and numbers are written directly.
 */
#include "review/review_page.h"

#include "review/chart_svg.h"
#include "review/markup.h"
#include "review/page_cells.h"
#include "review/review_output.h"
#include "review/time_text.h"

namespace review {

namespace {

// The page's whole style: nothing is loaded from outside. On paper the chart takes the width of the
// page, no table row is split across two, a table's head is repeated on every page and no date breaks.
constexpr const char* style =
    "body { font-family: sans-serif; font-size: 14px; color: #1a1a1a; margin: 16px; }\n"
    "h1 { font-size: 20px; margin: 0 0 4px 0; }\n"
    "h2 { font-size: 16px; margin: 18px 0 6px 0; }\n"
    "p.heading { margin: 0 0 8px 0; }\n"
    "table { border-collapse: collapse; margin-bottom: 8px; }\n"
    "th, td { border: 1px solid #b0b0b0; padding: 2px 8px; text-align: left; }\n"
    "td.number { text-align: right; font-variant-numeric: tabular-nums; }\n"
    "tr.outside td { background: #fde3dc; }\n"
    "svg.chart { display: block; max-width: 100%; height: auto; }\n"
    "svg.chart text { font-family: sans-serif; font-size: 11px; fill: #1a1a1a; }\n"
    "svg.chart text.label { font-size: 10px; }\n"
    "td.date, span.stamp { white-space: nowrap; }\n"
    "table.excursions { font-size: 12px; }\n"
    "table.excursions th, table.excursions td { padding: 2px 4px; }\n"
    "tr.variance td { background: #f8b4a6; }\n"
    "table.terms th { text-align: left; font-weight: normal; color: #555555; }\n"
    "thead { display: table-header-group; }\n"
    "section.sign { margin-top: 24px; break-inside: avoid; }\n"
    "section.sign div.line { border-bottom: 1px solid #1a1a1a; height: 32px; margin: 0 0 4px 0; max-width: "
    "640px; }\n"
    "section.sign div.line span { font-size: 12px; color: #555555; }\n"
    "@media print {\n"
    "  body { margin: 0; font-size: 10pt; }\n"
    "  svg.chart { width: 100%; height: auto; }\n"
    "  tr { break-inside: avoid; }\n"
    "  h2 { break-after: avoid; }\n"
    "}\n";

// Writes the cell even when there is no reading, only empty, so that the columns after it keep
// their places.
void put_reading_cell(std::FILE* out, const reading_at& r) {
    // Four of these stand in an excursion's row: the cell may break between the percent, the date and
    // the time, never inside one, so that the table keeps to the paper's width.
    std::fputs("<td class=\"reading\">", out);
    if (r.present) {
        // The stamp class forbids a line break, which keeps the figure and its percent sign
        // together. The break is left possible at the blanks around "at".
        std::fputs("<span class=\"stamp\">", out);
        put_percent(out, r.percent);
        std::fputs(" %</span> at ", out);
        put_local_html(out, r.at);
    }
    std::fputs("</td>", out);
}

void put_heading(std::FILE* out, const report& r, const page_heading& h) {
    std::fputs("<h1>Operating power review", out);
    // A name that is not known is left out along with its label or colon, so no bare "Transmitter"
    // or trailing colon is printed.
    if (!h.station.empty()) {
        std::fputs(": ", out);
        put_escaped(out, h.station);
    }
    std::fputs("</h1>\n<p class=\"heading\">", out);
    if (!h.transmitter.empty()) {
        std::fputs("Transmitter ", out);
        put_escaped(out, h.transmitter);
        std::fputs(". ", out);
    }
    if (r.empty) {
        // This branch closes the paragraph itself before returning, since the closing tag on the
        // normal path is never reached. The first and last times are not read for an empty report.
        std::fputs("The log holds no row.</p>\n", out);
        return;
    }
    std::fputs("Period ", out);
    put_iso8601(out, r.first);
    std::fputs(" to ", out);
    put_iso8601(out, r.last);
    std::fputs(
        ". The operating power is held within 90 to 105 % of the authorized power "
        "(47 CFR 73.1560).</p>\n",
        out);
}

// The counts of the week at a glance, the checks' findings beside the power's where the station has them.
void put_summary(std::FILE* out, const report& r, const checks_report* checks) {
    // The pointer is tested first, so both flags are false without the checks. Each flag governs a
    // heading and its cell below, which keeps the two rows of that table in step.
    const bool antenna = checks && checks->antenna.checked, hours = checks && checks->hours.checked;
    std::fputs(
        "<h2>Summary</h2>\n<table class=\"summary\">\n"
        "<tr><th>readings</th><th>within</th><th>outside</th><th>missing</th><th>off</th><th>refused</th>"
        "<th>excursions</th><th>gaps</th><th>days in a row below 90 %</th></tr>\n<tr>",
        out);
    // The order of this list is the order of the first six headings. A count added to one has to
    // be added to the other at the same place.
    for (long long n : {r.readings, r.within, r.outside, r.missing, r.off, r.refused})
        put_number_cell(out, n);
    put_number_cell(out, static_cast<long long>(r.excursions.size()));
    put_number_cell(out, static_cast<long long>(r.gaps.size()));
    // This cell is opened by hand because it may hold a date after the number: "3, from" and the
    // first day of the run, or just "0".
    std::fprintf(out, "<td>%lld", static_cast<long long>(r.below_days));
    if (r.below_days > 0) {
        std::fputs(", from ", out);
        put_date(out, r.below_first);
    }
    std::fputs("</td></tr>\n</table>\n", out);
    if (checks) {
        // A table of its own, so that the summary keeps to the paper's width.
        std::fputs("<table class=\"summary\">\n<tr>", out);
        if (antenna) std::fputs("<th>antenna-monitor runs</th>", out);
        if (hours) std::fputs("<th>wrong-mode runs</th>", out);
        // The reduced-power days have no condition, so the table has at least one column even when
        // neither of the other two checks was made.
        std::fputs("<th>reduced-power days</th></tr>\n<tr>", out);
        if (antenna) put_number_cell(out, static_cast<long long>(checks->antenna.runs.size()));
        if (hours) put_number_cell(out, static_cast<long long>(checks->hours.runs.size()));
        put_number_cell(out, static_cast<long long>(checks->reduced.reduced_days));
        std::fputs("</tr>\n</table>\n", out);
    }
    char step[number_chars], gap_length[number_chars];
    // Both texts end with a terminator and can be printed with %s below. The same formatter serves
    // the terminal text, so the page and the text tell a step in the same words.
    format_step(r.median_step, step);
    format_step(r.gap_seconds, gap_length);
    std::fprintf(out,
                 "<p>A reading every %s as a rule; a gap is a stretch of more than %s without one.</p>\n",
                 step, gap_length);
    if (r.readings == 0) std::fprintf(out, "<p class=\"warning\">%s.</p>\n", no_usable_reading);
    if (!r.stopped.empty()) {
        std::fputs("<p class=\"warning\">Stopped: ", out);
        // The reason may quote what the log holds, so it is escaped, as are the refusals further
        // down. The fixed ending after it needs no escaping.
        put_escaped(out, r.stopped);
        std::fprintf(out, "; %s.</p>\n", not_read_on);
    }
    if (!r.empty) {
        std::fputs("<p>The usable readings cover ", out);
        put_hours(out, r.covered_hours());
        std::fputs(" of the period's ", out);
        put_hours(out, r.period_hours());
        std::fputs(" hours.</p>\n", out);
    }
    if (r.has_other)
        std::fprintf(out, "<p>Rows of another transmitter in the log (other), not reviewed: %lld.</p>\n",
                     static_cast<long long>(r.other));
    if (r.without_f > 0)
        std::fprintf(out, "<p>Judged without F (no plate voltage or current logged): %lld.</p>\n",
                     static_cast<long long>(r.without_f));
    // The list is opened only when it will have an item, since an empty one would leave its
    // heading with nothing beneath.
    if (!r.refusals.empty()) {
        std::fputs("<p>Rows refused:</p>\n<ul class=\"refused\">\n", out);
        for (const std::string& why : r.refusals) {
            std::fputs("<li>", out);
            put_escaped(out, why);
            std::fputs("</li>\n", out);
        }
        std::fputs("</ul>\n", out);
    }
}

void put_excursions(std::FILE* out, const report& r) {
    std::fputs("<h2>Excursions</h2>\n", out);
    if (r.excursions.empty()) {
        std::fputs("<p>None: every reading within 90 to 105 %.</p>\n", out);
        return;
    }
    // Twelve headings, and each row below writes twelve cells in the same order. The head is in a
    // thead because the style has it repeated on every printed page.
    std::fputs(
        "<table class=\"excursions\">\n<thead><tr><th>#</th><th>start</th><th>end</th><th>minutes</th>"
        "<th>side</th><th>worst %</th><th>mode</th><th>ended</th><th>reading before</th>"
        "<th>first outside</th><th>last outside</th><th>reading after</th></tr></thead>\n<tbody>\n",
        out);
    int number = 0;
    for (const excursion& e : r.excursions) {
        // The number is raised before it is printed, so rows count from 1 in the report's order.
        // The class on the row gives it its tint through the style.
        std::fprintf(out, "<tr class=\"outside\"><td class=\"number\">%d</td>", ++number);
        put_time_cell(out, e.start);
        put_time_cell(out, e.end);
        put_minutes_cell(out, e.minutes());
        std::fprintf(out, "<td>%s</td>", name_of(e.which));
        put_percent_cell(out, e.worst_percent);
        std::fputs("<td>", out);
        // Two escapes apply, for two purposes: shown_mode makes the name readable for a person,
        // and put_escaped then makes the result fit for markup.
        put_escaped(out, shown_mode(r, e.mode));
        if (e.crosses_mode) {
            std::fputs(" to ", out);
            put_escaped(out, shown_mode(r, e.last_mode));
        }
        std::fprintf(out, "</td><td>%s</td>", name_of(e.how));
        put_reading_cell(out, e.before);
        // The excursion holds its first and last readings outside as a time and a percentage
        // apart. They are put together here as present readings, so that all four cells share one
        // layout.
        put_reading_cell(out, {true, e.start, e.first_percent});
        put_reading_cell(out, {true, e.last, e.last_percent});
        put_reading_cell(out, e.after);
        std::fputs("</tr>\n", out);
    }
    std::fputs("</tbody>\n</table>\n", out);
}

void put_gaps(std::FILE* out, const report& r) {
    std::fputs("<h2>Gaps</h2>\n", out);
    if (r.gaps.empty()) {
        std::fputs("<p>None.</p>\n", out);
        return;
    }
    std::fputs(
        "<table class=\"gaps\">\n<thead><tr><th>from</th><th>to</th><th>minutes</th></tr></thead>\n<tbody>\n",
        out);
    for (const gap& g : r.gaps) {
        std::fputs("<tr>", out);
        // Both times are written in full, unlike the terminal text, which drops the date of an end
        // on the same day.
        put_time_cell(out, g.start);
        put_time_cell(out, g.end);
        put_minutes_cell(out, g.minutes());
        std::fputs("</tr>\n", out);
    }
    std::fputs("</tbody>\n</table>\n", out);
}

// There is no separate wording for an empty list: the table then stands with its head alone.
void put_days(std::FILE* out, const report& r) {
    std::fputs(
        "<h2>Days</h2>\n<table class=\"days\">\n<thead><tr><th>date</th><th>mode</th><th>readings</th>"
        "<th>lowest %</th><th>mean %</th><th>highest %</th></tr></thead>\n<tbody>\n",
        out);
    for (const day_figures& d : r.days) {
        std::fputs("<tr><td class=\"date\">", out);
        put_date(out, d.date);
        std::fputs("</td><td>", out);
        put_escaped(out, shown_mode(r, d.mode));
        std::fputs("</td>", out);
        put_number_cell(out, static_cast<long long>(d.readings));
        put_percent_cell(out, d.lowest);
        // The mean is worked out by the day's own figures at the time of writing, as in the text
        // and the JSON, and gets the same two decimals as the lowest and highest.
        put_percent_cell(out, d.mean());
        put_percent_cell(out, d.highest);
        std::fputs("</tr>\n", out);
    }
    std::fputs("</tbody>\n</table>\n", out);
}

}  // namespace

void write_page(std::FILE* out, const report& r, const page_heading& heading) {
    std::fputs(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>Operating power "
        "review",
        out);
    // The station stands in the title as well as in the visible heading, and is escaped in both
    // places.
    if (!heading.station.empty()) {
        std::fputs(": ", out);
        put_escaped(out, heading.station);
    }
    // The style goes in as an argument and not as part of the format, because it contains percent
    // signs such as "100%" that fprintf would take for conversions. The page rule follows it
    // separately, since the paper size is known only at run time; any value but a4 gives letter.
    std::fprintf(out, "</title>\n<style>\n%s@page { size: %s; margin: 0.5in; }\n</style>\n</head>\n<body>\n",
                 style, heading.paper == paper::a4 ? "A4" : "letter");
    put_heading(out, r, heading);
    if (heading.checks) put_terms_html(out, heading.checks->terms, heading.source);
    put_summary(out, r, heading.checks);
    // An empty report has no period to draw, so the chart and its heading are left out together.
    // The tables after it are still written and say that there is nothing in them.
    if (!r.empty) {
        std::fputs("<h2>Percent of authorized power</h2>\n", out);
        write_chart_svg(out, r, heading.checks);
    }
    put_excursions(out, r);
    put_gaps(out, r);
    if (heading.checks) put_off_air_html(out, *heading.checks);
    put_days(out, r);
    // The checks' sections follow the power's, and the block to sign comes last so that the
    // signature stands below all that it covers.
    if (heading.checks) {
        put_checks_html(out, *heading.checks);
        put_sign_block(out);
    }
    std::fputs("</body>\n</html>\n", out);
}

}  // namespace review
