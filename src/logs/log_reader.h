// A station's log read through its profile: one or several files, in the order given, each row taken
// to the inputs of a determination in the program's own units, with its time in the station's zone and
// its mode. The stages stream: a record in, a row out, nothing kept that grows with the log. The
// determination of each reading is made here too, so that every consumer (the command's lines, the
// weekly review) gets the same figures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "logs/local_time.h"
#include "logs/profile.h"
#include "logs/records.h"
#include "logs/schedule.h"
#include "logs/values.h"
#include "rule/determination.h"

namespace logs {

// What a run takes from elsewhere than the log: inputs given as options, and the options that override
// the profile's modes for the run.
struct run_inputs {
    rule::method how = rule::method::meter;
    bool given[rule::input_count] = {};
    double value[rule::input_count] = {};
    bool nominal_given = false;
    double nominal_kw = 0;
    bool antenna_given = false;
    bool directional = false;
};

// A tower's antenna-monitor readings in a row: its ratio as a fraction, its phase in degrees as logged.
struct tower_reading {
    bool has_ratio = false, has_phase = false;
    double ratio = 0, phase = 0;
};

struct log_row {
    // reading: figures determined; missing: an input's reading dropped out (a gap); off: the
    // transmitter was off; refused: the row cannot be read or determined (`message` says why); other:
    // a row of another transmitter or site in the same log (the profile's select), not read further.
    enum class kind { reading, missing, off, refused, other };
    kind what = kind::reading;
    const char* file = "";       // as messages name it
    long long line = 0;          // where the row (or its time stamp's first row) begins
    std::string_view time_text;  // as read: date and time joined by one blank
    bool has_time = false;
    std::int64_t utc = 0;
    int offset = 0;                        // seconds east of UTC then
    int mode = 0;                          // its index in the profile's modes
    bool mode_logged = false;              // from the log's mode column, not the schedule's
    std::vector<tower_reading> towers;     // one for each of the profile's [log.towers], in its order
    double value[rule::input_count] = {};  // the method's inputs, in kW, V, A, ohms
    bool from_log[rule::input_count] = {};
    int missing_input = -1;  // missing: the first input without a reading
    const char* missing_mark =
        nullptr;             // or the mark that made the whole row missing: "status", "error", "quality"
    std::string_view bytes;  // wide layout: the row as it stood in the file
    rule::determination d{};
    rule::figures r{};
    std::string message;        // refused: "FILE:LINE: what is wrong", one line
    const char* fix = nullptr;  // refused: the profile's key that would read the row, when one would
};

class log_reader {
public:
    // `files` are paths, "-" being the file descriptor `standard_input`. Regular files are read in the
    // order of their first time stamps; a pipe (standard input, a FIFO) once, where it was given.
    log_reader(const station_profile& profile, const run_inputs& inputs, std::vector<std::string> files,
               int standard_input = 0);
    ~log_reader();
    log_reader(const log_reader&) = delete;
    log_reader& operator=(const log_reader&) = delete;

    // Checks that every input of the method has a source. False with the message of the usage error.
    bool check(std::string& message) const;

    // failed: a file cannot be read, or has no header naming the columns; `message` says why.
    enum class got { row, end, failed };
    got next(log_row& row);
    // Opens the first file and reads its header, so that what follows from the header is answered before
    // the first row comes; false when next() would fail, `row` telling why as it does.
    bool start(log_row& row);
    // The header of the file being read as it stands in it; empty before one is read, or without one.
    std::string_view header() const { return header_bytes_; }
    enum class failure { none, read, unusable_log };
    failure why_failed() const { return failure_; }
    // True when bytes already read wait to be taken: the next row may then come without waiting.
    bool pending() const;
    const station_profile& profile() const { return profile_; }
    // The inputs that come from the log, in the method's order.
    const std::vector<rule::input>& log_inputs() const { return log_inputs_; }

    // Where the file being read keeps each column, as field indexes (-1: none), once a row of it came:
    // what a person is told when asking how the profile reads the log. False with no file open.
    struct file_layout {
        std::string file;
        long long header_line = 0;  // 0: a log without a header, read by positions
        std::string header;         // the header's bytes as they stand in the file
        char delimiter = 0;
        int time_field[2] = {-1, -1};
        int mode_field = -1, status_field = -1, channel_field = -1, value_field = -1, unit_field = -1;
        int select_field = -1, quality_field = -1, error_field = -1, offset_field = -1;
        std::string name_date;       // a daily file's date from its name, "2026-03-05"; "" for none
        std::int64_t start_utc = 0;  // time_format "elapsed": the instant the seconds count from
        int input_field[rule::input_count] = {};  // the wide layout's; only the log's inputs
        double input_scale[rule::input_count] = {};
        long long unit_line[rule::input_count] =
            {};  // the line whose unit it is: the header's, the units line's; 0: none
    };
    bool layout(file_layout& out) const;

private:
    struct open_file;
    struct group;
    enum class source { option, mode, log };

