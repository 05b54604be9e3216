// A first look at a log nobody has written a profile for: its first lines read for the delimiter, the
// decimal mark, the header, the time stamps and their form, the columns that carry the inputs, the
// status and the mode. What the lines cannot tell is left open, never guessed: a date whose day and
// month could change places, a column without a unit, a log without a header.
#pragma once

#include <string>
#include <vector>

#include "logs/profile.h"
#include "logs/records.h"
#include "rule/determination.h"

namespace logs {

// The most of a log's beginning that is looked at.
constexpr int sniffed_records = 200;
constexpr std::size_t sniffed_bytes = 256 * 1024;

// A column as the log has it: its header name without the unit in brackets, its unit (the header's,
// or the units line's under it), and its position from 1.
struct sniffed_column {
    std::string name, unit;
    bool unit_below = false;  // the unit is the units line's
    int position = 0;
};

struct log_sniff {
    char delimiter = ',';
    char decimal = '.';
    bool decimal_from_rows = false;       // a decimal comma seen in a number ("5,000")
    long long header_line = 0;            // 0: no header, the columns by position
    long long units_line = 0;             // a line under the header with each column's unit, 0: none
    long long data_line = 0;              // the first row, where lines that are not rows stand above it
    std::vector<sniffed_column> columns;  // every column, by position
    int rows = 0;                         // data rows looked at
    std::vector<std::string> first_row;   // the first of them, field by field

    // The time stamp: one column or date and time in two, and the form they make joined by a blank.
    int time_columns = 0;
    int time_at[2] = {-1, -1};
    std::string time_sample;  // the first row's, as the reader joins it
    std::string time_format;  // "": ISO 8601, which needs none
    bool time_understood = false;
    bool day_month_open = false;  // no row shows which of the two comes first

    layout rows_layout = layout::wide;
    int channel_at = -1, value_at = -1, unit_at = -1;  // the long layout's columns
    // Each input's column (wide) or channel (long), -1 or "" when none was recognised.
    int input_at[rule::input_count];
    std::string channel_of[rule::input_count];
    std::string unit_of[rule::input_count];   // the long layout: the unit seen beside the channel
    std::vector<std::string> other_channels;  // the long layout's channels no input was found for

    int status_at = -1;
    std::vector<std::string> status_seen, status_on;  // on: the values seen that mean on
    int mode_at = -1;
    std::vector<std::string> modes_seen;

    log_sniff() {
        for (int& at : input_at) at = -1;
    }
};

// The beginning of the log in `in`. False, with `why`, when it holds no row to look at or cannot be
// read (errno then tells why, `read_failed` is true).
bool sniff_log(byte_source& in, log_sniff& out, std::string& why, bool& read_failed);

// The input a column or channel named so carries, by the words of its name and the quantity of its
// unit ("PA Volts", "Fwd Pwr (kW)", "Antenna Current"); false for a name that says none.
bool input_named(std::string_view name, std::string_view unit, rule::input& which);

// The strftime-like form of a time stamp that `samples` all read with (parse_time), "" for ISO 8601.
// day_month_open: the date has day and month as two numbers up to 12 in every sample, so either could
// come first; the month is then taken first. False when the samples have no form known here.
bool time_form_of(const std::vector<std::string>& samples, std::string& format, bool& day_month_open);

}  // namespace logs
