#include "logs/log_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "logs/log_clock.h"
#include "logs/values.h"
#include "text/escape.h"
#include "text/names.h"
#include "text/numbers.h"

namespace logs {

using rule::input;

namespace {

constexpr std::size_t shown_field_chars = 40;  // a field longer than this is cut in a message

// A field as a message shows it: escaped, and cut when long.
std::string shown(std::string_view field) { return texts::escaped_cut(field, shown_field_chars); }

// The modes of a message naming them all: the first few, then how many more.
constexpr std::size_t most_modes_named = 20;

// The option that gives an input: --rf-current for rf_current.
std::string option_of(rule::input i) {
    std::string option = std::string("--") + rule::info_of(i).name;
    std::replace(option.begin(), option.end(), '_', '-');
    return option;
}

const char* fault_text(record_reader::fault f) {
    switch (f) {
    case record_reader::fault::too_long: return "longer than 65536 bytes";
    case record_reader::fault::too_many_fields: return "more than 1024 fields";
    case record_reader::fault::open_quote: return "a quoted field is not closed";
    case record_reader::fault::nul: return "a NUL byte in it";
    case record_reader::fault::none: break;
    }
    return "";
}

}  // namespace

// ==== the files =========================================================================================
struct log_reader::open_file {
    open_file(std::string shown_name, int descriptor, bool owned)
        : name(std::move(shown_name)), fd(descriptor), close_it(owned), bytes(descriptor), reader(bytes) {}
    ~open_file() {
        if (close_it) ::close(fd);
    }
    std::string name;
    int fd;
    bool close_it;
    fd_source bytes;
    record_reader reader;
};

// The long layout: the readings of one time stamp, gathered from its rows.
struct log_reader::group {
    bool active = false;
    std::string time_text, mode_text, status_text, offset_text;
    long long line = 0;
    enum class state { none, number, gap } got[rule::input_count] = {};
    double value[rule::input_count] = {};
    std::string refusal;  // the first row of it that was refused: its whole message
    const char* fix = nullptr;
    std::vector<tower_reading> towers;
    void start(long long first_line) {
        active = true;
        for (tower_reading& t : towers) t = {};
        line = first_line;
        mode_text.clear();
        status_text.clear();
        offset_text.clear();
        for (auto& g : got) g = state::none;
        refusal.clear();
        fix = nullptr;
    }
};

log_reader::log_reader(const station_profile& profile, const run_inputs& inputs, std::vector<std::string> files,
                       int standard_input)
    : profile_(profile), inputs_(inputs), files_(std::move(files)), standard_input_(standard_input), gathering_(std::make_unique<group>()),
      finished_(std::make_unique<group>()), schedule_(profile) {
    std::size_t towers = profile_.log.towers.size();
    gathering_->towers.resize(towers);
    finished_->towers.resize(towers);
    tower_ratio_at_.assign(towers, -1);
    tower_phase_at_.assign(towers, -1);
    tower_ratio_unit_.assign(towers, "");
    tower_phase_unit_.assign(towers, "");
    for (input i : rule::info_of(inputs_.how).inputs) {
        int k = rule::index_of(i);
        bool every_mode_has = true;
        for (const mode_profile& m : profile_.modes)
            every_mode_has = every_mode_has && ((i == input::f && m.has_f) || (i == input::resistance && m.has_resistance));
        if (inputs_.given[k])
            source_of_[k] = source::option;
        else if (every_mode_has)
            source_of_[k] = source::mode;
        else {
            source_of_[k] = source::log;
            log_inputs_.push_back(i);
        }
        // A log that names an input as the command does (voltage, current, power) needs no column for it
        // in the profile; a log without a header does.
        column_of_[k] = profile_.log.columns[k].column;
        if (!column_of_[k].given() && !profile_.log.by_position) column_of_[k].name = rule::info_of(i).name;
        // Ep or Ip with the meter or RF method only gives F: without a column in the profile, the log
        // may have none (its F is then empty).
        optional_[k] = source_of_[k] == source::log && rule::for_f_only(inputs_.how, i) &&
                       !profile_.log.columns[k].column.given();
    }
    // Modes are looked up once a row: by name, built once; the first of names alike in case holds.
    for (std::size_t m = 0; m < profile_.modes.size(); ++m) {
        mode_named_.try_emplace(texts::folded(profile_.modes[m].name), static_cast<int>(m));
        if (m < most_modes_named) {
            known_modes_ += m ? ", " : "";
            known_modes_ += profile_.modes[m].name;
        }
    }
    if (profile_.modes.size() > most_modes_named)
        known_modes_ += " and " + std::to_string(profile_.modes.size() - most_modes_named) + " more";
}

log_reader::~log_reader() = default;

bool log_reader::check(std::string& message) const {
    // An input is given once: by an option, or by the log. A column the profile names for it says the log.
    for (input i : rule::info_of(inputs_.how).inputs) {
        const int k = rule::index_of(i);
        const column_ref& column = profile_.log.columns[k].column;
        if (source_of_[k] != source::option || !column.given()) continue;
        const std::string option = option_of(i);
        message = option + ": " + profile_.path + " gives " + rule::info_of(i).name + " from the log (" +
                  (column.name.empty() ? "column " + std::to_string(column.position) : "column \"" + shown(column.name) + "\"") +
                  "): one or the other";
        return false;
    }
    for (input i : log_inputs_) {
        if (column_of_[rule::index_of(i)].given() || optional_[rule::index_of(i)]) continue;
        const rule::input_info& info = rule::info_of(i);
        const std::string option = option_of(i);
        message = std::string("--method ") + rule::info_of(inputs_.how).name + " needs " + option + " or [log.columns] " +
                  info.name + " in " + profile_.path + " (" + rule::range_text(info.range, info.unit) + ")";
        return false;
    }
    return true;
}

bool log_reader::pending() const { return file_ && file_->reader.pending(); }

bool log_reader::layout(file_layout& out) const {
    if (!file_) return false;
    out = {};
    out.file = file_->name;
    out.header_line = header_line_;
    out.header = header_bytes_;
    out.delimiter = file_->reader.delimiter();
    for (int t = 0; t < 2; ++t) out.time_field[t] = time_at_[t];
    out.mode_field = mode_at_;
    out.status_field = status_at_;
    out.channel_field = channel_at_;
    out.value_field = value_at_;
    out.unit_field = unit_at_;
    out.select_field = select_at_;
    out.quality_field = quality_at_;
    out.error_field = error_at_;
    out.offset_field = offset_at_;
    out.name_date = name_date_;
    out.start_utc = start_utc_;
    for (int k = 0; k < rule::input_count; ++k) {
        out.input_field[k] = input_at_[k];
        out.input_scale[k] = column_scale_[k];
        out.unit_line[k] = unit_line_[k];
    }
    return true;
}

log_reader::got log_reader::fail(log_row& row, failure why, const std::string& what) {
    row.what = log_row::kind::refused;
    row.message.clear();
    texts::append_escaped(row.message, what);
    failure_ = why;
    file_.reset();
    next_file_ = files_.size();
    return got::failed;
}

bool log_reader::refuse(log_row& row, const std::string& what) {
    if (row.what == log_row::kind::refused) return false;  // the first fault of a row is the one told
    row.what = log_row::kind::refused;
    char where[32];
    std::snprintf(where, sizeof where, ":%lld: ", row.line);
    // File names, header texts and the profile's names come from outside: the message is escaped whole.
    row.message.clear();
    texts::append_escaped(row.message, row.file);
    row.message += where;
    texts::append_escaped(row.message, what);
    return false;
}

bool log_reader::open_next(log_row& row) {
    const std::string& path = files_[next_file_++];
    if (path == "-") {
        file_ = std::make_unique<open_file>("standard input", standard_input_, false);
    } else {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            fail(row, failure::read, path + ": " + std::strerror(errno));
            return false;
        }
        file_ = std::make_unique<open_file>(path, fd, true);
    }
    file_->reader.use_delimiter(profile_.log.delimiter);
    gathering_->active = false;
    if (!clock_of_file(row)) return false;
    if (profile_.log.by_position)
        positions();
    else if (!find_header(row))
        return false;
    words_until_ = file_->reader.line();
    return true;
}

