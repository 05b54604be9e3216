// The log reader's files and its wide rows: the files opened in the order of their first time stamp,
// and a row out for each record. The header, a row's time and fields and the long layout have files of
// their own (log_header.cpp, row_time.cpp, row_fields.cpp, long_layout.cpp).
#include "logs/log_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logs/log_clock.h"
#include "logs/log_reader_parts.h"
#include "logs/values.h"
#include "text/escape.h"
#include "text/names.h"
#include "text/numbers.h"

namespace logs {

using rule::input;

namespace {

// The modes of a message naming them all: the first few, then how many more.
constexpr std::size_t most_modes_named = 20;

}  // namespace

namespace reader_parts {

constexpr std::size_t shown_field_chars = 40;  // a field longer than this is cut in a message

// A field as a message shows it: escaped, and cut when long.
std::string shown(std::string_view field) { return texts::escaped_cut(field, shown_field_chars); }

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

std::string why_unreadable(const record_reader& r, int header_fields, int needed_fields) {
    if (r.problem() != record_reader::fault::none) return fault_text(r.problem());
    if (header_fields && r.field_count() != header_fields)
        return std::to_string(r.field_count()) + " fields, the header has " + std::to_string(header_fields);
    if (r.field_count() < needed_fields)
        return std::to_string(r.field_count()) + " fields, the columns need " + std::to_string(needed_fields);
    return "";
}

}  // namespace reader_parts

using reader_parts::choose_delimiter;
using reader_parts::clear;
using reader_parts::fault_text;
using reader_parts::option_of;
using reader_parts::shown;
using reader_parts::unreadable;

// ==== the files =========================================================================================
log_reader::log_reader(const station_profile& profile, const run_inputs& inputs,
                       std::vector<std::string> files, int standard_input)
    : profile_(profile), inputs_(inputs), files_(std::move(files)), standard_input_(standard_input),
      gathering_(std::make_unique<group>()), finished_(std::make_unique<group>()), schedule_(profile) {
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
            every_mode_has = every_mode_has &&
                             ((i == input::f && m.has_f) || (i == input::resistance && m.has_resistance));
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
                  (column.name.empty() ? "column " + std::to_string(column.position)
                                       : "column \"" + shown(column.name) + "\"") +
                  "): one or the other";
        return false;
    }
    for (input i : log_inputs_) {
        if (column_of_[rule::index_of(i)].given() || optional_[rule::index_of(i)]) continue;
        const rule::input_info& info = rule::info_of(i);
        const std::string option = option_of(i);
        message = std::string("--method ") + rule::info_of(inputs_.how).name + " needs " + option +
                  " or [log.columns] " + info.name + " in " + profile_.path + " (" +
                  rule::range_text(info.range, info.unit) + ")";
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

log_reader::got log_reader::fail_to_read(log_row& row) {
    return fail(row, failure::read, file_->name + ": " + std::strerror(errno ? errno : EIO));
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
    last_file_name_ = nullptr;  // the next file's name may be where the last one's was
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
    logged_inputs_.clear();
    for (input i : log_inputs_) {
        const int k = rule::index_of(i);
        logged_inputs_.push_back({i, k, input_at_[k], column_scale_[k],
                                  column_of_[k].name.empty() ? std::string_view(rule::info_of(i).name)
                                                             : std::string_view(column_of_[k].name)});
    }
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
                 file_->name + ": no date in the file's name (date_from_name \"" + shown(log.date_from_name) +
                     "\")");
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
             file_->name + ": no start in the file's name (start_from_name \"" + shown(log.start_from_name) +
                 "\")");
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

// ==== the rows ==========================================================================================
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
    std::stable_sort(order.begin(), order.end(),
                     [](const first_time& a, const first_time& b) { return a.utc < b.utc; });
    for (std::size_t k = 0; k < order.size(); ++k) files_[places[k]] = std::move(order[k].file);
}

// The time stamp of a record as read: its one column, or date and time joined by one blank.
void log_reader::join_time(const record_reader& r) {
    if (time_at_[0] < 0) {
        time_text_.clear();
        return;
    }
    const std::string_view first = trimmed(r.field(time_at_[0]));
    if (time_at_[1] < 0) {
        reader_parts::copy_over(time_text_, first);
        return;
    }
    const std::string_view second = trimmed(r.field(time_at_[1]));
    time_text_.resize(first.size() + 1 + second.size());
    char* at = time_text_.data();
    reader_parts::copy_bytes(at, first.data(), first.size());
    at[first.size()] = ' ';
    reader_parts::copy_bytes(at + first.size() + 1, second.data(), second.size());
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
        if (read == record_reader::got::read_error) return fail_to_read(row);
        // Blank lines, and the header again where logs were joined end to end, are no rows.
        if (r.blank() || (header_fields_ && r.bytes() == header_bytes_) || r.line() < profile_.log.data_line)
            continue;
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
        const transmitter state = status_at_ >= 0 ? status_of(r.field(status_at_)) : transmitter::on;
        const char* const mark = marked_unread(r);
        unread_row_ = mark || state == transmitter::unknown;
        read_time(row);
        unread_row_ = false;
        if (failure_ != failure::none) return log_reader::got::failed;
        if (row.what == log_row::kind::refused) {
            words_under_header(row, r);
            return log_reader::got::row;
        }
        if (mark) {
            row.what = log_row::kind::missing;
            row.missing_mark = mark;
            return log_reader::got::row;
        }
        if (state != transmitter::on) {
            if (state == transmitter::unknown) {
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
        std::string why;
        for (const logged_input& c : logged_inputs_) {
            if (c.field < 0) {
                note_gap(row, c.i);
                continue;
            }
            switch (read_input(c.i, r.field(c.field), {}, c.scale, c.name, row.value[c.k], why)) {
            case reading_of::number: row.from_log[c.k] = true; break;
            case reading_of::gap: note_gap(row, c.i); break;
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
                bool ok = true;
                if (tower_ratio_at_[t] >= 0)
                    ok = read_tower(r.field(tower_ratio_at_[t]), tower_ratio_unit_[t], true,
                                    log.towers[t].ratio_in_percent, log.towers[t].ratio.name, tr.has_ratio,
                                    tr.ratio, why);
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

}  // namespace logs
