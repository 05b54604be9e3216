// The header of a log and its columns: the header line found, each column the profile names mapped to
// its field with its unit, a units line under it, the columns of a log without a header by position,
// and the delimiter of one without either.
#include "logs/log_reader.h"

#include <algorithm>
#include <cstdio>

#include "logs/log_reader_parts.h"
#include "logs/values.h"
#include "text/names.h"

namespace logs {

using reader_parts::fault_text;
using reader_parts::option_of;
using reader_parts::shown;
using rule::input;

namespace {

// A header field names a column by its whole text, or by its name before a unit in brackets.
// A header field names a column by its name before a unit in brackets, or by its whole text. Brackets
// that hold a unit of any quantity are a unit even when the profile names the whole text, so that
// "Fwd Pwr [W]" is read in watts however the profile names it; other brackets are part of the name.
bool any_unit(std::string_view unit) {
    for (rule::quantity q : {rule::quantity::power, rule::quantity::voltage, rule::quantity::current,
                             rule::quantity::resistance})
        if (rule::unit_scale(q, unit) != 0) return true;
    return false;
}

bool names(std::string_view field, const std::string& name, std::string_view& unit) {
    std::string_view whole = trimmed(field), bare;
    split_unit(field, bare, unit);
    if (bare == name) return true;
    if (whole != name) return false;
    if (!any_unit(unit)) unit = {};
    return true;
}

}  // namespace

// Which field holds which column. False with `why` when a column is not there, or a unit in the header
// cannot be the input's.
bool log_reader::map_header(long long line, std::string& why, int& found) {
    const log_shape& log = profile_.log;
    record_reader& r = file_->reader;
    struct wanted {
        const column_ref* ref;
        int* at;
        int input;         // wide layout: the input of the column, else -1
        const char* role;  // what the column is for, as a message names it
        bool optional = false;
    };
    std::vector<wanted> columns;
    for (int t = 0; t < log.time_columns; ++t)
        columns.push_back({&log.time[t], &time_at_[t], -1, "time", log.time_passed_through});
    if (log.mode.given()) columns.push_back({&log.mode, &mode_at_, -1, "mode"});
    if (log.status.given()) columns.push_back({&log.status, &status_at_, -1, "status"});
    if (log.select.given()) columns.push_back({&log.select, &select_at_, -1, "select"});
    if (log.offset.given()) columns.push_back({&log.offset, &offset_at_, -1, "offset"});
    if (log.quality.given()) columns.push_back({&log.quality, &quality_at_, -1, "quality"});
    if (log.error.given()) columns.push_back({&log.error, &error_at_, -1, "error"});
    if (log.rows == layout::long_rows) {
        columns.push_back({&log.channel, &channel_at_, -1, "channel"});
        columns.push_back({&log.value, &value_at_, -1, "value"});
        if (log.unit.given()) columns.push_back({&log.unit, &unit_at_, -1, "unit"});
    } else {
        for (input i : log_inputs_) {
            const int k = rule::index_of(i);
            // Ep and Ip only give F with the meter or RF method: a log that names no column for them
            // (an RF power meter's, with the forward power alone) is read without them.
            columns.push_back({&column_of_[k], &input_at_[k], k, rule::info_of(i).name, optional_[k]});
        }
    }
    constexpr int first_tower = rule::input_count;  // the towers' columns follow the inputs' in `input`
    if (log.rows == layout::wide)
        for (std::size_t t = 0; t < log.towers.size(); ++t) {
            int tower = first_tower + 2 * static_cast<int>(t);
            if (log.towers[t].ratio.given())
                columns.push_back({&log.towers[t].ratio, &tower_ratio_at_[t], tower, "a tower's ratio"});
            if (log.towers[t].phase.given())
                columns.push_back({&log.towers[t].phase, &tower_phase_at_[t], tower + 1, "a tower's phase"});
        }
    for (wanted& w : columns) *w.at = -1;
    for (std::string& u : header_unit_) u.clear();
    for (int j = 0; j < r.field_count(); ++j)
        for (wanted& w : columns) {
            std::string_view unit;
            if (*w.at >= 0 || !names(r.field(j), w.ref->name, unit)) continue;
            *w.at = j;
            if (w.input >= 0 && w.input < first_tower) {
                header_unit_[w.input] = unit;
                header_name_[w.input] = r.field(j);
            }
            if (w.input >= first_tower) {
                std::size_t t = static_cast<std::size_t>(w.input - first_tower) / 2;
                ((w.input - first_tower) % 2 ? tower_phase_unit_ : tower_ratio_unit_)[t] = std::string(unit);
            }
        }
    found = static_cast<int>(
        std::count_if(columns.begin(), columns.end(), [](const wanted& w) { return *w.at >= 0; }));
    // "names "Time (s)", "Fwd_Power (W)" but no column for voltage, current": what the line has and
    // what it lacks, each column by what it is for and by the profile's name for it, where it gives one.
    std::string has, lacks;
    for (const wanted& w : columns) {
        if (*w.at >= 0) {
            has += has.empty() ? "\"" : ", \"";
            has += shown(r.field(*w.at)) + "\"";
        } else if (!w.optional) {
            lacks += lacks.empty() ? "" : ", ";
            lacks += w.role;
            if (w.ref->name != w.role) lacks += " \"" + shown(w.ref->name) + "\"";
            // Names match in their case only: a field that would match in another case is the likely
            // slip, and told, so that the message never seems to deny a column the line shows.
            for (int j = 0; j < r.field_count() && !w.ref->name.empty(); ++j) {
                std::string_view bare, unit;
                split_unit(r.field(j), bare, unit);
                if (!texts::same_letters(bare, w.ref->name) &&
                    !texts::same_letters(trimmed(r.field(j)), w.ref->name))
                    continue;
                lacks += " (\"" + shown(r.field(j)) + "\" differs in case)";
                break;
            }
        }
    }
    if (!lacks.empty()) {
        why = has.empty() ? "names none of the columns (" + lacks + ")"
                          : "names " + has + " but no column for " + lacks;
        return false;
    }
    char where[32];
    std::snprintf(where, sizeof where, ":%lld: ", line);
    // An input given as an option is not read from the log: a column of the log under its name would
    // be a second value for it.
    if (log.rows == layout::wide)
        for (input i : rule::info_of(inputs_.how).inputs) {
            const int k = rule::index_of(i);
            if (source_of_[k] != source::option) continue;
            for (int j = 0; j < r.field_count(); ++j) {
                std::string_view unit;
                if (!names(r.field(j), rule::info_of(i).name, unit)) continue;
                why = file_->name + where + "column \"" + shown(r.field(j)) + "\" gives " +
                      rule::info_of(i).name + ", and so does " + option_of(i) + ": one or the other";
                return false;
            }
        }
    // Units on a line of their own come later; brackets in the header stand until then.
    for (int k = 0; k < rule::input_count; ++k) unit_line_[k] = header_unit_[k].empty() ? 0 : line;
    if (!take_units(line, header_unit_, why)) return false;
    header_fields_ = r.field_count();
    header_line_ = line;
    header_bytes_.assign(r.bytes());
    needed_fields_ = 0;
    return true;
}

// The scale of each input's column: its unit from the header (or the units line, `line`), checked
// against the profile's. False with `why` when a unit cannot be the input's.
bool log_reader::take_units(long long line, const std::string (&unit_of)[rule::input_count],
                            std::string& why) {
    const log_shape& log = profile_.log;
    char where[32];
    std::snprintf(where, sizeof where, ":%lld: ", line);
    for (input i : log_inputs_) {
        int k = rule::index_of(i);
        const input_column& c = log.columns[k];
        rule::quantity q{};
        bool has_unit = quantity_of(i, q);
        column_scale_[k] = 1;
        if (!c.unit.empty()) column_scale_[k] = rule::unit_scale(q, c.unit);
        if (log.rows != layout::wide || unit_of[k].empty()) continue;
        std::string column = "column \"" + shown(header_name_[k]) + "\": ";
        const std::string& unit = unit_of[k];
        double scale = has_unit ? rule::unit_scale(q, unit) : 0;
        if (scale == 0) {
            why = file_->name + where + column +
                  (has_unit ? shown(unit) + " is not a unit of " + rule::quantity_name(q) + " (" +
                                  rule::unit_names(q) + ")"
                            : std::string("F has no unit"));
            return false;
        }
        if (!c.unit.empty() && scale != column_scale_[k]) {
            why = file_->name + where + column + "the " + (line == log.units_line ? "units line" : "header") +
                  " says " + unit + ", " + profile_.path + " says " + c.unit;
            return false;
        }
        column_scale_[k] = scale;
    }
    return true;
}

// A units line under the header: each input's unit in its column, read as a unit in the header's
// brackets is. An empty field leaves the header's unit.
bool log_reader::read_units_line(log_row& row) {
    record_reader& r = file_->reader;
    long long header_at = r.line();
    long long at = profile_.log.units_line;
    if (at <= header_at) {
        fail(row, failure::unusable_log,
             file_->name + ": units_line " + std::to_string(at) + " is not below the header, at line " +
                 std::to_string(header_at));
        return false;
    }
    std::string unit_of[rule::input_count];
    for (int k = 0; k < rule::input_count; ++k) unit_of[k] = header_unit_[k];
    for (;;) {
        record_reader::got read = r.next();
        if (read == record_reader::got::read_error) {
            fail_to_read(row);
            return false;
        }
        if (read == record_reader::got::end) {
            fail(row, failure::unusable_log,
                 file_->name + ": no units line at line " + std::to_string(at) + ": the file ends before it");
            return false;
        }
        if (r.line() < at) continue;
        for (input i : log_inputs_) {
            int at_field = input_at_[rule::index_of(i)];
            if (at_field < 0) continue;  // a column the log may leave out, and this one has
            if (r.line() > at || at_field >= r.field_count()) {
                fail(row, failure::unusable_log,
                     file_->name + ":" + std::to_string(at) + ": units line: no field for column \"" +
                         shown(header_name_[rule::index_of(i)]) + "\"");
                return false;
            }
            std::string_view unit = trimmed(r.field(at_field));
            if (unit.empty()) continue;
            unit_of[rule::index_of(i)] = unit;
            unit_line_[rule::index_of(i)] = at;
        }
        // A tower's ratio in %, or its phase in degrees, said on the units line as on the header: each
        // row's reading checks the unit.
        for (std::size_t t = 0; t < tower_ratio_at_.size(); ++t) {
            for (auto [field, unit] : {std::pair{tower_ratio_at_[t], &tower_ratio_unit_[t]},
                                       std::pair{tower_phase_at_[t], &tower_phase_unit_[t]}})
                if (field >= 0 && field < r.field_count() && !trimmed(r.field(field)).empty())
                    *unit = std::string(trimmed(r.field(field)));
        }
        std::string why;
        if (take_units(at, unit_of, why)) return true;
        fail(row, failure::unusable_log, why);
        return false;
    }
}

// The header is the profile's header line, or the first line that names every column; the lines
// before it (a title, the export's settings) are skipped. The delimiter, when the profile gives none,
// is the one that makes the header name them.
bool log_reader::find_header(log_row& row) {
    const log_shape& log = profile_.log;
    record_reader& r = file_->reader;
    std::string nearest;  // why the line that names the most of the columns is not the header
    int nearest_found = -1;
    for (;;) {
        record_reader::got read = r.next();
        if (read == record_reader::got::read_error) {
            fail_to_read(row);
            return false;
        }
        if (read == record_reader::got::end) {
            std::string what = log.header_line
                                   ? "no header at line " + std::to_string(log.header_line) +
                                         (nearest.empty() ? ": the file ends before it" : ": " + nearest)
                                   : "no line names the columns" +
                                         (profile_.path.empty() ? "" : " of " + profile_.path) +
                                         (nearest.empty() ? "" : ": " + nearest);
            fail(row, failure::unusable_log, file_->name + ": " + what);
            return false;
        }
        if (r.blank() || (log.header_line && r.line() < log.header_line)) continue;
        std::string why, line_why;
        bool header_unit_refused = false;
        int most_found = -1;
        for (char d : log.delimiter ? std::string_view(&log.delimiter, 1) : delimiters) {
            r.use_delimiter(d);
            why.clear();
            int found = 0;
            if (r.problem() == record_reader::fault::none && map_header(r.line(), why, found))
                return !log.units_line || log.rows != layout::wide || read_units_line(row);
            if (r.problem() != record_reader::fault::none)
                why = std::string("is unreadable: ") + fault_text(r.problem());
            // A column found with a unit it cannot have: the header is this line, and it is wrong.
            if (why.starts_with(file_->name + ":")) {
                header_unit_refused = true;
                break;
            }
            if (found > most_found) {
                most_found = found;
                line_why = why;
            }
        }
        // The reason told is that of the line nearest to a header, the first that names the most of the
        // columns, as split by the delimiter that finds the most of them.
        if (most_found > nearest_found && !header_unit_refused) {
            nearest_found = most_found;
            nearest = "line " + std::to_string(r.line()) + " " + line_why;
        }
        if (header_unit_refused) {
            fail(row, failure::unusable_log, why);
            return false;
        }
        if (log.header_line) {
            r.use_delimiter(log.delimiter);
            fail(row, failure::unusable_log,
                 file_->name + ":" + std::to_string(r.line()) + ": the header " + line_why);
            return false;
        }
        r.use_delimiter(log.delimiter);
    }
}

// A log without a header: every column by its position.
void log_reader::positions() {
    const log_shape& log = profile_.log;
    needed_fields_ = 0;
    auto place = [&](const column_ref& c, int& at) {
        at = c.given() ? c.position - 1 : -1;
        if (at + 1 > needed_fields_) needed_fields_ = at + 1;
    };
    for (int t = 0; t < 2; ++t) place(log.time[t], time_at_[t]);
    place(log.mode, mode_at_);
    place(log.status, status_at_);
    place(log.select, select_at_);
    place(log.offset, offset_at_);
    place(log.quality, quality_at_);
    place(log.error, error_at_);
    place(log.channel, channel_at_);
    place(log.value, value_at_);
    place(log.unit, unit_at_);
    for (std::size_t t = 0; t < log.towers.size(); ++t) {
        place(log.towers[t].ratio, tower_ratio_at_[t]);
        place(log.towers[t].phase, tower_phase_at_[t]);
    }
    for (input i : log_inputs_) {
        int k = rule::index_of(i);
        const input_column& c = log.columns[k];
        if (log.rows == layout::wide) place(column_of_[k], input_at_[k]);
        rule::quantity q{};
        column_scale_[k] = !c.unit.empty() && quantity_of(i, q) ? rule::unit_scale(q, c.unit) : 1;
        unit_line_[k] = 0;
    }
    header_fields_ = 0;
    header_line_ = 0;
    header_bytes_.clear();
}

void reader_parts::choose_delimiter(record_reader& r) {
    char best = ',';
    int most = 0;
    for (char d : delimiters) {
        r.use_delimiter(d);
        if (r.field_count() > most) {
            most = r.field_count();
            best = d;
        }
    }
    r.use_delimiter(best);
}

}  // namespace logs