// What a file's name says of its rows' time: the date of a daily file, the start of a logger that
// counts seconds from it. False, the run stopped, when the name does not say it.
bool log_reader::clock_of_file(log_row& row) {
    const log_shape& log = profile_.log;
    wall_time t{};
    std::string part;
    if (!log.date_from_name.empty()) {
        if (!time_in_name(file_->name, log.date_from_name, part, t)) {
            fail(row, failure::unusable_log,
                 file_->name + ": no date in the file's name (date_from_name \"" + shown(log.date_from_name) + "\")");
            return false;
        }
        int year = 0, month = 0, day = 0;
        civil_from_days(texts::floor_div(t.local_seconds, std::int64_t{86400}), year, month, day);
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
        name_date_ = date;
        dated_format_ = "%Y-%m-%d " + (log.time_format.empty() ? std::string("%H:%M:%S") : log.time_format);
    }
    if (log.counts != log_shape::clock::elapsed) return true;
    if (log.has_start) {
        t = log.start;
    } else if (!time_in_name(file_->name, log.start_from_name, part, t)) {
        fail(row, failure::unusable_log,
             file_->name + ": no start in the file's name (start_from_name \"" + shown(log.start_from_name) + "\")");
        return false;
    }
    if (!to_utc(t, clock_zone(), INT64_MIN, start_utc_)) {
        fail(row, failure::unusable_log,
             file_->name + ": the start " + shown(log.has_start ? "in the profile" : part) +
                 " was skipped at the change to daylight time in " + clock_zone_name());
        return false;
    }
    return true;
}

