#include "review/chart_svg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "review/markup.h"
#include "review/review_output.h"
#include "review/time_text.h"
#include "rule/figure_text.h"
#include "rule/rule.h"
#include "text/numbers.h"

namespace review {

namespace {

// ==== the layout, in the SVG's own units (a pixel each on the screen) =====================================
constexpr double svg_width = 1000, svg_height = 368;
constexpr double plot_x = 56, plot_y = 44, plot_width = 900, plot_height = 240;
constexpr double mode_strip_y = plot_y + plot_height + 4, mode_strip_height = 8;
constexpr double time_label_y = mode_strip_y + mode_strip_height + 14;
constexpr double narrowest_band = 3;  // an excursion of one reading still shows
constexpr int most_time_ticks = 10;
// The steps between times on the axis, the first that gives no more ticks than the most is taken.
constexpr std::int64_t hour = 3600, day = 24 * hour;
constexpr std::int64_t time_steps[] = {hour,    2 * hour, 3 * hour, 6 * hour, 12 * hour, day,      2 * day,
                                       7 * day, 14 * day, 30 * day, 61 * day, 91 * day,  365 * day};
constexpr double label_rows[] = {plot_y - 22, plot_y - 8};
constexpr double label_char_width = 6.2;  // of the labels' 10 px type, a little more than its widest digit
constexpr double label_room = 4;          // between two labels on a row
constexpr int most_midnights = 62;        // beyond them the lines would grey the plot
constexpr double legend_y = svg_height - 24;
// The modes' keys: rows of this many under the marks' keys, as many rows as hold the most; the rest counted.
constexpr std::size_t legend_per_row = 8, most_legend_entries = 3 * legend_per_row;
constexpr double legend_row_height = 12, legend_entry_width = 110;

std::size_t legend_rows(const report& r) {
    const std::size_t entries = std::clamp<std::size_t>(r.modes.size(), 1, most_legend_entries);
    return (entries + legend_per_row - 1) / legend_per_row;
}

constexpr const char* mode_colours[] = {"#c6dbef", "#fdd0a2", "#c7e9c0", "#dadaeb", "#fcbba1", "#d9d9d9"};

struct scale {
    double t0, t1;  // the period, UTC seconds
    double lo, hi;  // the percent at the bottom and the top of the plot
    double x(double utc) const { return t1 > t0 ? plot_x + (utc - t0) / (t1 - t0) * plot_width : plot_x; }
    double y(double percent) const {
        double p = std::clamp(percent, lo, hi);
        return plot_y + (hi - p) / (hi - lo) * plot_height;
    }
};

// A coordinate with one decimal, as "%.1f" writes it.
void append_tenths(std::string& text, double value) {
    char figure[32];
    auto [end, failed] = write_fixed(figure, figure + sizeof figure, value, 1);
    if (failed != std::errc()) end = figure + std::snprintf(figure, sizeof figure, "%.1f", value);
    text.append(figure, end);
}

// Whole steps of 5 % that hold every reading and the band with some room; readings far off (a unit
// typed wrong) are held to 0 to 200 % so that the band stays readable.
scale scale_of(const report& r) {
    double lowest = 90, highest = 105;
    const chart& c = r.plot;
    for (int i = 0; i < c.used(); ++i)
        if (c[i].readings) {
            lowest = std::min(lowest, static_cast<double>(c[i].lowest));
            highest = std::max(highest, static_cast<double>(c[i].highest));
        }
    scale s{static_cast<double>(r.first.utc), static_cast<double>(r.last.utc), 0, 0};
    s.lo = std::max(0.0, std::min(85.0, 5 * std::floor(lowest / 5)));
    s.hi = std::min(200.0, std::max(110.0, 5 * std::ceil(highest / 5)));
    return s;
}

// The station's offset at an instant, as the reading nearest before it had it.
int offset_at(const report& r, double utc) {
    int offset = r.first.offset;
    const chart& c = r.plot;
    for (int i = 0; i < c.used() && static_cast<double>(c[i].first_utc) <= utc; ++i)
        if (c[i].readings) offset = c[i].offset;
    return offset;
}

double tick_step(const scale& s) {
    for (double step : {5.0, 10.0, 20.0, 50.0})
        if ((s.hi - s.lo) / step <= 10) return step;
    return 100;
}

// ==== the parts ==========================================================================================
void put_percent_axis(std::FILE* out, const scale& s) {
    std::fprintf(out,
                 "<rect id=\"plot\" x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"%s\"/>\n",
                 plot_x, plot_y, plot_width, plot_height, chart_colour::plot);
    double step = tick_step(s);
    for (double p = s.lo; p <= s.hi + 1e-9; p += step) {
        double y = std::round(s.y(p)) + 0.5;
        std::fprintf(out,
                     "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#ffffff\"/>"
                     "<text class=\"tick\" x=\"%.0f\" y=\"%.1f\" text-anchor=\"end\">%.0f %%</text>\n",
                     plot_x, y, plot_x + plot_width, y, plot_x - 6, y + 4, p);
    }
}

// Ticks on whole steps of the station's clock: midnights for a week, hours for a day.
void put_time_axis(std::FILE* out, const report& r, const scale& s) {
    // Past the longest step, whole numbers of years: however long the log, no more ticks than the most.
    const std::int64_t span = r.last.utc - r.first.utc;
    const std::int64_t longest = time_steps[std::size(time_steps) - 1];
    std::int64_t step = (span / most_time_ticks / longest + 1) * longest;
    for (std::int64_t candidate : time_steps)
        if (span / candidate <= most_time_ticks) {
            step = candidate;
            break;
        }
    std::int64_t first_local = r.first.utc + r.first.offset;
    std::int64_t last_local = r.last.utc + r.last.offset;
    // The first whole step at or after the first reading, before 1970 as after it.
    for (std::int64_t local = texts::floor_div(first_local + step - 1, step) * step; local <= last_local;
         local += step) {
        // The tick is on the clock of its own day: midnight stays midnight in daylight time.
        int offset = offset_at(r, static_cast<double>(local - r.first.offset));
        std::int64_t tick = local - offset;
        if (tick < r.first.utc || tick > r.last.utc) continue;
        auto utc = static_cast<double>(tick);
        char when[time_chars];
        int n = format_local({tick, offset}, when);
        double x = s.x(utc);
        std::fprintf(out,
                     "<line x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\" stroke=\"#555555\"/>"
                     "<text class=\"tick\" x=\"%.1f\" y=\"%.0f\" text-anchor=\"middle\">%.10s"
                     "<tspan x=\"%.1f\" dy=\"12\">%.*s</tspan></text>\n",
                     x, plot_y + plot_height, x, plot_y + plot_height + 3, x, time_label_y, when, x,
                     n > 11 ? n - 11 : 0, when + 11);
    }
}

void put_bounds(std::FILE* out, const scale& s) {
    for (double p : {rule::lowest_percent, rule::highest_percent}) {
        // On a pixel's middle, so that the line is one row of its own colour.
        double y = std::round(s.y(p)) + 0.5;
        std::fprintf(out,
                     "<line class=\"bound\" x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"%s\"/>"
                     "<text class=\"tick\" x=\"%.0f\" y=\"%.1f\" fill=\"%s\">%.0f %%</text>\n",
                     plot_x, y, plot_x + plot_width, y, chart_colour::bound, plot_x + plot_width + 3, y + 4,
                     chart_colour::bound, p);
    }
}

// A band from a time to a time, never narrower than the narrowest; bands that touch are drawn as one.
class bands {
public:
    bands(std::FILE* out, const char* colour, const char* cls) : out_(out), colour_(colour), class_(cls) {}
    ~bands() { flush(); }
    bands(const bands&) = delete;
    bands& operator=(const bands&) = delete;
    void add(double x0, double x1) {
        if (x1 - x0 < narrowest_band) {
            double middle = (x0 + x1) / 2;
            x0 = middle - narrowest_band / 2;
            x1 = middle + narrowest_band / 2;
        }
        x0 = std::max(x0, plot_x);
        x1 = std::min(x1, plot_x + plot_width);
        if (open_ && x0 <= right_ + 0.5) {
            right_ = std::max(right_, x1);
            return;
        }
        flush();
        open_ = true;
        left_ = x0;
        right_ = x1;
    }

private:
    void flush() {
        if (!open_) return;
        std::fprintf(
            out_, "<rect class=\"%s\" x=\"%.1f\" y=\"%.0f\" width=\"%.1f\" height=\"%.0f\" fill=\"%s\"/>\n",
            class_, left_, plot_y, right_ - left_, plot_height, colour_);
        open_ = false;
    }
    std::FILE* out_;
    const char* colour_;
    const char* class_;
    bool open_ = false;
    double left_ = 0, right_ = 0;
};

void put_gaps(std::FILE* out, const report& r, const scale& s) {
    bands b(out, chart_colour::gap, "gap");
    for (const gap& g : r.gaps)
        b.add(s.x(static_cast<double>(g.start.utc)), s.x(static_cast<double>(g.end.utc)));
}

void put_excursions(std::FILE* out, const report& r, const scale& s) {
    for (side which : {side::below, side::above}) {
        bands b(out, which == side::below ? chart_colour::excursion : chart_colour::excursion_above,
                "excursion");
        for (const excursion& e : r.excursions)
            if (e.which == which)
                b.add(s.x(static_cast<double>(e.start.utc)), s.x(static_cast<double>(e.end.utc)));
    }
    // Each label on the first of the two rows where it has room, "3: 10:15" if it fits, else "3" alone.
    // One that fits nowhere joins the label last placed, which then names the numbers it covers ("3-9"),
    // so that every excursion's number stands over the chart, keyed to the table.
    struct label {
        int first, last;
        double left, right;
        std::size_t row;
        char text[time_chars + 8];
    };
    std::vector<label> labels;
    double right_edge[std::size(label_rows)];
    for (double& edge : right_edge) edge = -1e9;
    int number = 0;
    for (const excursion& e : r.excursions) {
        ++number;
        char when[time_chars], text[time_chars + 8];
        format_local(e.start, when);
        double x = s.x(static_cast<double>(e.start.utc));
        bool placed = false;
        for (bool with_time : {true, false}) {
            int n = with_time ? std::snprintf(text, sizeof text, "%d: %s", number, when + 11)
                              : std::snprintf(text, sizeof text, "%d", number);
            double half = n * label_char_width / 2;
            double centre = std::clamp(x, half, svg_width - half);
            for (std::size_t row = 0; row < std::size(label_rows) && !placed; ++row) {
                if (centre - half < right_edge[row] + label_room) continue;
                labels.push_back({number, number, centre - half, centre + half, row, {}});
                std::memcpy(labels.back().text, text, sizeof text);
                right_edge[row] = centre + half;
                placed = true;
            }
            if (placed) break;
        }
        if (placed || labels.empty()) continue;
        // The range grows to the right from the last label's left edge, held within the chart and clear of
        // the label before it on its row.
        label& last = labels.back();
        int n = std::snprintf(text, sizeof text, "%d-%d", last.first, number);
        double width = n * label_char_width;
        double left = std::min(last.left, svg_width - width);
        double before = -1e9;
        for (const label& l : labels)
            if (&l != &last && l.row == last.row) before = std::max(before, l.right);
        if (left < before + label_room) continue;  // no room even so: its number is in the table alone
        last.last = number;
        last.left = left;
        last.right = left + width;
        std::memcpy(last.text, text, sizeof text);
        right_edge[last.row] = last.right;
    }
    for (const label& l : labels)
        std::fprintf(out, "<text class=\"label\" x=\"%.1f\" y=\"%.0f\" text-anchor=\"middle\">%s</text>\n",
                     (l.left + l.right) / 2, label_rows[l.row], l.text);
}

void put_off_air(std::FILE* out, const checks_report& c, const scale& s) {
    bands b(out, chart_colour::off_air, "off-air");
    for (const off_air& o : c.off)
        b.add(s.x(static_cast<double>(o.start.utc)), s.x(static_cast<double>(o.end.utc)));
}

// The runs in a mode the licence's hours do not allow, in red over the mode strip.
void put_wrong_mode(std::FILE* out, const checks_report& c, const scale& s) {
    for (const wrong_mode_run& w : c.hours.runs) {
        double x0 = s.x(static_cast<double>(w.start.utc)), x1 = s.x(static_cast<double>(w.end.utc));
        if (x1 - x0 < narrowest_band) {
            double middle = (x0 + x1) / 2;
            x0 = middle - narrowest_band / 2;
            x1 = middle + narrowest_band / 2;
        }
        std::fprintf(
            out,
            "<rect class=\"wrong-mode\" x=\"%.1f\" y=\"%.0f\" width=\"%.1f\" height=\"%.0f\" fill=\"%s\"/>\n",
            x0, mode_strip_y - 2, x1 - x0, mode_strip_height + 4, chart_colour::wrong_mode);
    }
}

// A thin line at each of the station's midnights, so that a reader finds the day of a mark.
void put_midnights(std::FILE* out, const report& r, const scale& s) {
    std::int64_t first_day = local_date(r.first) + 1, last_day = local_date(r.last);
    if (last_day - first_day + 1 > most_midnights) return;
    for (std::int64_t d = first_day; d <= last_day; ++d) {
        std::int64_t local = d * day;
        int offset = offset_at(r, static_cast<double>(local - r.first.offset));
        double x = s.x(static_cast<double>(local - offset));
        std::fprintf(
            out, "<line class=\"midnight\" x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\" stroke=\"%s\"/>\n",
            x, plot_y, x, plot_y + plot_height, chart_colour::midnight);
    }
}

// Each column from its lowest to its highest reading, joined to the next unless no reading came for
// longer than a gap: there the line breaks.
void put_readings(std::FILE* out, const report& r, const scale& s) {
    const chart& c = r.plot;
    std::fprintf(out, "<path class=\"readings\" fill=\"none\" stroke=\"%s\" stroke-width=\"1.2\" d=\"",
                 chart_colour::reading);
    // The path is the page's longest text: made in one buffer, every figure written in place.
    std::string d;
    d.reserve(static_cast<std::size_t>(c.used()) * 24);
    std::int64_t last_utc = 0;
    bool drawing = false;
    for (int i = 0; i < c.used(); ++i) {
        const chart::column& col = c[i];
        if (!col.readings) continue;
        bool joined = drawing && col.first_utc - last_utc <= r.gap_seconds;
        double x = s.x(static_cast<double>(col.first_utc + col.last_utc) / 2);
        d += joined ? 'L' : 'M';
        append_tenths(d, x);
        d += ' ';
        append_tenths(d, s.y(col.highest));
        d += 'V';
        append_tenths(d, s.y(col.lowest));
        if (col.lowest == col.highest && !joined) d += "h0.8";  // a lone reading is a dot
        drawing = true;
        last_utc = col.last_utc;
    }
    d += "\"/>\n";
    std::fwrite(d.data(), 1, d.size(), out);
}

// The mode of each column as a strip of colour, a change of colour where the mode changes, and a line
// across the plot at each change while there are few enough to tell apart.
void put_modes(std::FILE* out, const report& r, const scale& s) {
    const chart& c = r.plot;
    constexpr int most_change_lines = 60;
    int changes = 0;
    for (int i = 0; i < c.used(); ++i) changes += c[i].mode_change;
    int run_mode = -1;
    double run_x = plot_x;
    auto close_run = [&](double x) {
        if (run_mode < 0) return;
        std::fprintf(out, "<rect x=\"%.1f\" y=\"%.0f\" width=\"%.1f\" height=\"%.0f\" fill=\"%s\"/>\n", run_x,
                     mode_strip_y, std::max(x - run_x, 1.0), mode_strip_height,
                     mode_colours[static_cast<std::size_t>(run_mode) % std::size(mode_colours)]);
    };
    for (int i = 0; i < c.used(); ++i) {
        const chart::column& col = c[i];
        if (!col.readings || col.mode == run_mode) continue;
        double x = s.x(static_cast<double>(col.first_utc));
        close_run(x);
        run_mode = col.mode;
        run_x = x;
        if (col.mode_change && changes <= most_change_lines)
            std::fprintf(out,
                         "<line class=\"mode-change\" x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\" "
                         "stroke=\"#7a7a7a\" stroke-dasharray=\"2 3\"/>\n",
                         x, plot_y, x, mode_strip_y + mode_strip_height);
    }
    close_run(plot_x + plot_width);
}

// A key for every kind of mark the chart draws, and one for each mode's colour.
void put_legend(std::FILE* out, const report& r, const checks_report* checks) {
    enum class mark { line, dashes, band };
    struct key {
        const char* text;
        const char* colour;
        mark how;
    };
    std::vector<key> keys = {{"readings", chart_colour::reading, mark::line},
                             {"90 and 105 %", chart_colour::bound, mark::line},
                             {"midnight", chart_colour::midnight, mark::line},
                             {"mode change", "#7a7a7a", mark::dashes},
                             {"excursion below", chart_colour::excursion, mark::band},
                             {"excursion above", chart_colour::excursion_above, mark::band},
                             {"gap", chart_colour::gap, mark::band}};
    if (checks) {
        keys.push_back({"off the air", chart_colour::off_air, mark::band});
        keys.push_back({"wrong mode", chart_colour::wrong_mode, mark::band});
    }
    double x = plot_x;
    for (const key& k : keys) {
        if (k.how != mark::band)
            std::fprintf(out,
                         "<line class=\"key\" x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"%s\" "
                         "stroke-width=\"2\"%s/>",
                         x, legend_y - 4, x + 14, legend_y - 4, k.colour,
                         k.how == mark::dashes ? " stroke-dasharray=\"2 3\"" : "");
        else
            std::fprintf(out,
                         "<rect class=\"key\" x=\"%.0f\" y=\"%.0f\" width=\"14\" height=\"9\" fill=\"%s\"/>",
                         x, legend_y - 9, k.colour);
        std::fprintf(out, "<text class=\"tick\" x=\"%.0f\" y=\"%.0f\">%s</text>\n", x + 18, legend_y, k.text);
        x += 18 + static_cast<double>(std::strlen(k.text)) * label_char_width + 14;
    }
    // Rows of the modes' keys within the chart's width, the last saying how many modes it leaves out.
    const std::size_t shown_entries = std::min(r.modes.size(), most_legend_entries);
    for (std::size_t m = 0; m < shown_entries; ++m) {
        const double key_x = plot_x + static_cast<double>(m % legend_per_row) * legend_entry_width;
        const double key_y = svg_height + static_cast<double>(m / legend_per_row) * legend_row_height;
        const bool last_of_many = m + 1 == shown_entries && shown_entries < r.modes.size();
        if (last_of_many) {
            std::fprintf(out, "<text class=\"tick\" x=\"%.0f\" y=\"%.0f\">and %zu more modes</text>\n", key_x,
                         key_y - 4, r.modes.size() - m);
            break;
        }
        std::fprintf(out, "<rect class=\"key\" x=\"%.0f\" y=\"%.0f\" width=\"14\" height=\"9\" fill=\"%s\"/>",
                     key_x, key_y - 13, mode_colours[m % std::size(mode_colours)]);
        std::fprintf(out, "<text class=\"tick\" x=\"%.0f\" y=\"%.0f\">mode ", key_x + 18, key_y - 4);
        put_escaped(out, shown_mode(r, static_cast<int>(m)));
        std::fputs("</text>\n", out);
    }
}

}  // namespace

void write_chart_svg(std::FILE* out, const report& r, const checks_report* checks) {
    scale s = scale_of(r);
    const double height = svg_height + static_cast<double>(legend_rows(r) - 1) * legend_row_height;
    std::fprintf(out,
                 "<svg class=\"chart\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" role=\"img\" "
                 "aria-label=\"percent of authorized power over time\">\n",
                 svg_width, height, svg_width, height);
    put_percent_axis(out, s);
    put_time_axis(out, r, s);
    put_midnights(out, r, s);
    put_gaps(out, r, s);
    if (checks) put_off_air(out, *checks, s);
    put_excursions(out, r, s);
    put_bounds(out, s);
    put_readings(out, r, s);
    put_modes(out, r, s);
    if (checks) put_wrong_mode(out, *checks, s);
    put_legend(out, r, checks);
    std::fputs("</svg>\n", out);
}

}  // namespace review
