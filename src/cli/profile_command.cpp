#include "cli/profile_command.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "cli/command_text.h"
#include "cli/options.h"
#include "cli/output.h"
#include "logs/sniff.h"
#include "logs/values.h"
#include "text/escape.h"
#include "text/json.h"
#include "toolkit/prompt.h"

const char* const profile_usage = "usage: telvanix profile --from LOG [--station CALL]\n";

namespace cli {

namespace {

const char* const profile_usage_line =
    "usage: telvanix profile --from LOG [--station CALL] (telvanix profile --help)";

constexpr const char* help_text =
    "\n"
    "Writes a starting station profile for a log to standard output, from the log's first lines: the\n"
    "delimiter, the decimal mark, the header line, the time columns and their form, each column it can\n"
    "take for an input (by the words of its name: \"PA Volts\", \"Fwd Pwr (kW)\", \"Antenna Current\")\n"
    "with the unit its header (or a units line under it) gives, the lines before the first row, the\n"
    "status and mode columns it recognises, and the long layout's channels. Each guess has a comment;\n"
    "what the log cannot tell is a \"# TODO\": the nominal power and antenna of each mode, the\n"
    "station's time zone, a unit the header does not give, and a date whose day and month could change\n"
    "places (03/09/2025). Answer them, then see how the profile reads the\n"
    "log with: telvanix determine --station-file FILE --readings LOG --explain\n"
    "\n"
    "  --from LOG       the log, - for standard input\n"
    "  --station CALL   the call letters, up to 12 printable ASCII characters\n"
    "\n"
    "Exit status: 0 the profile written, 2 a usage error or a log without rows to look at, 1 a failure\n"
    "to read or write.\n"
    "\n"
    "Example:\n"
    "  telvanix profile --from 2025-03-09.csv --station WXYZ > wxyz.toml\n";

constexpr int comment_column = 40;  // where a line's comment begins, as in the example profiles

// ==== TOML text =========================================================================================
// A TOML basic string takes the escapes of a JSON string, and is valid UTF-8 as the JSON writer's are:
// the log's names reach the profile as strings it reads back as they were.
std::string quoted(std::string_view text) {
    std::string s;
    texts::append_json_string(s, text);
    return s;
}

// A text from the log inside a comment: escaped, so that the comment stays one line and holds no control.
std::string in_comment(std::string_view text) { return texts::escaped(text); }

// True for a name TOML accepts as a key without quotes: night_2 passes, while "night 2" and an
// empty name have to be quoted. The ranges are spelled out, so that the locale has no say.
bool bare_key(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

class profile_text {
public:
    // A line, its comment (if any) from the comment column on.
    void line(const std::string& text, const std::string& comment = "") {
        text_ += text;
        if (!comment.empty()) {
            std::size_t width = text.size();
            // Pads so that the # is the 40th character: a text of 10 gets 29 spaces. From 39 on a
            // single space is used, and the test also keeps the unsigned subtraction from
            // wrapping. Width is counted in bytes, so a name with letters outside ASCII pulls its
            // comment to the left.
            text_ += width < comment_column - 1 ? std::string(comment_column - 1 - width, ' ') : " ";
            text_ += "# " + comment;
        }
        text_ += '\n';
    }
    void comment(const std::string& text) { text_ += "# " + text + "\n"; }
    void todo(const std::string& text) { text_ += "# TODO: " + text + "\n"; }
    // A line that waits for its value: commented out, so that the profile is refused until it has one.
    void todo_key(const std::string& key, const std::string& what) {
        line("# " + key + " =", "TODO: " + what);
    }
    void blank() { text_ += '\n'; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// ==== the profile =======================================================================================
using logs::log_sniff;
using rule::input;

// A column as the profile names it: by its header name, or by its position in a log without a header.
std::string column_value(const log_sniff& s, int at) {
    // Indexes in log_sniff count from 0 and positions in a profile from 1, so index 3 is written
    // as 4. A header_line of 0 means the log has none.
    if (!s.header_line) return std::to_string(at + 1);
    return quoted(s.columns[static_cast<std::size_t>(at)].name);
}

// A column as a comment names it.
std::string column_label(const log_sniff& s, int at) {
    if (!s.header_line) return "column " + std::to_string(at + 1);
    return "the column " + in_comment(s.columns[static_cast<std::size_t>(at)].name);
}

std::string sample_of(const log_sniff& s, int at) {
    // An input found as a channel may have no column, and the first row may be shorter than the
    // header; both give an empty sample, which callers leave out of their comment.
    if (at < 0 || at >= static_cast<int>(s.first_row.size())) return "";
    return in_comment(logs::trimmed(s.first_row[static_cast<std::size_t>(at)]));
}

// A wide log names an input by a column and a long one by a channel, so either counts as found.
bool has_input(const log_sniff& s, input i) {
    int k = rule::index_of(i);
    return s.input_at[k] >= 0 || !s.channel_of[k].empty();
}

// The method the columns found leave: a power meter's reading, the antenna current, or Ep and Ip alone.
bool method_of(const log_sniff& s, method& how, std::string& why) {
    // The order decides when several are present: a log with both power and antenna current
    // becomes meter. Voltage or current alone settles nothing, and how and why are then left as
    // they were.
    if (has_input(s, input::power)) {
        how = method::meter;
        why = "a power column was found";
    } else if (has_input(s, input::rf_current)) {
        how = method::rf;
        why = "an antenna current column was found";
    } else if (has_input(s, input::voltage) && has_input(s, input::current)) {
        how = method::indirect;
        why = "plate voltage and current, no power";
    } else {
        return false;
    }
    return true;
}

void write_station(profile_text& p, const log_sniff& s, const char* station, const char* from) {
    p.comment("A starting profile for " + in_comment(from) + ", written by telvanix profile from its first");
    // Finishes the sentence begun in the comment above it: "from its first row." for one row,
    // "from its first 20 rows." for twenty.
    p.comment((s.rows == 1 ? std::string("row") : std::to_string(s.rows) + " rows") +
              ". Answer each TODO, then see how it reads the log:");
    p.comment("  telvanix determine --station-file THIS.toml --readings LOG --explain");
    p.blank();
    if (station)
        p.line("station = " + quoted(station));
    else
        p.todo_key("station", "the call letters, such as \"WXYZ\"");
    p.todo_key("time_zone", "the station's zone, such as \"America/Chicago\" (without it, UTC)");
    method how{};
    std::string why;
    if (method_of(s, how, why))
        p.line("method = " + quoted(name_of(how)), why + " (meter | rf | indirect)");
    else
        p.todo_key("method", "\"meter\", \"rf\" or \"indirect\": no column was taken for an input");
}

// What each mode needs and no log holds.
void write_mode_keys(profile_text& p, const log_sniff& s) {
    // No column is looked at for these two, so they are asked for in every profile, once for each
    // mode when the log has modes.
    p.todo_key("nominal_kw", "the nominal power, 0.01 to 50 kW");
    p.todo_key("antenna", "\"da\" or \"nda\"");
    method how{};
    std::string why;
    // Without a method there is no telling whether F or the resistance is needed, so neither is
    // asked for.
    if (!method_of(s, how, why)) return;
    if (how == method::indirect && !has_input(s, input::f))
        p.todo_key("f", "F of the last proof, 0.01 to 0.99");
    if (how == method::rf && !has_input(s, input::resistance))
        p.todo_key("resistance_ohm", "the antenna resistance, 0.01 to 1000 ohms");
}

void write_modes(profile_text& p, const log_sniff& s) {
    // Without a mode column the keys belong to the whole station. They can be written bare because
    // no table header has come yet.
    if (s.mode_at < 0) {
        write_mode_keys(p, s);
        return;
    }
    // A mode is found in any case: its table is named in small letters, as a key usually is.
    for (const std::string& m : s.modes_seen) {
        std::string key = m;
        // Only A to Z are changed and other bytes pass as they are: a mode DAY gives [mode.day],
        // while the comment beside it keeps DAY as the log has it.
        for (char& c : key) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        p.blank();
        p.line("[mode." + (bare_key(key) ? key : quoted(key)) + "]",
               "the rows where " + column_label(s, s.mode_at) + " says " + in_comment(m));
        write_mode_keys(p, s);
    }
}

void write_time(profile_text& p, const log_sniff& s) {
    // The time lines are then left as comments for the station to fill in, and nothing after this
    // is written, since the sample and the columns mean something only for a stamp that was
    // understood.
    if (!s.time_understood) {
        p.todo("no column reads as a time stamp (ISO 8601, or day, month and year with the time): give");
        p.comment(
            "      time = \"COLUMN\" (or [\"DATE\", \"TIME\"]) and time_format, such as \"%d.%m.%Y %H:%M\"");
        return;
    }
    std::string sample = "such as " + in_comment(s.time_sample);
    if (s.time_columns == 1)
        p.line("time = " + column_value(s, s.time_at[0]), sample);
    else
        p.line("time = [" + column_value(s, s.time_at[0]) + ", " + column_value(s, s.time_at[1]) + "]",
               sample + ", date and time joined");
    // An empty format is how the sniffed result says ISO 8601.
    if (s.time_format.empty()) {
        p.comment("the time stamps are ISO 8601, which needs no time_format");
        return;
    }
    p.line("time_format = " + quoted(s.time_format));
    if (!s.day_month_open) return;
    std::string other = s.time_format;
    // Both places are found before either is changed, since after the first replacement %d stands
    // twice. The two marks are equally long, so the second place stays right: %m/%d/%Y turns into
    // %d/%d/%Y and then %d/%m/%Y. The format has to hold both marks, or replace throws.
    std::size_t m = other.find("%m"), d = other.find("%d");
    other.replace(m, 2, "%d");
    other.replace(d, 2, "%m");
    p.todo("day and month could change places: no row has a number over 12 in either. This reads");
    p.comment("      " + in_comment(s.time_sample) +
              " with the month first; if the station writes the day first,");
    p.comment("      make it time_format = " + quoted(other));
}

void write_status(profile_text& p, const log_sniff& s) {
    if (s.status_at < 0) return;
    std::string seen;
    for (const std::string& v : s.status_seen) seen += (seen.empty() ? "" : ", ") + in_comment(v);
    // The column was recognised but not which of its values mean on. The line is given only as a
    // comment, with the values seen as a help to complete it.
    if (s.status_on.empty()) {
        p.todo(column_label(s, s.status_at) + " may be the status (seen: " + seen + "):");
        p.comment("      status = { column = " + column_value(s, s.status_at) +
                  ", on = [THE VALUES THAT MEAN ON] }");
        return;
    }
    std::string on;
    for (const std::string& v : s.status_on) on += (on.empty() ? "" : ", ") + quoted(v);
    // The values go in quoted as TOML strings, while those in the comment are only escaped.
    p.line("status = { column = " + column_value(s, s.status_at) + ", on = [" + on + "] }", "seen: " + seen);
}

// An input's unit: the header's, the long layout's unit column, or an answer still owed.
std::string unit_part(const log_sniff& s, input i, std::string& comment) {
    int k = rule::index_of(i);
    rule::quantity q{};
    if (!logs::quantity_of(i, q)) return "";
    // Null in the long layout, where a column holds channels of many kinds and its header cannot
    // give one input's unit.
    const logs::sniffed_column* column = s.rows_layout == logs::layout::wide && s.input_at[k] >= 0
                                             ? &s.columns[static_cast<std::size_t>(s.input_at[k])]
                                             : nullptr;
    if (column && !column->unit.empty()) {
        const std::string& unit = column->unit;
        comment = column->unit_below ? "the units line's unit" : "the header's unit";
        return ", unit = " + quoted(unit);
    }
    // The rows carry their own unit, so none is fixed in the profile.
    if (s.rows_layout == logs::layout::long_rows && s.unit_at >= 0) {
        comment = s.unit_of[k].empty() ? "the unit column gives its unit"
                                       : "the unit column gives " + in_comment(s.unit_of[k]);
        return "";
    }
    std::string sample = sample_of(s, s.input_at[k]);
    comment = "TODO: no unit in the header" + (sample.empty() ? std::string() : " (" + sample + ")") +
              ": read in " + rule::info_of(i).unit + "; else give unit = one of " + rule::unit_names(q);
    return "";
}

void write_columns(profile_text& p, const log_sniff& s) {
    p.blank();
    p.line("[log.columns]", "the log's name for each input, and its unit");
    bool any = false;
    for (int k = 0; k < rule::input_count; ++k) {
        auto i = static_cast<input>(k);
        if (!has_input(s, i)) continue;
        any = true;
        std::string comment;
        std::string unit = unit_part(s, i, comment);
        // The name is a channel's in the long layout and a header's in the wide one. has_input has
        // already passed, so one of them is there to quote.
        std::string name = s.rows_layout == logs::layout::long_rows
                               ? quoted(s.channel_of[k])
                               : quoted(s.columns[static_cast<std::size_t>(s.input_at[k])].name);
        p.line(std::string(rule::info_of(i).name) + " = { name = " + name + unit + " }", comment);
    }
    if (!any) {
        if (s.header_line)
            p.todo(
                "no column was taken for an input: give each, such as voltage = { name = \"PA Volts\", unit "
                "= \"kV\" }");
        else
            p.todo(
                "the log has no header: give each input its column's position, such as voltage = { position "
                "= 4 }");
    }
    // The columns of numbers left: an input the names did not tell, or a reading the rule does not use.
    for (std::size_t c = 0; c < s.columns.size(); ++c) {
        int at = static_cast<int>(c);
        // A column that was not found has a negative index, which equals no real one, so absent
        // roles need no test of their own.
        bool used = at == s.time_at[0] || at == s.time_at[1] || at == s.status_at || at == s.mode_at ||
                    at == s.channel_at || at == s.value_at || at == s.unit_at;
        for (int k = 0; k < rule::input_count; ++k) used = used || s.input_at[k] == at;
        if (used) continue;
        std::string sample = sample_of(s, at);
        // Listed so that an input whose name was not recognised can be spotted and moved into the
        // table by hand.
        p.comment("not read: " + column_label(s, at) + (sample.empty() ? "" : " (such as " + sample + ")"));
    }
    for (const std::string& channel : s.other_channels)
        p.comment("not read: the channel " + in_comment(channel));
}

void write_log(profile_text& p, const log_sniff& s) {
    p.blank();
    p.line("[log]", "how the log is read");
    // A tab is written as the TOML escape \t, to stay visible in the file; whatever is neither tab
    // nor semicolon is written as a comma.
    const char* delimiter = s.delimiter == '\t' ? "\"\\t\"" : s.delimiter == ';' ? "\";\"" : "\",\"";
    p.line(std::string("delimiter = ") + delimiter);
    if (s.decimal == ',') p.line("decimal = \",\"", "numbers with a decimal comma in the rows");
    if (s.header_line > 1)
        p.line("header_line = " + std::to_string(s.header_line), "the lines before it are skipped");
    if (s.units_line)
        p.line("units_line = " + std::to_string(s.units_line), "each column's unit, under the header");
    if (s.data_line)
        p.line("data_line = " + std::to_string(s.data_line), "the first row: the lines above it are skipped");
    if (!s.header_line) p.comment("no header: every column by its position, the first being 1");
    if (s.rows_layout == logs::layout::long_rows) p.line("layout = \"long\"", "one row per channel");
    write_time(p, s);
    if (s.mode_at >= 0) {
        std::string seen;
        for (const std::string& m : s.modes_seen) seen += (seen.empty() ? "" : ", ") + in_comment(m);
        p.line("mode = " + column_value(s, s.mode_at), "its value names a [mode.*] table; seen: " + seen);
    }
    write_status(p, s);
    // The [log.long] header ends the [log] table, so the time, mode and status keys have to be
    // written above this point.
    if (s.rows_layout == logs::layout::long_rows) {
        p.blank();
        p.line("[log.long]");
        p.line("channel = " + column_value(s, s.channel_at));
        p.line("value = " + column_value(s, s.value_at));
        if (s.unit_at >= 0) p.line("unit = " + column_value(s, s.unit_at));
    }
    write_columns(p, s);
}

// ==== the command =======================================================================================
// Only --from and --station: every other option is refused by name.
const char* not_taken(const request& r) {
    // Runs in step with names below: the same index must be the same option, and both need the
    // same length. An option added to request has to be added to both, or profile would accept it
    // and do nothing with it. --from is left out on purpose, and the texts are checked further
    // down.
    const char* const plain[] = {r.method,  r.nominal,  r.antenna, r.format,       r.record,
                                 r.force,   r.readings, r.gap,     r.station_file, r.html,
                                 r.explain, r.paper,    r.group};
    const char* const names[] = {"--method",  "--nominal",  "--antenna", "--format",       "--record",
                                 "--force",   "--readings", "--gap",     "--station-file", "--html",
                                 "--explain", "--paper",    "--group"};
    for (std::size_t k = 0; k < std::size(plain); ++k)
        if (plain[k]) return names[k];
    for (int i = 0; i < input_count; ++i)
        if (r.number[i]) return about(static_cast<input>(i)).option;
    for (int t = 0; t < text_option_count; ++t)
        if (r.text[t] && static_cast<text_option>(t) != text_option::station)
            return name_of(static_cast<text_option>(t));
    return nullptr;
}

}  // namespace

}  // namespace cli

int profile_command(int argc, char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err) {
    using namespace cli;
    // Set up before any output and kept until the return, so that the final flush is covered too.
    size_limit_as_error size_limit;
    request req;
    switch (parse(argc, argv, req, err, "profile", profile_usage_line)) {
    case parsed::help:
        std::fputs(profile_usage, out);
        std::fputs(help_text, out);
        return finish_output(out, err);
    case parsed::refused: return exit_status::refused;
    case parsed::ok: break;
    }
    if (const char* option = not_taken(req))
        return refuse(err, "%s: not an option of profile (telvanix profile --help)", option);
    if (!req.from) return refuse(err, "profile needs --from LOG (the station's log)");
    const char* station = req.text[static_cast<int>(text_option::station)];
    // settle is not called for this command, so the station's length and characters are checked
    // here.
    if (station && !valid_text(station, width_of(text_option::station)))
        return refuse(err, "--station %s: at most %d printable ASCII characters", shown(station).c_str(),
                      width_of(text_option::station));

    bool from_stdin = std::strcmp(req.from, "-") == 0;
    // Made before the open, so that nothing runs between a failed open and the reading of errno.
    std::string name = from_stdin ? "standard input" : shown(req.from);
    int fd = from_stdin ? fileno(in) : ::open(req.from, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        refuse(err, "--from %s: %s", name.c_str(), std::strerror(errno));
        return exit_status::io_failure;
    }
    logs::fd_source bytes(fd);
    logs::log_sniff sniffed;
    std::string why;
    bool read_failed = false;
    bool ok = logs::sniff_log(bytes, sniffed, why, read_failed);
    // Standard input belongs to the caller and stays open. The sniffed result is all that is used
    // from here on.
    if (!from_stdin) ::close(fd);
    if (!ok) {
        refuse(err, "--from %s: %s", name.c_str(), why.c_str());
        // A log that could not be read and one that could be read but not used both give a reason
        // in why; read_failed tells which exit status it earns.
        return read_failed ? exit_status::io_failure : exit_status::refused;
    }
    profile_text p;
    write_station(p, sniffed, station, from_stdin ? "standard input" : req.from);
    write_modes(p, sniffed);
    write_log(p, sniffed);
    // The whole profile goes out at once, so a refusal further up leaves the output empty. A
    // failure here sets the stream's error flag, which finish_output looks at.
    std::fputs(p.text().c_str(), out);
    return finish_output(out, err);
}