// ==== the header ========================================================================================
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
        int input;  // wide layout: the input of the column, else -1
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
    found = static_cast<int>(std::count_if(columns.begin(), columns.end(), [](const wanted& w) { return *w.at >= 0; }));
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
        why = has.empty() ? "names none of the columns (" + lacks + ")" : "names " + has + " but no column for " + lacks;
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
                why = file_->name + where + "column \"" + shown(r.field(j)) + "\" gives " + rule::info_of(i).name +
                      ", and so does " + option_of(i) + ": one or the other";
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
bool log_reader::take_units(long long line, const std::string (&unit_of)[rule::input_count], std::string& why) {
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
                  (has_unit ? shown(unit) + " is not a unit of " + rule::quantity_name(q) + " (" + rule::unit_names(q) + ")"
                            : std::string("F has no unit"));
            return false;
        }
        if (!c.unit.empty() && scale != column_scale_[k]) {
            why = file_->name + where + column + "the " + (line == log.units_line ? "units line" : "header") + " says " +
                  unit + ", " + profile_.path + " says " + c.unit;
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
            fail(row, failure::read, file_->name + ": " + std::strerror(errno ? errno : EIO));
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
            fail(row, failure::read, file_->name + ": " + std::strerror(errno ? errno : EIO));
            return false;
        }
        if (read == record_reader::got::end) {
            std::string what = log.header_line ? "no header at line " + std::to_string(log.header_line) +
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
            if (r.problem() != record_reader::fault::none) why = std::string("is unreadable: ") + fault_text(r.problem());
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
            fail(row, failure::unusable_log, file_->name + ":" + std::to_string(r.line()) + ": the header " + line_why);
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

// ==== a row's parts =====================================================================================
// Seconds counted by the time column: from the file's start, or from 1970 in UTC. An instant, read to
// the second.
bool log_reader::counted_instant(log_row& row, std::int64_t& utc) {
    const bool elapsed = profile_.log.counts == log_shape::clock::elapsed;
    double seconds = 0;
    constexpr double most_seconds = 1e13;  // some 300,000 years: beyond it no clock counts
    if (!read_seconds(row.time_text, seconds) || seconds >= most_seconds) {
        refuse(row, "time " + shown(row.time_text) +
                        (elapsed ? ": not a count of seconds since the start" : ": not a count of seconds since 1970"));
        return false;
    }
    utc = (elapsed ? start_utc_ : 0) + static_cast<std::int64_t>(seconds);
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
    const bool kept =
        profile_.log.rows == layout::long_rows && !format.empty() && profile_.log.date_from_name.empty();
    time_reading read = kept ? (read_stamp(text, t) ? time_reading::time : time_reading::not_a_time)
                             : parse_time(text, format, t, date_order_);
    if (read != time_reading::time && !profile_.log.date_from_name.empty() && profile_.log.time_format.empty())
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
            refuse(row, "time " + shown(row.time_text) + ": not a time of day (" +
                            (profile_.log.time_format.empty() ? std::string("HH:MM[:SS]")
                                                              : "time_format " + shown(profile_.log.time_format)) +
                            ") on " + shown(name_date_) + ", the date in the file's name");
            return false;
        }
        if (profile_.log.time_format.empty()) row.fix = "time_format in [log]";
        refuse(row, "time " + shown(row.time_text) + ": not a time stamp (" +
                        (profile_.log.time_format.empty() ? std::string("ISO 8601, or MM/DD/YYYY or DD/MM/YYYY HH:MM[:SS] with or without AM/PM")
                                                          : "time_format " + shown(profile_.log.time_format)) + ")");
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
                        (skipped >= 86400 ? ": on a day skipped in " : ": skipped at the change to daylight time in ") +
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
    refuse(row, "time " + shown(row.time_text) + " with offset " + shown(field) + " " + profile_.log.offset_unit_name +
                    ": not a time of " + clock_zone_name() + (count ? " (there " + fits + ")" : " (skipped there)"));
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
    if (last_file_ != row.file) last_file_ = row.file;
    last_time_text_.assign(row.time_text);
}

namespace {

bool listed(std::string_view text, const std::vector<std::string>& values) {
    std::string_view value = trimmed(text);
    for (const std::string& v : values)
        if (texts::same_letters(value, v)) return true;
    return false;
}

}  // namespace

log_reader::transmitter log_reader::status_of(std::string_view text) const {
    if (listed(text, profile_.log.status_on)) return transmitter::on;
    // Without a list of what means off, everything else does; with one, the rest is unknown (a
    // transmitter that did not answer the logger).
    if (profile_.log.status_off.empty() || listed(text, profile_.log.status_off)) return transmitter::off;
    return transmitter::unknown;
}

// A row of another transmitter or site in the same log.
bool log_reader::another_source(const record_reader& r) const {
    return select_at_ >= 0 && !listed(r.field(select_at_), profile_.log.select_values);
}

// A row the logger marked as not read (its error column), or as not good (its quality column): its
// readings are missing, and its other fields are not read.
const char* log_reader::marked_unread(const record_reader& r) const {
    if (error_at_ >= 0 && !listed(r.field(error_at_), profile_.log.error_ok)) return "error";
    if (quality_at_ >= 0 && !listed(r.field(quality_at_), profile_.log.quality_good)) return "quality";
    return nullptr;
}