    void order_files();
    bool open_next(log_row& row);
    bool find_header(log_row& row);
    bool clock_of_file(log_row& row);
    bool map_header(long long line, std::string& why, int& found);
    bool take_units(long long line, const std::string (&unit_of)[rule::input_count], std::string& why);
    bool read_units_line(log_row& row);
    void positions();
    got wide_row(log_row& row);
    void words_under_header(log_row& row, const record_reader& r);
    got long_record(log_row& row);
    void finish_group(group& g, log_row& row);
    // Whether `text`, a row's time stamp other than its group's as written, names the group's instant.
    // With a time_format the stamps read are kept: the group's in it, the row's in `read`.
    struct stamp_read {
        bool ok = false;
        wall_time t{};
    };
    bool same_instant(std::string_view text, group& g, stamp_read& read) const;
    // A stamp read with the profile's time_format, false when it names no time: for the long layout,
    // the stamp its group being finished kept.
    bool read_stamp(std::string_view text, wall_time& t) const;
    bool unseen_channel(log_row& row);
    void join_time(const record_reader& r);
    void read_time(log_row& row);
    bool counted_instant(log_row& row, std::int64_t& utc);
    bool wall_time_of(log_row& row, wall_time& t, std::int64_t& utc);
    void place_in_time(log_row& row, const wall_time& t, std::int64_t utc);
    bool offset_settles(log_row& row, wall_time& t, std::int64_t& utc);
    // The zone of the log's clock: the log's own, where the profile gives one, else the station's.
    const time_zone& clock_zone() const { return profile_.log.has_zone ? profile_.log.zone : profile_.zone; }
    const std::string& clock_zone_name() const {
        return profile_.log.has_zone ? profile_.log.time_zone_name : profile_.time_zone_name;
    }
    void resolve_mode(std::string_view text, log_row& row, bool on_air) {
        row.mode = 0;
        if (mode_at_ >= 0) {
            resolve_logged_mode(text, row, on_air);
            return;
        }
        // Without a mode column the licence's hours say which mode the station was in.
        if (row.has_time && profile_.schedule.given) row.mode = schedule_.required_mode(row.utc);
    }
    void resolve_logged_mode(std::string_view text, log_row& row, bool on_air);
    enum class transmitter { on, off, unknown };
    transmitter status_of(std::string_view text) const;
    // The status field last told, as written, and what it says: a log writes the same few words row
    // after row.
    mutable std::string last_status_text_;
    mutable transmitter last_status_ = transmitter::unknown;
    mutable bool has_last_status_ = false;
    // "error" or "quality" for a row its logger marked so, else null; most logs have neither column.
    const char* marked_unread(const record_reader& r) const {
        return error_at_ < 0 && quality_at_ < 0 ? nullptr : marked_in_columns(r);
    }
    const char* marked_in_columns(const record_reader& r) const;
    bool another_source(const record_reader& r) const;
    // A tower's ratio or phase field; false with `why` when it is no reading.
    bool read_tower(std::string_view field, std::string_view unit, bool ratio, bool in_percent,
                    std::string_view column_name, bool& has, double& value, std::string& why);
    bool takes_towers(const log_row& row) const;
    enum class reading_of { number, gap, refused };
    // A million of the program's unit (kW, V, A, ohms; F) is past any meter of a broadcast station, and
    // every figure made of such values (their I^2 R, a percent of 0.01 kW) is still a number to print.
    static constexpr double largest_reading = 1e6;
    // One input's reading, in our units; refused with `why`. Most fields are a bare number in the
    // column's unit or the unit column's, taken here straight from its digits; any other field, and
    // any refused, read_written_input reads and tells why.
    reading_of read_input(rule::input i, std::string_view field, std::string_view unit_field,
                          double column_scale, std::string_view column_name, double& value,
                          std::string& why) {
        fix_ = nullptr;
        plain_decimal plain;
        if (profile_.log.missing.empty() && read_plain_decimal(field, plain, profile_.log.decimal)) {
            const std::string_view unit = trimmed(unit_field);
            const double scale = unit.empty() ? column_scale : scale_of(i, unit);
            if (scale != 0) {
                value = rule::converted(plain, scale);
                if (value <= largest_reading) return reading_of::number;
            }
        }
        return read_written_input(i, field, unit_field, column_scale, column_name, value, why);
    }
    // The words for a gap, blanks, a unit of the field's own, a sign, an exponent; every refusal.
    reading_of read_written_input(rule::input i, std::string_view field, std::string_view unit_field,
                                  double column_scale, std::string_view column_name, double& value,
                                  std::string& why);
    double scale_of(rule::input i, std::string_view unit);
    void note_gap(log_row& row, rule::input i) const;
    void determine(log_row& row);
    void prepare_determinations();
    std::vector<rule::determination> mode_determinations_;  // by mode: all a row does not give
    std::vector<rule::input> inputs_not_logged_;            // the method's inputs an option or the mode gives
    bool refuse(log_row& row, const std::string& what);
    got fail(log_row& row, failure why, const std::string& what);
    got fail_to_read(log_row& row);  // the file could not be read on: why, as the system says

