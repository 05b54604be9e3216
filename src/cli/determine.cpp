/*
 * Runs the determine command: parses the options, then either makes one determination from the
 * typed values or hands the request to the log reader. A single determination passes through
 * settle(), which fills in the method, nominal power, antenna and output format, then through the
 * reading of the method's inputs and the rule's determine(). The record file, if asked for, is
 * written before the figures are printed, and the output is finished before the verdict becomes
 * the exit status. The help takes its limits and factors from the rule's constants, while its
 * descriptions of options are plain text kept by hand.
 */
#include "cli/determine.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "cli/command_text.h"
#include "cli/explain.h"
#include "cli/log_command.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/readings.h"
#include "text/names.h"
#include "text/numbers.h"
#include "toolkit/durable_file.h"
#include "toolkit/screen_store.h"
#include "worksheets/record.h"

using namespace cli;

// The three forms follow the branches of determine_command: the first ends in determine_once, the
// two with --readings in determine_log.
const char* const determine_usage =
    "usage: telvanix determine --method meter|rf|indirect --nominal KW --antenna da|nda INPUTS\n"
    "                          [TEXTS] [--format text|json] [--record FILE [--force]]\n"
    "       telvanix determine --method meter|rf|indirect --nominal KW --antenna da|nda [INPUTS]\n"
    "                          --readings FILE.csv|- [--format csv|json]\n"
    "       telvanix determine --station-file STATION.toml [OPTIONS] --readings LOG...\n"
    "                          [--format csv|json | --explain]\n";

const char* const determine_examples =
    "  telvanix determine --method meter --nominal 50 --antenna da \\\n"
    "      --power 52.6 --voltage 15000 --current 4.1 --station WXYZ --device 'Bird 4421'\n"
    "  telvanix determine --method rf --nominal 50 --antenna da \\\n"
    "      --rf-current 32.45 --resistance 50 --voltage 15000 --current 4.1 --record wxyz.txt\n"
    "  telvanix determine --method indirect --nominal 1 --antenna nda \\\n"
    "      --voltage 50 --current 28 --f 0.72 --format json\n"
    "  telvanix determine --method meter --nominal 10 --antenna da --readings log.csv\n"
    "      (log.csv: a header such as time,voltage,current,power and one reading a row)\n";

// Kept to one line and without a line end, unlike the two texts above; whoever prints it has to
// add one.
const char* const determine_usage_line =
    "usage: telvanix determine --method meter|rf|indirect --nominal KW --antenna da|nda INPUTS... "
    "(telvanix determine --help)";