void log_reader::resolve_mode(std::string_view text, log_row& row, bool on_air) {
    row.mode = 0;
    if (mode_at_ < 0) {
        // Without a mode column the licence's hours say which mode the station was in.
        if (row.has_time && profile_.schedule.given) row.mode = schedule_.required_mode(row.utc);
        return;
    }
    row.mode_logged = true;
    std::string_view name = trimmed(text);
    // Rows mostly name the mode the row before named, as it wrote it: that is found without a lookup.
    if (last_mode_ >= 0 && name == last_mode_text_) {
        row.mode = last_mode_;
        return;
    }
    if (auto found = mode_named_.find(texts::folded(name)); found != mode_named_.end()) {
        row.mode = found->second;
        last_mode_text_ = name;
        last_mode_ = found->second;
        return;
    }
    // Off the air the pattern column may say anything (often nothing); on the air it must name a mode.
    if (on_air) refuse(row, "mode " + shown(name) + ": none of " + known_modes_);
}

bool log_reader::takes_towers(const log_row& row) const {
    return !profile_.log.towers.empty() && !profile_.modes[static_cast<std::size_t>(row.mode)].towers.empty();
}

// A ratio is a fraction, or a percent where the field, the header or the profile says so; a phase is in
// degrees, with or without the sign for them.
bool log_reader::read_tower(std::string_view field, std::string_view unit, bool ratio, bool in_percent,
                            std::string_view column_name, bool& has, double& value, std::string& why) {
    has = false;
    std::string_view own_unit;
    double number = 0;
    value_kind kind = read_value(field, profile_.log.decimal, number, own_unit);
    if (kind == value_kind::gap) return true;
    std::string_view u = own_unit.empty() ? trimmed(unit) : own_unit;
    // "T2 Ratio high": the column and the field, made only for a message.
    auto named = [&] { return std::string(column_name) + " " + shown(trimmed(field)); };
    if (kind == value_kind::not_a_number || !rule::is_finite(number)) {
        why = named() + ": not a number";
        return false;
    }
    if (ratio) {
        if (u == "%") in_percent = true;
        else if (!u.empty()) {
            why = named() + ": " + shown(u) + " is not a unit of a ratio (% or none)";
            return false;
        }
        value = in_percent ? number / 100 : number;
        if (value < 0) {
            why = named() + ": a ratio is not negative";
            return false;
        }
    } else {
        if (!u.empty() && u != "\u00b0" && !texts::same_letters(u, "deg") && !texts::same_letters(u, "degrees")) {
            why = named() + ": " + shown(u) + " is not a unit of a phase (degrees)";
            return false;
        }
        value = number;
    }
    has = true;
    return true;
}

// A column's unit is the same on every row: the last one looked up is kept with its scale.
double log_reader::scale_of(input i, std::string_view unit) {
    unit_memo& memo = unit_memo_[rule::index_of(i)];
    if (memo.scale != 0 && unit == memo.unit) return memo.scale;
    rule::quantity q{};
    double scale = quantity_of(i, q) ? rule::unit_scale(q, unit) : 0;
    if (scale != 0) memo = {std::string(unit), scale};
    return scale;
}