    const station_profile& profile_;
    run_inputs inputs_;
    std::vector<std::string> files_;
    int standard_input_;
    std::size_t next_file_ = 0;
    bool ordered_ = false;
    std::unique_ptr<open_file> file_;
    source source_of_[rule::input_count] = {};
    std::vector<rule::input> log_inputs_;
    failure failure_ = failure::none;

    // The columns of the file being read, as field indexes (-1: not in it).
    int time_at_[2] = {-1, -1};
    int mode_at_ = -1, status_at_ = -1, quality_at_ = -1, error_at_ = -1, select_at_ = -1, offset_at_ = -1,
        channel_at_ = -1, value_at_ = -1, unit_at_ = -1;
    bool optional_[rule::input_count] = {};    // an input a log may have no column for
    column_ref column_of_[rule::input_count];  // the profile's column of each input, or its own name
    int input_at_[rule::input_count] = {};
    // A wide row's inputs from the log, each with its field, scale and name as the file placed them.
    struct logged_input {
        rule::input i;
        int k, field;  // field -1: a column the log may leave out, and this file has not
        double scale;
        std::string_view name;  // the column as a message names it
    };
    std::vector<logged_input> logged_inputs_;
    // Wide layout: each [log.towers] entry's ratio and phase field (-1: none), and their header's units.
    std::vector<int> tower_ratio_at_, tower_phase_at_;
    std::vector<std::string> tower_ratio_unit_, tower_phase_unit_;
    double column_scale_[rule::input_count] = {};  // from the header or the profile: into our units
    std::string header_name_[rule::input_count];   // wide layout: the header's field of each input
    std::string header_unit_[rule::input_count];   // and the unit in its brackets, "" for none
    long long unit_line_[rule::input_count] = {};  // the line the log gave each input's unit on, 0: none
    int header_fields_ = 0;                        // 0: no header
    long long header_line_ = 0;
    std::string header_bytes_;
    int needed_fields_ = 0;      // the most fields a row must have to hold every column
    long long words_until_ = 0;  // the last line of words alone under the header (or the units line)

    struct unit_memo {
        std::string unit;
        double scale = 0;
    };
    unit_memo unit_memo_[rule::input_count];
    std::string time_text_;
    std::string name_date_, dated_format_, dated_text_;  // a daily file's date from its name, "2026-03-05"
    std::string_view offset_text_;                       // the offset column's field of the row being read
    bool unread_row_ = false;     // the row being read is missing whole, by a mark or an unknown state
    std::int64_t start_utc_ = 0;  // the start that the file's elapsed seconds count from
    const char* fix_ = nullptr;   // the key that would read the input read_input last refused
    mutable stamp_reader stamp_reader_{profile_.log.time_format};  // a stamp read with time_format
    const group* finishing_ = nullptr;                 // the long layout: the group whose row is being made
    date_order date_order_ = date_order::unknown;      // of a slashed date, once a row has proved it
    std::unordered_map<std::string, int> mode_named_;  // the profile's modes by their names folded
    std::string last_mode_text_;                       // the mode field last found, as written
    int last_mode_ = -1;                               // its mode, -1 before one is found
    std::string known_modes_;                          // as a message names them
    // The row the next must not come before.
    bool has_last_ = false;
    std::int64_t last_utc_ = 0;
    std::int64_t last_step_ = 0;  // from the row before that to it
    int last_offset_ = 0;
    long long last_line_ = 0;
    std::string last_file_, last_time_text_;
    const char* last_file_name_ = nullptr;  // the open file's name last_file_ was copied from

    std::unique_ptr<group> gathering_, finished_;  // the long layout: the time stamp being gathered
    bool channel_seen_[rule::input_count] = {};    // the long layout: a row of the input's channel was read
    bool any_group_ = false;
    bool channels_checked_ = false;
    schedule_clock schedule_;  // the mode of a row when the log has no mode column
};

}  // namespace logs