namespace {

// ==== the help ===========================================================================================

struct input_line {
    // The key by which print_limits finds the range and unit through about(), so this table holds
    // no limits of its own.
    input which;
    const char* option;  // as the synopsis of the line shows it, "--power KW"
    const char* what;
};
// clang-format off
constexpr input_line input_lines[] = {
    {input::power,      "--power KW",       "measured operating power"},
    {input::rf_current, "--rf-current A",   "unmodulated antenna current"},
    {input::resistance, "--resistance OHM", "antenna or common point resistance"},
    {input::voltage,    "--voltage V",      "DC input voltage of the final stage (Ep)"},
    {input::current,    "--current A",      "DC input current of the final stage (Ip)"},
    {input::f,          "--f F",            "efficiency factor F"},
};
// clang-format on

void print_option(std::FILE* out, const char* option, const std::string& text) {
    // Two blanks, 19 for the option and one more put the description after 22 characters, the
    // indent the hand-laid help texts use for their continuation lines. An option longer than 19
    // characters would push its description out of line.
    std::fprintf(out, "  %-19s %s\n", option, text.c_str());
}

// The ranges come from the same about() that read_option checks against, so a changed limit shows
// in the help without an edit here.
void print_limits(std::FILE* out) {
    // The nominal power and the antenna are not among the enumerators of input, so they get their
    // lines outside the loop.
    print_option(out, "--nominal KW", "nominal power, " + range_text(rule::nominal_power_kw, "kW"));
    print_option(out, "--antenna da|nda", "directional or non-directional antenna");
    for (const input_line& line : input_lines) {
        input_info info = about(line.which);
        print_option(out, line.option, std::string(line.what) + ", " + range_text(info.range, info.unit));
    }
}

// The options named here repeat by hand what inputs_of() gives for a method. determine_once goes
// by inputs_of(), so a change there has to be made here too.
constexpr const char* help_methods =
    "  --method meter      direct method, RF power meter: --power, --voltage, --current\n"
    "  --method rf         direct method, RF current and resistance: --rf-current,\n"
    "                      --resistance, --voltage, --current\n"
    "  --method indirect   indirect method, Ep x Ip x F: --voltage, --current, --f\n";

constexpr const char* help_texts =
    "  --station TEXT      call letters, up to 12 printable ASCII characters\n"
    "  --transmitter TEXT  the transmitter, up to 21\n"
    "  --device TEXT       meter: the power device, up to 21\n"
    "  --source TEXT       rf: source and date of the resistance; indirect: source of F; up to 21\n"
    "  --format text|json  one figure a line (the default), or one JSON object\n"
    "  --record FILE       also write the worksheet record as saving the screen writes it:\n"
    "                      24 lines of 80 characters, CR LF; an existing file is kept\n"
    "  --force             replace an existing record file\n"
    "  --readings FILE     one determination per row of a CSV file, - for standard input, read as\n"
    "                      a station's log below with the one mode the options give. Its header\n"
    "                      names the columns voltage, current, f, power, rf_current and\n"
    "                      resistance that give the inputs not given as options (an input given\n"
    "                      both ways is refused); other columns are passed through. The output is\n"
    "                      CSV: each row as it was read, then the figures (none for a gap). A\n"
    "                      refused row is reported as FILE:LINE, the line it starts on (the header\n"
    "                      is 1). With --format json: one JSON object a line (file, line, the\n"
    "                      inputs, the figures). A line of counts goes to standard error.\n";

// Holds a literal "%s", the profile's form for seconds since 1970, so it must be written with
// fputs. As a printf format it would make the call read an argument that was not passed.
constexpr const char* help_station_file =
    "  --station-file FILE a station profile (TOML): the station's modes (nominal power, antenna,\n"
    "                      F, resistance), its method and time zone, and how its log is read:\n"
    "                      delimiter, decimal mark, header, time columns, each input's column and\n"
    "                      unit, status and mode columns, wide or long layout. The options given\n"
    "                      override it. --readings then names one or more of the station's own\n"
    "                      logs (- for standard input): regular files in the order of their\n"
    "                      first time stamps, a pipe once where it was named, each time stamp\n"
    "                      after the one before; the output is\n"
    "                      CSV (file, line, time, time_iso, mode, the inputs in kW, V, A, ohms,\n"
    "                      gap, the figures) or, with --format json, one JSON object a line, and\n"
    "                      a line of counts goes to standard error at the end. A refused row is\n"
    "                      told with the profile's key that would read it, where one would, and a\n"
    "                      message repeated for every row ten times, then as \"and N more rows\n"
    "                      like it\". A gap (an empty,\n"
    "                      NULL, N/A, --.--- or alarm-marked reading) is written without figures\n"
    "                      and a row with the transmitter off is counted; neither is an error.\n"
    "                      NaN, #N/A and the profile's missing words are gaps too, and so\n"
    "                      is a row marked bad (quality), unread (error) or in a state\n"
    "                      neither on nor off; another transmitter's rows (select) are\n"
    "                      counted as other. The time column may hold a time of day\n"
    "                      (date_from_name), seconds since a start (elapsed) or since 1970\n"
    "                      (%s), on the log's own clock (time_zone in [log]), beside an\n"
    "                      offset column.\n"
    "                      A column's name in the profile matches a header field whose text,\n"
    "                      blanks around it left out, is the name exactly, letters in the same\n"
    "                      case, or whose text before a unit in brackets is (\"PA Volts\" matches\n"
    "                      \"PA Volts (kV)\" and \"PA Volts [kV]\", and reads the unit); an input\n"
    "                      with no column in the profile is looked for as its own name (voltage).\n"
    "                      A live log is answered row by row, whatever the output; Ctrl+C or\n"
    "                      SIGTERM end the run after everything answered is written out.\n"
    "  --explain           with --station-file: instead of the rows, how the profile reads the log:\n"
    "                      the header line found, each input's column and unit, the time stamps'\n"
    "                      form and zone, the modes and status values of the first rows, the\n"
    "                      rows select, quality, error and an unknown status set aside, and the\n"
    "                      first reading's figures; a profile that reads no reading there says\n"
    "                      why in one line (exit 2). telvanix profile --from LOG writes a\n"
    "                      starting profile for a log.\n";

// The parts with numbers in them go through fprintf, the fixed ones through fputs; the sequence of
// calls is the order on the page.
void print_help_body(std::FILE* out) {
    // Named because both the opening paragraph and the exit status paragraph tell the band; the
    // other shortest() texts are temporaries, which live until their fprintf call has returned.
    std::string lowest = texts::shortest(rule::lowest_percent),
                highest = texts::shortest(rule::highest_percent);
    // The arguments follow the sentence: factor up to the threshold, the threshold, factor above
    // it, then the two ends of the band. All are strings, so a swapped pair would compile and
    // print a wrong rule. A percent sign meant as text is written twice.
    std::fprintf(
        out,
        "\n"
        "Determines the operating power of an AM station (47 CFR 73.51) without the screen: once from\n"
        "the options, or once for each row of a file of logged readings. Prints what the method's\n"
        "worksheet computes, the authorized power (the nominal power; for a directional antenna %s x\n"
        "a nominal power of up to %s kW, %s x a higher one), the operating power as a percentage of\n"
        "it, and whether that is within %s to %s %% (47 CFR 73.1560).\n"
        "\n",
        texts::shortest(rule::da_factor_up_to_5kw).c_str(), texts::shortest(rule::da_threshold_kw).c_str(),
        texts::shortest(rule::da_factor_above_5kw).c_str(), lowest.c_str(), highest.c_str());
    std::fputs(help_methods, out);
    print_limits(out);
    std::fputs(help_texts, out);
    // Continues the --readings description just printed by help_texts, hence the indent and the
    // place. It is a call of its own because the two maximums come from constants.
    std::fprintf(out,
                 "                      A row is at most %d bytes without its line end; a header names\n"
                 "                      at most %d columns.\n",
                 max_row_bytes, max_columns);
    std::fputs(help_station_file, out);
    std::fputs("\n", out);
    // Eight strings fill this text in order: four lists of unit names, the highest DC input power,
    // the operating power range and the two ends of the band.
    std::fprintf(
        out,
        "Numbers are read as the worksheet reads them (\"5,5\" and \"1 000\" are refused). A unit\n"
        "after a number is the value's own or a scale of it, converted: %s; %s;\n"
        "%s; %s. F takes none. Inputs typed as options are held to the worksheet's\n"
        "entry limits above, and from them a DC input power above %s kW or an operating\n"
        "power computed outside %s is no result; a logged reading is judged\n"
        "whatever its size, up to a million kW, V, A or ohms. The percentage is shown to\n"
        "0.1 %%; the verdict is made on the unrounded figure.\n"
        "\n"
        "Exit status: 0 every determination within %s to %s %%, 3 one outside, 2 a usage error or a\n"
        "refused value or row, 1 a failure to read or write; of several, 1 before 2 before 3.\n"
        "\n"
        "Examples:\n",
        rule::unit_names(rule::quantity::power), rule::unit_names(rule::quantity::voltage),
        rule::unit_names(rule::quantity::current), rule::unit_names(rule::quantity::resistance),
        texts::shortest(rule::dc_input_power_kw.hi).c_str(),
        range_text(rule::operating_power_kw, "kW").c_str(), lowest.c_str(), highest.c_str());
}

// ==== the record =========================================================================================
// A record over the file that standard output goes to would take the figures' place (or mix with them).
bool is_standard_output(const char* name, std::FILE* out) {
    // Compares device and inode instead of names, so another path, a symbolic link or a hard link
    // to the same file is recognized too.
    struct stat target, output;
    int fd = fileno(out);
    // The order matters: the fields are compared after both calls have filled them. A record file
    // that does not exist yet makes stat fail, and the answer is false, as it should be for a new
    // file. A stream without a descriptor also gives false.
    return fd >= 0 && fstat(fd, &output) == 0 && stat(name, &target) == 0 && target.st_dev == output.st_dev &&
           target.st_ino == output.st_ino;
}

// Returns 0 once the record is written and exit_status::io_failure otherwise, after one message
// that names the file.
int save_record(const determination& d, const figures& r, const request& req, std::FILE* err) {
    const char* texts[rule::text_count];
    texts_of(req, d.how, texts);
    worksheet_values v = values_of(d, r, texts);
    unsigned char record[record_bytes];
    // The whole record is drawn in memory before the file is touched, so the write gets finished
    // bytes of a fixed length.
    draw_record(d.how, v, record);
    // req.force is a pointer that is null when --force was not given; what counts is its presence,
    // not its text.
    write_outcome outcome = write_durably(req.record, record, record_bytes, req.force != nullptr);
    // The path goes to write_durably as it was typed; this escaped and shortened copy is for the
    // messages.
    std::string name = shown(req.record);
    switch (outcome.status) {
    case record_status::written: return 0;
    case record_status::exists:
        refuse(err, "--record %s: the file exists (--force replaces it)", name.c_str());
        break;
    case record_status::cannot_open: refuse(err, "--record %s: %s", name.c_str(), reason_of(outcome)); break;
    case record_status::write_failed:
        refuse(err, "--record %s: %s (a file that was there is kept as it was)", name.c_str(),
               reason_of(outcome));
        break;
    }
    // The status refuse() returns is dropped on purpose in the cases above: a record that could
    // not be written, an existing file included, ends with 1 and not with the 2 of a usage error.
    return exit_status::io_failure;
}

// ==== one determination, or one per row ==================================================================
// The value of an input given as an option; 0 when it is, or the exit status of its refusal.
int read_option(const request& req, input i, double& value, std::FILE* err) {
    input_info info = about(i);
    // Must not be null, since read_number takes a string_view, which cannot be made from a null
    // pointer. determine_once checks for a missing option before it calls.
    const char* text = req.number[index_of(i)];
    if (number_check why = read_number(text, info, value); why != number_check::ok) {
        // The empty string is the WHERE part, as an option has no row to name. The final true adds
        // that these are the worksheet's entry limits, which a logged reading is not held to.
        print_refusal(err, "", info.option, text, why, info, true);
        return exit_status::refused;
    }
    return 0;
}

int determine_once(const request& req, const settled& s, std::FILE* out, std::FILE* err) {
    // The empty braces set the values to 0. The loop below fills the ones the method takes; the
    // others stay 0 and the rule does not read them.
    determination d{s.how, s.nominal_kw, s.directional, {}};
    const char* names[input_count] = {};
    // Stops at the first input that is missing or refused, in the order of inputs_of(). A bad
    // value of an earlier input is therefore reported before the absence of a later one, and a run
    // gives one message, not a list.
    for (input i : inputs_of(s.how)) {
        input_info info = about(i);
        // Names of inputs the method does not take stay null. print_no_result looks up just the
        // inputs the refused figure was computed from.
        names[index_of(i)] = info.option;
        if (!req.number[index_of(i)]) return refuse_missing(err, s.how, info.option, info);
        if (int status = read_option(req, i, d.value[index_of(i)], err)) return status;
    }
    figures r = determine(d);
    // A computed figure outside its range ends the run here, before a record file is written or
    // anything is printed to standard output.
    if (r.missing != no_result::none) {
        print_no_result(err, "", r, names, req.number);
        return exit_status::refused;
    }
    // The record comes before the figures, so when it fails standard output is still empty and a
    // script does not take figures from a run that ended in an error.
    if (req.record) {
        // Has to come before save_record: with --force the write would replace the very file the
        // figures are about to go to.
        if (is_standard_output(req.record, out))
            return refuse(err, "--record %s: the standard output goes there (the figures would be lost)",
                          shown(req.record).c_str());
        if (int status = save_record(d, r, req, err)) return status;
    }
    if (s.output == format::json)
        print_json(out, r, s.how);
    else
        print_text(out, r, s.how);
    // Comes before the verdict so that a failed write is not hidden by it: figures outside the
    // band that could not be written end with the status of the failure, not with 3.
    if (int status = finish_output(out, err)) return status;
    // Status 3 is a verdict, not an error; the figures have been printed in full by then.
    return r.within ? exit_status::within : exit_status::outside;
}

}  // namespace