namespace {

// "9,5": a number written with a decimal comma.
bool decimal_comma(std::string_view text) {
    std::size_t comma = text.find(',');
    if (comma == 0 || comma == std::string_view::npos || comma + 1 == text.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (k != comma && (text[k] < '0' || text[k] > '9')) return false;
    return true;
}

}  // namespace

log_reader::reading_of log_reader::read_input(input i, std::string_view field, std::string_view unit_field,
                                              double column_scale, std::string_view column_name, double& value,
                                              std::string& why) {
    char decimal = profile_.log.decimal;
    fix_ = nullptr;
    std::string_view own_unit;
    double number = 0;
    // The words this logger writes for a reading it has not got ("-9999", "ERR"), as written.
    for (const std::string& word : profile_.log.missing)
        if (texts::same_letters(trimmed(field), word)) return reading_of::gap;
    value_kind kind = read_value(field, decimal, number, own_unit);
    std::string_view unit = own_unit.empty() ? trimmed(unit_field) : own_unit;
    // "PA Volts 15.00 kA": the column, the field, and the unit column's unit when it gave the unit.
    auto named = [&] {
        std::string text = std::string(column_name) + " " + shown(trimmed(field));
        if (own_unit.empty() && !unit.empty()) text += " " + shown(unit);
        return text;
    };
    if (kind == value_kind::gap) return reading_of::gap;
    if (kind == value_kind::not_a_number) {
        why = named() + ": not a number";
        if (decimal == '.' && decimal_comma(trimmed(field))) fix_ = "decimal = \",\" in [log]";
        return reading_of::refused;
    }
    double scale = unit.empty() ? column_scale : scale_of(i, unit);
    if (scale == 0) {
        rule::quantity q{};
        if (!quantity_of(i, q))
            why = named() + ": F has no unit";
        else
            why = named() + ": " + shown(unit) + " is not a unit of " + rule::quantity_name(q) + " (" + rule::unit_names(q) + ")";
        return reading_of::refused;
    }
    // A logged value is a measurement: the limits of a typed entry do not hold it, and a reading far
    // outside them is the very excursion a review looks for. Only what no meter can read is refused.
    if (number < 0) {
        why = named() + ": negative";
        return reading_of::refused;
    }
    if (number >= std::numeric_limits<double>::max()) {
        why = named() + ": beyond any reading";
        return reading_of::refused;
    }
    value = rule::converted(number, scale);
    return reading_of::number;
}

// A gap in an input the power is determined from makes the row a missing reading; one in Ep or Ip
// with the meter or the RF method only leaves F unknown.
void log_reader::note_gap(log_row& row, input i) const {
    if (rule::for_f_only(inputs_.how, i)) return;
    if (row.missing_input < 0) row.missing_input = rule::index_of(i);
}

// The figures of a reading, or the row refused when a figure on the way has no result.
void log_reader::determine(log_row& row) {
    const mode_profile& mode = profile_.modes[static_cast<std::size_t>(row.mode)];
    rule::determination& d = row.d;
    d = {};
    d.how = inputs_.how;
    d.measured = true;
    d.nominal_kw = inputs_.nominal_given ? inputs_.nominal_kw : mode.nominal_kw;
    d.directional = inputs_.antenna_given ? inputs_.directional : mode.directional;
    for (input i : rule::info_of(inputs_.how).inputs) {
        int k = rule::index_of(i);
        switch (source_of_[k]) {
        case source::option: d.value[k] = inputs_.value[k]; break;
        case source::mode: d.value[k] = i == input::f ? mode.f : mode.resistance_ohm; break;
        case source::log:
            d.value[k] = row.value[k];
            d.absent[k] = !row.from_log[k];
            break;
        }
        row.value[k] = d.value[k];
    }
    row.r = rule::determine(d);
    if (row.r.missing == rule::no_result::none) return;
    // "voltage 25000 x current 1000: DC input power 25000.000 kW outside 0 to 9999.999 kW"
    std::string line;
    for (input i : row.r.refused_from) {
        if (!line.empty()) line += " x ";
        line += std::string(rule::info_of(i).name) + " " + texts::shortest(d.value[rule::index_of(i)]);
    }
    bool dc = row.r.missing == rule::no_result::dc_input_power;
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3f", row.r.refused_kw);
    line += std::string(": ") + (dc ? "DC input power " : "operating power ") + figure + " kW outside " +
            rule::range_text(dc ? rule::dc_input_power_kw : rule::operating_power_kw, "kW");
    refuse(row, line);
}

// ==== the rows ==========================================================================================
namespace {

void clear(log_row& row, const char* file, long long line) {
    row.what = log_row::kind::reading;
    row.file = file;
    row.line = line;
    row.time_text = {};
    row.has_time = false;
    row.utc = 0;
    row.offset = 0;
    row.mode = 0;
    row.mode_logged = false;
    row.towers.clear();
    for (int k = 0; k < rule::input_count; ++k) {
        row.value[k] = 0;
        row.from_log[k] = false;
    }
    row.missing_input = -1;
    row.missing_mark = nullptr;
    row.bytes = {};
    row.r = {};
    row.message.clear();
    row.fix = nullptr;
}

// A log without a header and without a delimiter in the profile: the one that splits its first row
// into the most fields.
void choose_delimiter(record_reader& r) {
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

// A record that cannot be a row of the log: why, or "".
std::string unreadable(const record_reader& r, int header_fields, int needed_fields) {
    if (r.problem() != record_reader::fault::none) return fault_text(r.problem());
    if (header_fields && r.field_count() != header_fields)
        return std::to_string(r.field_count()) + " fields, the header has " + std::to_string(header_fields);
    if (r.field_count() < needed_fields)
        return std::to_string(r.field_count()) + " fields, the columns need " + std::to_string(needed_fields);
    return "";
}

}  // namespace

namespace {

// A file that can be read twice: its first time stamp looked at, then the file read from its start. A
// pipe, a FIFO or standard input gives its bytes once; a path that cannot be looked at is taken as a
// file, so that its failure is told where the order puts it.
bool readable_twice(const std::string& path) {
    struct stat about {};
    if (path == "-") return false;
    return ::stat(path.c_str(), &about) != 0 || S_ISREG(about.st_mode);
}

}  // namespace

// Files named in any order are read in the order of their first time stamp: day10.csv after day9.csv
// whatever a shell's glob made of them. A file that cannot be read goes first, so that the run stops on
// it at once; one without a time stamp last. Only regular files are so ordered, among the places they
// were given in: a pipe (standard input, <(...)) is read once, where it was named.
void log_reader::order_files() {
    ordered_ = true;
    if (files_.size() < 2 || profile_.log.time_columns == 0) return;
    struct first_time {
        std::int64_t utc;
        std::string file;
    };
    std::vector<first_time> order;
    std::vector<std::size_t> places;
    for (std::size_t place = 0; place < files_.size(); ++place) {
        const std::string& f = files_[place];
        if (!readable_twice(f)) continue;
        log_reader one(profile_, inputs_, {f});
        log_row row;
        first_time t{INT64_MAX, f};
        for (;;) {
            got g = one.next(row);
            if (g == got::failed) t.utc = INT64_MIN;
            if (g != got::row) break;
            if (row.has_time) {
                t.utc = row.utc;
                break;
            }
        }
        order.push_back(std::move(t));
        places.push_back(place);
    }
    std::stable_sort(order.begin(), order.end(), [](const first_time& a, const first_time& b) { return a.utc < b.utc; });
    for (std::size_t k = 0; k < order.size(); ++k) files_[places[k]] = std::move(order[k].file);
}

// The time stamp of a record as read: its one column, or date and time joined by one blank.
void log_reader::join_time(const record_reader& r) {
    time_text_.clear();
    for (int t = 0; t < 2 && time_at_[t] >= 0; ++t) {
        if (t) time_text_ += ' ';
        time_text_ += trimmed(r.field(time_at_[t]));
    }
}

bool log_reader::start(log_row& row) {
    if (!ordered_) order_files();
    if (file_ || next_file_ == files_.size()) return true;
    return open_next(row);
}

log_reader::got log_reader::next(log_row& row) {
    if (!ordered_) order_files();
    for (;;) {
        if (!file_) {
            if (next_file_ == files_.size()) return unseen_channel(row) ? got::failed : got::end;
            if (!open_next(row)) return got::failed;
        }
        got g = profile_.log.rows == layout::wide ? wide_row(row) : long_record(row);
        if (g != got::end) return g;
        file_.reset();
    }
}

// A refused line of words alone (no digit, so no time stamp), straight under the header or the lines
// like it: a datalogger's units line or its line of how each value was taken, not a row. Its message
// names the key that skips it.
void log_reader::words_under_header(log_row& row, const record_reader& r) {
    if (profile_.log.data_line || r.line() != words_until_ + 1) return;
    std::string_view bytes = r.bytes();
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
    words_until_ = r.line();
    row.fix = header_fields_ && !profile_.log.units_line ? "units_line or data_line in [log]"
                                                         : "data_line in [log]";
}

log_reader::got log_reader::wide_row(log_row& row) {
    record_reader& r = file_->reader;
    for (;;) {
        record_reader::got read = r.next();
        if (read == record_reader::got::end) return log_reader::got::end;
        if (read == record_reader::got::read_error)
            return fail(row, failure::read, file_->name + ": " + std::strerror(errno ? errno : EIO));
        // Blank lines, and the header again where logs were joined end to end, are no rows.
        if (r.blank() || (header_fields_ && r.bytes() == header_bytes_) || r.line() < profile_.log.data_line) continue;
        if (r.delimiter() == any_delimiter) choose_delimiter(r);
        clear(row, file_->name.c_str(), r.line());
        row.bytes = r.bytes();
        if (std::string why = unreadable(r, header_fields_, needed_fields_); !why.empty()) {
            refuse(row, why);
            words_under_header(row, r);
            return log_reader::got::row;
        }
        // Another transmitter's row is not read at all: its clock takes no part in the station's order.
        if (another_source(r)) {
            row.what = log_row::kind::other;
            return log_reader::got::row;
        }
        join_time(r);
        row.time_text = time_text_;
        if (offset_at_ >= 0) offset_text_ = r.field(offset_at_);
        // A row the logger could not read (an error, a bad mark, no answer from the transmitter) may
        // leave its offset empty with the rest: its stamp is then read as the zone's rule has it.
        unread_row_ =
            marked_unread(r) || (status_at_ >= 0 && status_of(r.field(status_at_)) == transmitter::unknown);
        read_time(row);
        unread_row_ = false;
        if (failure_ != failure::none) return log_reader::got::failed;
        if (row.what == log_row::kind::refused) {
            words_under_header(row, r);
            return log_reader::got::row;
        }
        if (const char* mark = marked_unread(r)) {
            row.what = log_row::kind::missing;
            row.missing_mark = mark;
            return log_reader::got::row;
        }
        if (status_at_ >= 0 && status_of(r.field(status_at_)) != transmitter::on) {
            if (status_of(r.field(status_at_)) == transmitter::unknown) {
                row.what = log_row::kind::missing;
                row.missing_mark = "status";
                return log_reader::got::row;
            }
            resolve_mode(mode_at_ >= 0 ? r.field(mode_at_) : std::string_view(), row, false);
            row.what = log_row::kind::off;
            return log_reader::got::row;
        }
        resolve_mode(mode_at_ >= 0 ? r.field(mode_at_) : std::string_view(), row, true);
        if (row.what == log_row::kind::refused) return log_reader::got::row;
        for (input i : log_inputs_) {
            int k = rule::index_of(i);
            if (input_at_[k] < 0) {  // a column the log may leave out, and this one has not
                note_gap(row, i);
                continue;
            }
            std::string why;
            switch (read_input(i, r.field(input_at_[k]), {}, column_scale_[k],
                               column_of_[k].name.empty() ? rule::info_of(i).name : column_of_[k].name,
                               row.value[k], why)) {
            case reading_of::number: row.from_log[k] = true; break;
            case reading_of::gap: note_gap(row, i); break;
            case reading_of::refused:
                row.fix = fix_;
                refuse(row, why);
                return log_reader::got::row;
            }
        }
        if (takes_towers(row)) {
            const log_shape& log = profile_.log;
            row.towers.resize(log.towers.size());
            for (std::size_t t = 0; t < log.towers.size(); ++t) {
                tower_reading& tr = row.towers[t];
                std::string why;
                bool ok = true;
                if (tower_ratio_at_[t] >= 0)
                    ok = read_tower(r.field(tower_ratio_at_[t]), tower_ratio_unit_[t], true, log.towers[t].ratio_in_percent,
                                    log.towers[t].ratio.name, tr.has_ratio, tr.ratio, why);
                if (ok && tower_phase_at_[t] >= 0)
                    ok = read_tower(r.field(tower_phase_at_[t]), tower_phase_unit_[t], false, false,
                                    log.towers[t].phase.name, tr.has_phase, tr.phase, why);
                if (!ok) {
                    refuse(row, why);
                    return log_reader::got::row;
                }
            }
        }
        if (row.missing_input >= 0) {
            row.what = log_row::kind::missing;
            return log_reader::got::row;
        }
        determine(row);
        return log_reader::got::row;
    }
}

// The long layout: the rows of one time stamp make one determination; a row of the next time stamp
// ends the one before.
log_reader::got log_reader::long_record(log_row& row) {
    record_reader& r = file_->reader;
    for (;;) {
        record_reader::got read = r.next();
        if (read == record_reader::got::read_error)
            return fail(row, failure::read, file_->name + ": " + std::strerror(errno ? errno : EIO));
        if (read == record_reader::got::end) {
            if (!gathering_->active) return log_reader::got::end;
            std::swap(gathering_, finished_);
            gathering_->active = false;
            finish_group(*finished_, row);
            return failure_ != failure::none ? log_reader::got::failed : log_reader::got::row;
        }
        // Blank lines, and the header again where logs were joined end to end, are no rows.
        if (r.blank() || (header_fields_ && r.bytes() == header_bytes_) || r.line() < profile_.log.data_line) continue;
        if (r.delimiter() == any_delimiter) choose_delimiter(r);
        if (std::string why = unreadable(r, header_fields_, needed_fields_); !why.empty()) {
            clear(row, file_->name.c_str(), r.line());
            row.bytes = r.bytes();
            refuse(row, why);
            return log_reader::got::row;
        }
        if (another_source(r)) {
            clear(row, file_->name.c_str(), r.line());
            row.bytes = r.bytes();
            row.what = log_row::kind::other;
            return log_reader::got::row;
        }
        join_time(r);
        bool ends_one = gathering_->active && time_text_ != gathering_->time_text &&
                        !same_instant(time_text_, gathering_->time_text);
        if (ends_one) std::swap(gathering_, finished_);
        group& g = *gathering_;
        if (!g.active || ends_one) {
            g.start(r.line());
            g.time_text = time_text_;
        }
        // A logger may write the mode and the transmitter's state on one row of the time stamp only.
        if (mode_at_ >= 0 && g.mode_text.empty()) g.mode_text = trimmed(r.field(mode_at_));
        if (offset_at_ >= 0 && g.offset_text.empty()) g.offset_text = trimmed(r.field(offset_at_));
        if (status_at_ >= 0) {
            std::string_view status = trimmed(r.field(status_at_));
            // The row that says most of the state speaks for the time stamp: on, then off, then unknown.
            if (g.status_text.empty() || status_of(status) < status_of(g.status_text)) g.status_text = status;
        }
        std::string_view channel = trimmed(r.field(channel_at_));
        for (std::size_t t = 0; t < profile_.log.towers.size() && g.refusal.empty(); ++t) {
            const tower_channels& tc = profile_.log.towers[t];
            bool ratio = channel == tc.ratio.name, phase = channel == tc.phase.name;
            if (!ratio && !phase) continue;
            tower_reading& tr = g.towers[t];
            std::string why;
            std::string_view unit = unit_at_ >= 0 ? r.field(unit_at_) : std::string_view();
            bool ok = ratio ? read_tower(r.field(value_at_), unit, true, tc.ratio_in_percent, channel, tr.has_ratio, tr.ratio, why)
                            : read_tower(r.field(value_at_), unit, false, false, channel, tr.has_phase, tr.phase, why);
            if (!ok) g.refusal = file_->name + ":" + std::to_string(r.line()) + ": " + why;
        }
        for (input i : log_inputs_) {
            int k = rule::index_of(i);
            const std::string& name = column_of_[k].name;
            // Mostly the channel is written as the profile names it, or has another length.
            if (channel.size() != name.size() || (channel != name && !texts::same_letters(channel, name)))
                continue;
            channel_seen_[k] = true;
            if (!g.refusal.empty()) break;
            std::string why;
            auto where = [&] { return file_->name + ":" + std::to_string(r.line()) + ": "; };
            if (g.got[k] != group::state::none) {
                g.refusal = where() + "channel " + shown(channel) + " twice at " + shown(g.time_text);
                break;
            }
            // In the long layout each channel's row carries its own marks: a reading not read is a gap.
            if (marked_unread(r)) {
                g.got[k] = group::state::gap;
                break;
            }
            switch (read_input(i, r.field(value_at_), unit_at_ >= 0 ? r.field(unit_at_) : std::string_view(),
                               column_scale_[k], channel, g.value[k], why)) {
            case reading_of::number: g.got[k] = group::state::number; break;
            case reading_of::gap: g.got[k] = group::state::gap; break;
            case reading_of::refused:
                g.refusal = where() + why;
                g.fix = fix_;
                break;
            }
        }
        if (ends_one) {
            finish_group(*finished_, row);
            return failure_ != failure::none ? log_reader::got::failed : log_reader::got::row;
        }
    }
}

// Two time stamps written differently ("...Z" and "...-06:00") may name one instant: then they are one.
bool log_reader::same_instant(std::string_view a, std::string_view b) const {
    wall_time ta{}, tb{};
    const std::string_view format = profile_.log.time_format;
    if (format.empty() ? !parse_time(a, format, ta) || !parse_time(b, format, tb)
                       : !read_stamp(b, tb) || !read_stamp(a, ta))
        return false;
    // Two wall times of the station's clock are one instant only when they are one wall time.
    if (!ta.has_offset && !tb.has_offset && ta.local_seconds != tb.local_seconds) return false;
    const std::int64_t previous = has_last_ ? last_utc_ : INT64_MIN;
    std::int64_t ua = 0, ub = 0;
    return to_utc(ta, clock_zone(), previous, ua) && to_utc(tb, clock_zone(), previous, ub) && ua == ub;
}

bool log_reader::read_stamp(std::string_view text, wall_time& t) const {
    for (int k = 0; k < 2; ++k)
        if (!stamps_[k].text.empty() && stamps_[k].text == text) {
            next_stamp_ = 1 - k;  // the other one goes first
            t = stamps_[k].t;
            return stamps_[k].ok;
        }
    stamp_read& s = stamps_[next_stamp_];
    next_stamp_ = 1 - next_stamp_;
    s.text = text;
    s.ok = parse_time(text, profile_.log.time_format, s.t);
    t = s.t;
    return s.ok;
}

// A channel the profile names that no row of the whole log carries is a name mistyped, not a week of
// dropouts: told once, as a log that cannot be used.
bool log_reader::unseen_channel(log_row& row) {
    if (profile_.log.rows != layout::long_rows || !any_group_ || channels_checked_) return false;
    channels_checked_ = true;
    for (input i : log_inputs_) {
        const int k = rule::index_of(i);
        if (channel_seen_[k] || optional_[k]) continue;
        fail(row, failure::unusable_log,
             "channel \"" + shown(column_of_[k].name) + "\" (" + rule::info_of(i).name + ", " + profile_.path +
                 ") is in no row of the log");
        return true;
    }
    return false;
}

void log_reader::finish_group(group& g, log_row& row) {
    g.active = false;
    any_group_ = true;
    clear(row, file_->name.c_str(), g.line);
    row.time_text = g.time_text;
    if (!g.refusal.empty()) {
        row.what = log_row::kind::refused;
        row.fix = g.fix;
        row.message.clear();
        texts::append_escaped(row.message, g.refusal);
        return;
    }
    offset_text_ = g.offset_text;
    read_time(row);
    if (row.what == log_row::kind::refused) return;
    if (status_at_ >= 0 && status_of(g.status_text) != transmitter::on) {
        if (status_of(g.status_text) == transmitter::unknown) {
            row.what = log_row::kind::missing;
            row.missing_mark = "status";
            return;
        }
        resolve_mode(g.mode_text, row, false);
        row.what = log_row::kind::off;
        return;
    }
    resolve_mode(g.mode_text, row, true);
    if (row.what == log_row::kind::refused) return;
    if (takes_towers(row)) row.towers = g.towers;
    for (input i : log_inputs_) {
        int k = rule::index_of(i);
        if (g.got[k] == group::state::number) {
            row.value[k] = g.value[k];
            row.from_log[k] = true;
        } else {
            note_gap(row, i);
        }
    }
    if (row.missing_input >= 0) {
        row.what = log_row::kind::missing;
        return;
    }
    determine(row);
}

}  // namespace logs
