/*
 * Runs a station's profile over the first rows of its log and prints how each part was understood:
 * columns, units, clock, modes, states and the figures of the first reading. explain_log settles
 * the run, then hands the rows one by one to an explainer, whose watch tallies them. The report
 * starts only after that loop, so a failed read leaves no half report on out. The printing methods
 * draw on the tallies and on the file's layout; header runs before the others because it stores
 * the column names they quote. The exit status then depends on whether a reading was among the
 * rows.
 */
#include "cli/explain.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_text.h"
#include "cli/log_command.h"
#include "cli/output.h"
#include "logs/log_reader.h"
#include "logs/records.h"
#include "logs/refusals.h"
#include "logs/values.h"
#include "rule/units.h"

namespace cli {

namespace {

using logs::log_reader;
using logs::log_row;

// format_limit returns how many characters it wrote, so the string is cut by that count and needs
// no terminator in the buffer.
std::string number_text(double value) {
    char text[figure_chars];
    return std::string(text, static_cast<std::size_t>(format_limit(value, text)));
}

// The fields of one line of the file as the reader split it: the header, or a row's bytes.
std::vector<std::string> fields_of(std::string_view bytes, char delimiter) {
    // Splitting with the record reader, not at bare delimiters, keeps the field numbers in step
    // with those of the layout. The fields are copied into strings because the reader and its
    // source end with this call; bytes that yield no record give an empty list, so callers check
    // the size before they index.
    logs::memory_source source(bytes);
    auto reader = std::make_unique<logs::record_reader>(source);
    reader->use_delimiter(delimiter);
    std::vector<std::string> fields;
    if (reader->next() == logs::record_reader::got::record)
        for (int f = 0; f < reader->field_count(); ++f) fields.emplace_back(reader->field(f));
    return fields;
}

// "column 5 "PA Volts"", or "column 5" in a log without a header.
std::string column_text(const std::vector<std::string>& header, int field) {
    // Fields count from 0 in the layout and from 1 in the report, so field 4 is told as "column
    // 5". An index past the header's end keeps the number and drops the name.
    std::string text = "column " + std::to_string(field + 1);
    if (field >= 0 && field < static_cast<int>(header.size()))
        text += " \"" + shown(logs::trimmed(header[static_cast<std::size_t>(field)])) + "\"";
    return text;
}

// The unit a scale stands for: "kV" for 1000 at a voltage.
std::string unit_of_scale(rule::quantity q, double scale) {
    // The names come as one text joined by ", ", and each pass cuts one off the front. The
    // comparison is exact: of two names with the same scale the first wins, and a scale that
    // matches no name falls through to the "x" form.
    std::string_view names = rule::unit_names(q);
    while (!names.empty()) {
        std::size_t end = names.find(", ");
        // At the last name find gives npos, and substr then takes all that is left.
        std::string_view name = names.substr(0, end);
        if (rule::unit_scale(q, name) == scale) return std::string(name);
        // The 2 is the length of ", "; an empty view after the last name ends the loop.
        names = end == std::string_view::npos ? std::string_view() : names.substr(end + 2);
    }
    return "x " + number_text(scale);
}

// A value seen in the first rows, and how often.
struct seen_value {
    std::string text;
    int times;
};
// Adds one to a value already seen or appends it, so the list keeps the order of first appearance:
// ON, OFF, ON becomes ON with 2 and OFF with 1. A linear search is enough for the few rows looked
// at.
void count(std::vector<seen_value>& seen, std::string_view value) {
    for (seen_value& s : seen)
        if (s.text == value) {
            ++s.times;
            return;
        }
    seen.push_back({std::string(value), 1});
}
// "ON, 1": a profile's list of values as a line names them.
std::string words(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& v : values) text += (text.empty() ? "" : ", ") + shown(v);
    return text;
}
// "the first 20 rows", or "the first row" of a log that has one.
std::string first_rows(int rows) {
    return rows == 1 ? "the first row" : "the first " + std::to_string(rows) + " rows";
}
// Gives "ON (18), OFF (2)" in the order the values first appeared, or "none" when nothing was
// counted.
std::string list_of(const std::vector<seen_value>& seen) {
    std::string text;
    for (const seen_value& s : seen)
        text += (text.empty() ? "" : ", ") + shown(s.text) + " (" + std::to_string(s.times) + ")";
    return text.empty() ? "none" : text;
}

// Collects what the rows show and prints it afterwards. It keeps a reference to the run and does
// not own the output stream, so both have to outlive it.
class explainer {
public:
    explainer(const log_run& run, std::FILE* out) : run_(run), out_(out) {}
    // One of the first rows, taken as it comes: what it points at is the reader's until the next.
    void watch(const log_row& row, const log_reader::file_layout& l);
    void header(const log_reader::file_layout& l);
    void time(const log_reader::file_layout& l);
    void inputs(const log_reader& reader, const log_reader::file_layout& l);
    void seen(const log_reader::file_layout& l);
    void marks(const log_reader::file_layout& l);
    void refused();
    void first_reading();
    // Counts every row given to watch, refused ones and other transmitters' included; explain_log
    // stops reading by this number.
    int rows() const { return rows_; }
    int refused_rows() const { return static_cast<int>(refusals_.size()); }
    // Needs at least one refusal, as front() of an empty vector is undefined; explain_log asks
    // refused_rows() first.
    const std::string& first_refusal() const { return refusals_.front(); }
    bool has_reading() const { return has_first_; }

private:
    const log_run& run_;
    std::FILE* out_;
    std::vector<std::string> header_;
    // Refused and other rows count in rows_ but in none of the three states: of 20 rows with 2
    // refused and 3 of another transmitter, on_, off_ and unknown_ add up to 15. bad_quality_ and
    // not_ok_ are counted beside the states, not instead of them.
    int rows_ = 0, on_ = 0, off_ = 0, unknown_ = 0, other_ = 0, bad_quality_ = 0, not_ok_ = 0;
    std::vector<seen_value> modes_, statuses_;
    std::vector<std::string> refusals_;
    bool has_first_ = false;
    log_row first_;
    // An owned copy of the first reading's time text, since the row only views the reader's bytes.
    std::string first_time_;
};

// Sorts one row into the tallies. The order of the tests matters: refused and other rows return
// before modes and states are counted, so those lists describe this station's accepted rows alone.
void explainer::watch(const log_row& row, const log_reader::file_layout& l) {
    ++rows_;
    if (row.what == log_row::kind::refused) {
        // The refusal is turned into text at once, because the row can't be asked again after the
        // next one is read.
        refusals_.push_back(logs::refusal_tally::told(row));
        return;
    }
    // Another transmitter's row (the profile's select) says nothing of this station's.
    if (row.what == log_row::kind::other) {
        ++other_;
        return;
    }
    // A row the logger marked (a state neither on nor off, a bad reading, an error) is missing whole.
    const char* mark = row.what == log_row::kind::missing && row.missing_mark ? row.missing_mark : "";
    // A row without a mark has "" here, so strcmp is never given a null pointer.
    if (std::strcmp(mark, "quality") == 0) ++bad_quality_;
    if (std::strcmp(mark, "error") == 0) ++not_ok_;
    // Only the "status" mark makes a state unknown. Otherwise the row's kind decides, and whatever
    // is not off adds to on_, rows missing for their quality or an error included.
    if (std::strcmp(mark, "status") == 0)
        ++unknown_;
    else
        (row.what == log_row::kind::off ? off_ : on_) += 1;
    // The name comes from the profile through the row's mode index, so spellings in the log that
    // lead to the same mode are counted together.
    if (l.mode_field >= 0) count(modes_, run_.profile.modes[static_cast<std::size_t>(row.mode)].name);
    // The raw status text has to be split out of the row's bytes again. A row without bytes adds
    // no value, and seen then prints "(one per time stamp)" in place of the list.
    if (l.status_field >= 0 && !row.bytes.empty()) {
        std::vector<std::string> fields = fields_of(row.bytes, l.delimiter);
        // A row too short to reach the status column adds nothing to the list.
        if (l.status_field < static_cast<int>(fields.size()))
            count(statuses_, logs::trimmed(fields[static_cast<std::size_t>(l.status_field)]));
    }
    if (has_first_ || row.what != log_row::kind::reading) return;
    has_first_ = true;
    first_ = row;
    // The text is saved before the copy's two views are emptied: they point at bytes that the next
    // read replaces, while first_reading runs after the whole loop.
    first_time_ = row.time_text;
    first_.time_text = {};
    first_.bytes = {};
}

void explainer::header(const log_reader::file_layout& l) {
    // Tab and semicolon are told apart; any other delimiter is printed as a comma.
    const char* delimiter = l.delimiter == '\t' ? "tab" : l.delimiter == ';' ? "\";\"" : "\",\"";
    std::fprintf(out_, "log %s: delimiter %s, decimal mark \"%c\"\n", shown(l.file).c_str(), delimiter,
                 run_.profile.log.decimal);
    if (!l.header_line) {
        std::fprintf(out_, "header: none, every column by its position\n");
        return;
    }
    // Kept for column_text in the later lines. Without a header line the list stays empty and
    // columns are told by number alone.
    header_ = fields_of(l.header, l.delimiter);
    std::fprintf(out_, "header: line %lld, %zu columns: %s\n", l.header_line, header_.size(),
                 shown(l.header).c_str());
}

// Builds one line from three parts, the columns, the form of the stamps and the zone. Each starts
// from the ordinary case of written dates and is replaced where the log counts seconds or takes
// its date from the file's name.
void explainer::time(const log_reader::file_layout& l) {
    const logs::log_shape& log = run_.profile.log;
    if (l.time_field[0] < 0) {
        std::fprintf(out_, "time: no time column (log.time)\n");
        return;
    }
    // A second time column is optional: a negative index in time_field[1] means that the first
    // holds the whole stamp.
    std::string columns = column_text(header_, l.time_field[0]);
    if (l.time_field[1] >= 0)
        columns += " and " + column_text(header_, l.time_field[1]) + ", joined by a blank";
    // As the reader takes a slashed date without time_format: in the order the first row to prove one proves.
    std::string form =
        log.time_format.empty()
            ? "ISO 8601, or MM/DD/YYYY or DD/MM/YYYY HH:MM[:SS] with or without AM/PM (the order a "
              "day or month over 12 proves)"
            : "time_format \"" + shown(log.time_format) + "\"";
    const std::string& station_zone = run_.profile.time_zone_name;
    std::string zone = station_zone.empty() ? "UTC (no time_zone)" : shown(station_zone);
    // The log's own clock, where the profile gives it one: read in that zone, shown in the station's.
    if (log.has_zone) zone = shown(log.time_zone_name) + " (the log's clock), shown in " + zone;
    // The counting clocks are tested before the file name's date, so a log of elapsed or epoch
    // seconds is never described as a time of day.
    if (log.counts == logs::log_shape::clock::elapsed) {
        char start[32];
        // The offset is looked up at the start itself, so a start in summer is shown in summer
        // time whatever the date of the run.
        logs::format_iso8601(l.start_utc, run_.profile.zone.offset_at(l.start_utc), start);
        form = std::string("seconds since ") + start +
               (log.has_start ? " (start in the profile)"
                              : ", the start in the file's name (start_from_name \"" +
                                    shown(log.start_from_name) + "\")");
    } else if (log.counts == logs::log_shape::clock::epoch) {
        // This text reaches fprintf as an argument and not as the format, so its %s is printed as
        // it stands.
        form = "seconds since 1970 (time_format \"%s\")";
        // Seconds since 1970 count in UTC, so the zone put together above, the log's own clock
        // included, is replaced.
        zone = "UTC, shown in " + (station_zone.empty() ? std::string("UTC") : shown(station_zone));
    } else if (!l.name_date.empty()) {
        form = (log.time_format.empty() ? std::string("a time of day (HH:MM[:SS])")
                                        : "a time of day (time_format \"" + shown(log.time_format) + "\")") +
               " on " + l.name_date + ", the date in the file's name (date_from_name \"" +
               shown(log.date_from_name) + "\")";
    }
    std::fprintf(out_, "time: %s, read as %s, in %s\n", columns.c_str(), form.c_str(), zone.c_str());
    if (l.offset_field >= 0)
        std::fprintf(
            out_,
            "offset: %s, each stamp's offset from UTC in %s, east positive: it settles the repeated hour\n",
            column_text(header_, l.offset_field).c_str(), log.offset_unit_name.c_str());
}

// Prints one line for each input the method uses and names its source. An option is tested first,
// then the mode's value in the profile, then the log, so an option is told as the source even
// where the log has a column for that input.
void explainer::inputs(const log_reader& reader, const log_reader::file_layout& l) {
    const logs::log_shape& log = run_.profile.log;
    bool long_rows = log.rows == logs::layout::long_rows;
    if (long_rows) {
        std::string unit = l.unit_field >= 0 ? ", unit in " + column_text(header_, l.unit_field) : "";
        std::fprintf(out_, "layout: one row per channel: channel in %s, value in %s%s\n",
                     column_text(header_, l.channel_field).c_str(),
                     column_text(header_, l.value_field).c_str(), unit.c_str());
    }
    for (input i : inputs_of(run_.inputs.how)) {
        int k = index_of(i);
        const rule::input_info& info = rule::info_of(i);
        bool from_log = false;
        // Searches the reader's list of the inputs it takes from the log; the flag stays set once
        // a match is found.
        for (input j : reader.log_inputs()) from_log = from_log || j == i;
        if (run_.inputs.given[k]) {
            std::fprintf(out_, "%s: %s %s, given as an option\n", info.name,
                         number_text(run_.inputs.value[k]).c_str(), info.unit);
            continue;
        }
        if (!from_log) {
            std::fprintf(out_, "%s: the mode's %s in the profile\n", info.name,
                         i == input::f ? "f" : "resistance_ohm");
            continue;
        }
        // Tested for the wide layout only: with one row per channel an input is told by its
        // channel name, and input_field is not used here.
        if (log.rows == logs::layout::wide && l.input_field[k] < 0) {
            std::fprintf(out_, "%s: no column in the log: F is left empty\n", info.name);
            continue;
        }
        rule::quantity q{};
        // When the input has no unit q keeps its default value, so it is used only behind
        // has_unit.
        bool has_unit = logs::quantity_of(i, q);
        std::string unit = !has_unit ? "no unit" : unit_of_scale(q, l.input_scale[k]);
        const logs::input_column& c = log.columns[k];
        std::string whence;
        if (has_unit && !c.unit.empty())
            whence = " (the profile's unit)";
        else if (has_unit && l.unit_line[k] == log.units_line && log.units_line)
            whence = " (the units line's unit, line " + std::to_string(l.unit_line[k]) + ")";
        else if (has_unit && l.unit_line[k])
            whence = " (the header's unit)";
        std::string in_values = has_unit ? ", or a unit written after the value" : "";
        if (long_rows) {
            // A channel the profile does not name is looked for under the input's own name.
            std::string channel = c.column.given() ? c.column.name : info.name;
            std::fprintf(out_, "%s: the channel \"%s\", in %s%s%s%s\n", info.name, shown(channel).c_str(),
                         unit.c_str(), whence.c_str(), l.unit_field >= 0 ? ", or the unit column's" : "",
                         in_values.c_str());
        } else {
            std::fprintf(out_, "%s: %s, in %s%s%s\n", info.name,
                         column_text(header_, l.input_field[k]).c_str(), unit.c_str(), whence.c_str(),
                         in_values.c_str());
        }
    }
}

// The modes and the status values of the first rows: in the wide layout as the fields have them.
void explainer::seen(const log_reader::file_layout& l) {
    const logs::log_shape& log = run_.profile.log;
    std::string n = first_rows(rows_);
    if (l.mode_field >= 0)
        std::fprintf(out_, "mode: %s; in %s: %s\n", column_text(header_, l.mode_field).c_str(), n.c_str(),
                     list_of(modes_).c_str());
    else
        std::fprintf(out_, "mode: %s for every row (no mode column)\n",
                     run_.profile.modes.front().name.empty()
                         ? "the station's one mode"
                         : shown(run_.profile.modes.front().name).c_str());
    if (l.status_field < 0) return;
    // Unknown states are told only for a profile that lists its off values, for example "17 on, 2
    // off, 1 unknown"; otherwise the line has the on values and two counts.
    std::string values = "on: " + words(log.status_on);
    std::string counts = std::to_string(on_) + " on, " + std::to_string(off_) + " off";
    if (!log.status_off.empty()) {
        values += "; off: " + words(log.status_off) + "; any other value unknown (the row missing)";
        counts += ", " + std::to_string(unknown_) + " unknown";
    }
    std::fprintf(out_, "status: %s, %s; in %s: %s; %s\n", column_text(header_, l.status_field).c_str(),
                 values.c_str(), n.c_str(),
                 statuses_.empty() ? "(one per time stamp)" : list_of(statuses_).c_str(), counts.c_str());
}

// The columns that set rows aside: another transmitter's (select), readings marked bad, rows the
// logger could not read; with how many of the first rows each set aside.
void explainer::marks(const log_reader::file_layout& l) {
    // The counts do not overlap: another transmitter's row leaves watch before its marks are
    // looked at, and a row carries one missing mark, so it adds to the quality count or the error
    // count but not to both.
    const logs::log_shape& log = run_.profile.log;
    std::string n = first_rows(rows_);
    if (l.select_field >= 0)
        std::fprintf(out_, "select: %s, this station's rows: %s; in %s: %d other\n",
                     column_text(header_, l.select_field).c_str(), words(log.select_values).c_str(),
                     n.c_str(), other_);
    if (l.quality_field >= 0)
        std::fprintf(out_, "quality: %s, good: %s; in %s: %d marked not good (missing)\n",
                     column_text(header_, l.quality_field).c_str(), words(log.quality_good).c_str(),
                     n.c_str(), bad_quality_);
    if (l.error_field >= 0)
        std::fprintf(out_, "error: %s, ok: %s; in %s: %d with an error (missing)\n",
                     column_text(header_, l.error_field).c_str(), words(log.error_ok).c_str(), n.c_str(),
                     not_ok_);
}

void explainer::refused() {
    // Three refusals are printed in full and the rest as a number: five give three lines and "2
    // more of the first 20 rows".
    constexpr std::size_t told = 3;
    for (std::size_t k = 0; k < refusals_.size() && k < told; ++k)
        std::fprintf(out_, "refused: %s\n", refusals_[k].c_str());
    if (refusals_.size() > told)
        std::fprintf(out_, "refused: %zu more of %s\n", refusals_.size() - told, first_rows(rows_).c_str());
}

// Prints the first reading as the log has it, then its inputs, then the figures made from them, so
// the profile's author can compare them with the worksheet or the transmitter's meters.
void explainer::first_reading() {
    if (!has_first_) {
        std::fprintf(out_, "first reading: none in %s\n", first_rows(rows_).c_str());
        return;
    }
    // Stays empty for a reading without a time, and the empty text also drops the " = " below.
    char iso[32] = "";
    if (first_.has_time) logs::format_iso8601(first_.utc, first_.offset, iso);
    const std::string& mode = run_.profile.modes[static_cast<std::size_t>(first_.mode)].name;
    // The string built for the mode is a temporary that lives until the end of this call, so its
    // c_str() is valid here but could not be kept in a pointer for later.
    std::fprintf(out_, "first reading: line %lld, %s%s%s%s\n", first_.line, shown(first_time_).c_str(),
                 *iso ? " = " : "", iso, mode.empty() ? "" : (", mode " + shown(mode)).c_str());
    std::string inputs;
    for (input i : inputs_of(run_.inputs.how)) {
        const rule::input_info& info = rule::info_of(i);
        // An input the log left without a reading (Ep or Ip with the meter method) is no 0.
        if (first_.d.absent[index_of(i)]) {
            inputs += (inputs.empty() ? "" : ", ") + std::string(info.name) + " none";
            continue;
        }
        inputs += (inputs.empty() ? "" : ", ") + std::string(info.name) + " " +
                  number_text(first_.value[index_of(i)]) + (*info.unit ? " " : "") + info.unit;
    }
    std::fprintf(out_, "  %s\n", inputs.c_str());
    for (figure which : figures_of(run_.inputs.how)) {
        const figure_info& fi = info_of(which);
        char value[figure_chars];
        // format_figure returns the length it wrote, which the "%.*s" below prints by; 0 means
        // that the figure has no value for this reading.
        int n = format_figure(which, first_.r, value);
        if (n == 0)
            std::fprintf(out_, "  %s: none\n", fi.label);
        else
            std::fprintf(out_, "  %s: %.*s%s%s\n", fi.label, n, value, *fi.unit ? " " : "", fi.unit);
    }
}

}  // namespace