void print_determine_help(std::FILE* out) {
    std::fputs(determine_usage, out);
    print_help_body(out);
    std::fputs(determine_examples, out);
}

// Settles what kind of run is asked for and returns its exit status. The checks go from options
// that belong to another command, through --explain and the log reader, to the single
// determination, which is what remains when neither a profile nor readings are named.
int determine_command(int argc, char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err) {
    size_limit_as_error size_limit;
    request req;
    // Help goes to standard output and ends with the status of finish_output, so help that cannot
    // be written is a failure too. After a refused parse no message is added here.
    switch (parse(argc, argv, req, err)) {
    case parsed::help: print_determine_help(out); return finish_output(out, err);
    case parsed::refused: return exit_status::refused;
    case parsed::ok: break;
    }
    // The request has room for options of other commands, so parse succeeding does not mean they
    // apply here. The first one set in this order is named: with both --paper and --gap given, the
    // message is about --gap.
    if (const char* review_only = req.gap     ? "--gap"
                                  : req.html  ? "--html"
                                  : req.paper ? "--paper"
                                  : req.group ? "--group"
                                              : nullptr)
        return refuse(err, "%s: an option of review, not of determine", review_only);
    if (req.from) return refuse(err, "--from: an option of profile, not of determine");
    // Stands before the check on several files and before settle(), so explain_log receives the
    // request with neither of them applied.
    if (req.explain) return explain_log(req, in, out, err);
    // A station's log and a plain readings file are both read by the log reader: the plain file through
    // the profile its options imply.
    if (req.more_readings_count && !req.station_file)
        return refuse(err,
                      "--readings %s %s: several files are read through a station's profile (--station-file)",
                      shown(req.readings).c_str(), shown(req.more_readings[0]).c_str());
    // Either option is enough: a profile without readings goes to determine_log as well, not to
    // the single determination. settle() is not called on this path, so determine_log starts from
    // the bare request.
    if (req.station_file || req.readings) return determine_log(req, in, out, err);
    settled s;
    // determine_once relies on s being complete, so a status other than 0 ends the command before
    // any input is read.
    if (int status = settle(req, s, err)) return status;
    return determine_once(req, s, out, err);
}
