/*
 * Both kinds of form go through one parser: a form that reads no clock gets a time of day
 * appended, and so does the text tried against it, so a date is read as a whole stamp.
 */
#include "logs/log_clock.h"

#include "rule/number_text.h"
#include "text/escape.h"

namespace logs {

namespace {

// Each '%' is taken with the character after it, so in "%%H" the H is not counted as an hour.
bool converts_clock(std::string_view form) {
    for (std::size_t i = 0; i + 1 < form.size(); ++i)
        if (form[i] == '%') {
            if (std::string_view("HIMSpz").find(form[i + 1]) != std::string_view::npos) return true;
            ++i;
        }
    return false;
}

}  // namespace

bool check_date_form(std::string_view form, std::string& why) {
    const std::string quoted = "\"" + texts::escaped_cut(form, 40) + "\"";
    if (converts_clock(form)) {
        why = quoted + " reads the clock: the date alone is in the file's name";
        return false;
    }
    // A date and a time of day together make a whole stamp: the same checks as a time_format's.
    std::string whole_why;
    if (check_time_format(std::string(form) + " %H:%M", whole_why)) return true;
    why = quoted + ": a year, a month and a day are needed";
    return false;
}

bool time_in_name(std::string_view path, std::string_view form, std::string& part, wall_time& out) {
    std::string_view name =
        path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1);
    // A date alone is read as the stamp of its midnight.
    const bool date_only = !converts_clock(form);
    const std::string whole_form = std::string(form) + (date_only ? " %H:%M" : "");
    std::string probe;
    // The leftmost start that reads wins, even over a longer match further right; from each start
    // the end shrinks, so "2026_03_05.csv" loses its tail before "%Y_%m_%d" fits. An empty name
    // gives false.
    for (std::size_t from = 0; from < name.size(); ++from)
        for (std::size_t to = name.size(); to > from; --to) {
            probe.assign(name.substr(from, to - from));
            if (date_only) probe += " 00:00";
            if (!parse_time(probe, whole_form, out)) continue;
            part.assign(name.substr(from, to - from));
            return true;
        }
    return false;
}

bool read_seconds(std::string_view text, double& seconds) {
    // Refuses a sign, a space or ".5" before any number is read.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    return read_decimal(text, seconds, '.') == text.size();
}

}  // namespace logs