int explain_log(const request& r, std::FILE* in, std::FILE* out, std::FILE* err) {
    if (!r.station_file)
        return refuse(err, "--explain: only with --station-file (how a station's profile reads its log)");
    if (r.format) return refuse(err, "--format: not with --explain");
    log_run run;
    if (int status = settle_log_run(r, run, err)) return status;
    log_reader reader(run.profile, run.inputs, run.files, fileno(in));
    std::string message;
    // The message goes in as an argument of "%s", so a percent sign in a file name or a value is
    // not read as a format.
    if (!reader.check(message)) return refuse(err, "%s", message.c_str());

    explainer e(run, out);
    log_reader::file_layout layout;
    bool laid_out = false;
    int failed = 0;
    log_row row;
    // The count is tested first, so no row is read beyond the last one wanted.
    while (e.rows() < explained_rows && next_log_row(reader, row, err, failed)) {
        // The layout is asked for once a row has come, and again with each row until the reader
        // gives it; watch needs it to find the mode and status columns.
        if (!laid_out) laid_out = reader.layout(layout);
        e.watch(row, layout);
    }
    if (failed) return failed;  // its one line is told
    // No row gave a layout, so there is nothing to report and the refusal is the only output.
    if (!laid_out)
        return refuse(err, "%s: no row in %s", shown(r.station_file).c_str(),
                      shown(run.files.front()).c_str());
    std::fprintf(out, "profile %s: method %s\n", shown(r.station_file).c_str(), name_of(run.inputs.how));
    e.header(layout);
    e.time(layout);
    e.inputs(reader, layout);
    e.seen(layout);
    e.marks(layout);
    e.refused();
    e.first_reading();
    // Output is finished before the verdict on the rows, so a failure to write is returned ahead
    // of the refusal below.
    if (int status = finish_output(out, err)) return status;
    // The report is already on out at this point; the refusal adds the reason on err. The first
    // refused row is the reason if there is one, otherwise the rows were read and held no reading.
    if (!e.has_reading()) {
        if (e.refused_rows())
            return refuse(err, "%s reads no reading in %s: %s", shown(r.station_file).c_str(),
                          first_rows(e.rows()).c_str(), e.first_refusal().c_str());
        return refuse(err, "%s reads no reading in %s: %s", shown(r.station_file).c_str(),
                      first_rows(e.rows()).c_str(),
                      e.rows() == 1 ? "the transmitter is off in it, or it is a gap"
                                    : "the transmitter is off in them, or every one is a gap");
    }
    return 0;
}

}  // namespace cli
