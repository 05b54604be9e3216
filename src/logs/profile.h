// A station profile: what is the same for every determination of a station (its modes of operation,
// with their nominal power and antenna, and the method), and how its log is read (delimiter, decimal
// mark, header, time stamps, the columns of the inputs and their units, the status and mode columns,
// the layout). Read from a TOML file; a profile that cannot be used is refused whole, with the line and
// the key that make it so.
#pragma once

#include <string>
#include <vector>

#include "logs/local_time.h"
#include "rule/determination.h"
#include "rule/units.h"

namespace logs {

// A column of the log: by the header's name for it, or (a log without a header) by its position,
// the first column being 1.
struct column_ref {
    std::string name;
    int position = 0;
    bool given() const { return !name.empty() || position > 0; }
};

// A tower of a directional pattern: the ratio and phase its antenna monitor must show, as the licence
// gives them (the reference tower 1 and 0).
struct tower_parameters {
    std::string name;
    double ratio = 0;  // a fraction of the reference tower's current
    double phase = 0;  // degrees
};

struct mode_profile {
    std::string name;  // the key of its [mode.NAME] table, "" for a station of one mode
    double nominal_kw = 0;
    bool directional = false;
    bool has_f = false;  // the indirect method's F, when the profile gives it
    double f = 0;
    std::string f_source;
    bool has_resistance = false;  // the rf method's antenna resistance, when the profile gives it
    double resistance_ohm = 0;
    std::string resistance_source;
    bool has_voltage = false;  // the plate voltage the current card gives the plate current at, with F
    double voltage_v = 0;
    std::vector<tower_parameters> towers;  // a directional mode's towers, as its licence lists them
};

struct input_column {
    column_ref column;
    std::string unit;  // "" when the profile names none
};

enum class layout { wide, long_rows };

// [log.towers]: where the log keeps a tower's antenna-monitor readings (wide: columns; long: channels).
struct tower_channels {
    std::string tower;  // a tower's name in the modes' `towers`
    column_ref ratio, phase;
    bool ratio_in_percent = false;  // ratio_unit = "%": 85 is a ratio of 0.85
};

// [schedule]: the licence's sunrise and sunset for each month, in local standard time, and the mode
// each part of the day requires.
struct mode_schedule {
    bool given = false;
    int sunrise[12] = {}, sunset[12] = {};  // minutes after midnight, standard time, January first
    int day_mode = 0, night_mode = 0;       // indexes into the profile's modes
};

struct log_shape {
    char delimiter = 0;  // 0: found from the header
    char decimal = '.';
    long long header_line = 0;  // 0: the first line naming the columns
    long long units_line = 0;   // 0: units only in the header's brackets, or in the profile
    long long data_line = 0;    // the first line of rows; the lines between the header and it are skipped
    std::vector<std::string> missing;  // the logger's own words for a reading it has not got
    bool by_position = false;          // no header: every column by its position
    column_ref time[2];                // one column, or date and time in two
    int time_columns = 0;
    // A readings file without a profile: its time column is passed on as it reads, and may be absent.
    bool time_passed_through = false;
    std::string time_format;  // "": ISO 8601 and the US forms
    // Where the time column is not a whole stamp: seconds since a start (time_format "elapsed"), the
    // start from the file's name (start_from_name, a form as time_format's) or the profile (start);
    // seconds since 1970 in UTC (time_format "%s"); a time of day whose date is in the file's name.
    enum class clock { stamp, elapsed, epoch } counts = clock::stamp;
    std::string start_from_name;
    bool has_start = false;
    wall_time start{};
    std::string date_from_name;
    // The zone of the log's clock where it is not the station's ("UTC"): its stamps are read in it.
    bool has_zone = false;
    std::string time_zone_name;
    time_zone zone = time_zone::utc();
    // A column of each stamp's offset from UTC, east positive, in its unit: it settles the repeated hour.
    column_ref offset;
    int offset_unit_seconds = 60;
    std::string offset_unit_name = "min";
    column_ref mode;
    column_ref status;
    std::vector<std::string> status_on;   // the status values that mean the transmitter is on
    std::vector<std::string> status_off;  // and off; when given, a value in neither is unknown: missing
    column_ref select;  // rows whose value is none of select_values are another transmitter's
    std::vector<std::string> select_values;
    column_ref quality;  // a reading whose mark is not one of quality_good is missing
    std::vector<std::string> quality_good;
    column_ref error;  // a row whose error is not one of error_ok is missing
    std::vector<std::string> error_ok;
    layout rows = layout::wide;
    input_column columns[rule::input_count];  // wide: the input's column; long: its channel's name
    column_ref channel, value, unit;          // long: the columns of the channel, its value, its unit
    std::vector<tower_channels> towers;
};

struct station_profile {
    std::string path;
    std::string station, transmitter;
    std::string time_zone_name;  // "" for UTC
    time_zone zone = time_zone::utc();
    bool has_method = false;
    rule::method how = rule::method::meter;
    std::vector<mode_profile> modes;  // one unnamed mode, or the [mode.*] tables in the file's order
    log_shape log;
    mode_schedule schedule;
};

// The quantity whose units an input's column may name; false for F, which has no unit.
bool quantity_of(rule::input i, rule::quantity& q);

// Reads and checks the profile in `path`. False, with `error` as "PATH:LINE: KEY: what is wrong", when
// it cannot be read or used.
bool read_profile(const char* path, station_profile& profile, std::string& error);
// The same from text already read, `path` naming it in messages.
bool parse_profile(std::string_view text, const char* path, station_profile& profile, std::string& error);
// The whole text of a file of settings (a profile, a group file: `kind` names it as "a ..."), at most
// 1 MiB. False, with `error` as "PATH: why", when it cannot be read or is larger.
bool read_settings_text(const char* path, const char* kind, std::string& text, std::string& error);

}  // namespace logs
