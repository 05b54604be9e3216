#include "cli/determine.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "cli/determination.h"
#include "cli/log_command.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/readings.h"
#include "toolkit/screen_store.h"
#include "worksheets/record.h"

using namespace cli;

const char* const determine_usage =
    "usage: telvanix determine --method meter|rf|indirect --nominal KW --antenna da|nda INPUTS\n"
    "                          [TEXTS] [--format text|json] [--record FILE [--force]]\n"
    "       telvanix determine --method meter|rf|indirect --nominal KW --antenna da|nda [INPUTS]\n"
    "                          --readings FILE.csv|-\n"
    "       telvanix determine --station-file STATION.toml [OPTIONS] --readings LOG...\n"
    "                          [--format csv|json]\n";

const char* const determine_examples =
    "  telvanix determine --method meter --nominal 50 --antenna da \\\n"
    "      --power 52.6 --voltage 15000 --current 4.1 --station WXYZ --device 'Bird 4421'\n"
    "  telvanix determine --method rf --nominal 50 --antenna da \\\n"
    "      --rf-current 32.45 --resistance 50 --voltage 15000 --current 4.1 --record wxyz.txt\n"
    "  telvanix determine --method indirect --nominal 1 --antenna nda \\\n"
    "      --voltage 50 --current 28 --f 0.72 --format json\n"
    "  telvanix determine --method meter --nominal 10 --antenna da --readings log.csv\n"
    "      (log.csv: a header such as time,voltage,current,power and one reading a row)\n";

namespace {

constexpr const char* help_text =
    "\n"
    "Determines the operating power of an AM station (47 CFR 73.51) without the screen: once from\n"
    "the options, or once for each row of a file of logged readings. Prints what the method's\n"
    "worksheet computes, the authorized power (the nominal power; for a directional antenna 1.08 x\n"
    "a nominal power of up to 5 kW, 1.053 x a higher one), the operating power as a percentage of\n"
    "it, and whether that is within 90 to 105 % (47 CFR 73.1560).\n"
    "\n"
    "  --method meter      direct method, RF power meter: --power, --voltage, --current\n"
    "  --method rf         direct method, RF current and resistance: --rf-current,\n"
    "                      --resistance, --voltage, --current\n"
    "  --method indirect   indirect method, Ep x Ip x F: --voltage, --current, --f\n"
    "  --nominal KW        nominal power, 0.01 to 50 kW\n"
    "  --antenna da|nda    directional or non-directional antenna\n"
    "  --power KW          measured operating power, 0.01 to 60 kW\n"
    "  --rf-current A      unmodulated antenna current, 0.01 to 100 A\n"
    "  --resistance OHM    antenna or common point resistance, 0.01 to 1000 ohms\n"
    "  --voltage V         DC input voltage of the final stage (Ep), 1 to 25000 V\n"
    "  --current A         DC input current of the final stage (Ip), 0.01 to 1000 A\n"
    "  --f F               efficiency factor F, 0.01 to 0.99\n"
    "  --station TEXT      call letters, up to 12 printable ASCII characters\n"
    "  --transmitter TEXT  the transmitter, up to 21\n"
    "  --device TEXT       meter: the power device, up to 21\n"
    "  --source TEXT       rf: source and date of the resistance; indirect: source of F; up to 21\n"
    "  --format text|json  one figure a line (the default), or one JSON object\n"
    "  --record FILE       also write the worksheet record as saving the screen writes it:\n"
    "                      24 lines of 80 characters, CR LF; an existing file is kept\n"
    "  --force             replace an existing record file\n"
    "  --readings FILE     one determination per row of a CSV file, - for standard input. Its\n"
    "                      header names the columns voltage, current, f, power, rf_current and\n"
    "                      resistance that give the inputs not given as options (an input given\n"
    "                      both ways is refused); other columns are passed through. The output is\n"
    "                      CSV: each row as it was read, then the figures. A refused row is\n"
    "                      reported as row N, N being the line it starts on (the header is 1).\n"
    "                      With --format json: one JSON object a line (file, line, the inputs,\n"
    "                      the figures), as for a station's log below.\n"
    "  --station-file FILE a station profile (TOML): the station's modes (nominal power, antenna,\n"
    "                      F, resistance), its method and time zone, and how its log is read:\n"
    "                      delimiter, decimal mark, header, time columns, each input's column and\n"
    "                      unit, status and mode columns, wide or long layout. The options given\n"
    "                      override it. --readings then names one or more of the station's own\n"
    "                      logs (- for standard input), read in the order of their first time\n"
    "                      stamps, each time stamp after the one before; the output is\n"
    "                      CSV (file, line, time, time_iso, mode, the inputs in kW, V, A, ohms,\n"
    "                      gap, the figures) or, with --format json, one JSON object a line, and\n"
    "                      a line of counts goes to standard error at the end. A gap (an empty,\n"
    "                      NULL, N/A, --.--- or alarm-marked reading) is written without figures\n"
    "                      and a row with the transmitter off is counted; neither is an error.\n"
    "\n"
    "Numbers are read as the worksheet reads them: a unit after the number is allowed (\"52.6kW\"),\n"
    "\"5,5\" and \"1 000\" are refused. A DC input power above 9999.999 kW, or an operating power\n"
    "computed outside 0.01 to 60 kW, is no result. The percentage is shown to 0.1 %; the verdict is\n"
    "made on the unrounded figure.\n"
    "\n"
    "Exit status: 0 every determination within 90 to 105 %, 3 one outside, 2 a usage error or a\n"
    "refused value or row, 1 a failure to read or write; of several, 1 before 2 before 3.\n"
    "\n"
    "Examples:\n";

// ==== the record =========================================================================================
int save_record(const determination& d, const figures& r, const request& req, std::FILE* err) {
    const char* texts[rule::text_count];
    texts_of(req, d.how, texts);
    worksheet_values v = values_of(d, r, texts);
    unsigned char record[record_bytes];
    draw_record(d.how, v, record);
    switch (write_record(req.record, record, req.force != nullptr)) {
    case record_status::written: return 0;
    case record_status::exists:
        refuse(err, "--record %s: the file exists (--force replaces it)", req.record);
        break;
    case record_status::cannot_open:
        refuse(err, "--record %s: cannot write it (no such directory, or not a file or a printer)", req.record);
        break;
    case record_status::device_error:
        refuse(err, "--record %s: the write failed (a file that was there is kept as it was)", req.record);
        break;
    }
    return exit_status::io_failure;
}

// ==== one determination, or one per row ==================================================================
int determine_once(const request& req, const settled& s, std::FILE* out, std::FILE* err) {
    determination d{s.how, s.nominal_kw, s.directional, {}};
    const char* names[input_count] = {};
    for (input i : inputs_of(s.how)) {
        input_info info = about(i);
        const char* text = req.number[index_of(i)];
        names[index_of(i)] = info.option;
        if (!text) return refuse_missing(err, s.how, info.option, info.range, info.unit);
        if (number_check why = read_number(text, info.range, d.value[index_of(i)]); why != number_check::ok) {
            print_refusal(err, "", info.option, text, why, info.range, info.unit);
            return exit_status::refused;
        }
    }
    figures r = determine(d);
    if (r.missing != no_result::none) {
        print_no_result(err, "", r, names, req.number);
        return exit_status::refused;
    }
    if (req.record)
        if (int status = save_record(d, r, req, err)) return status;
    if (s.output == format::json)
        print_json(out, r, s.how);
    else
        print_text(out, r, s.how);
    if (int status = finish_output(out, err)) return status;
    return r.within ? exit_status::within : exit_status::outside;
}

int determine_rows(const request& req, const settled& s, std::FILE* in, std::FILE* out, std::FILE* err) {
    row_constants c{s.how, s.nominal_kw, s.directional, {}, {}};
    for (input i : inputs_of(s.how)) {
        input_info info = about(i);
        const char* text = req.number[index_of(i)];
        if (!text) continue;
        if (number_check why = read_number(text, info.range, c.value[index_of(i)]); why != number_check::ok) {
            print_refusal(err, "", info.option, text, why, info.range, info.unit);
            return exit_status::refused;
        }
        c.text[index_of(i)] = text;
    }
    bool from_stdin = std::strcmp(req.readings, "-") == 0;
    std::FILE* file = from_stdin ? in : std::fopen(req.readings, "rb");
    if (!file) {
        refuse(err, "--readings %s: %s", req.readings, std::strerror(errno));
        return exit_status::io_failure;
    }
    int status = run_readings(c, file, from_stdin ? "standard input" : req.readings, out, err);
    if (!from_stdin) std::fclose(file);
    if (status == exit_status::io_failure) return status;  // already reported
    if (int failed = finish_output(out, err)) return failed;
    return status;
}

bool asks_for_help(int argc, char* const* argv) {
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) return true;
    return false;
}

}  // namespace

void print_determine_help(std::FILE* out) {
    std::fputs(determine_usage, out);
    std::fputs(help_text, out);
    std::fputs(determine_examples, out);
}

int determine_command(int argc, char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err) {
    if (asks_for_help(argc, argv)) {
        print_determine_help(out);
        return finish_output(out, err);
    }
    request req;
    if (!parse(argc, argv, req, err)) return exit_status::refused;
    // A station's log, or a readings file as JSON Lines: both are read by the log reader.
    bool json_lines = req.readings && req.format && std::strcmp(req.format, "json") == 0;
    if (req.station_file || (json_lines && !req.more_readings_count)) return determine_log(req, in, out, err);
    if (req.more_readings_count)
        return refuse(err, "--readings %s %s: several files are read through a station's profile (--station-file)",
                      req.readings, req.more_readings[0]);
    settled s;
    if (int status = settle(req, s, err)) return status;
    return req.readings ? determine_rows(req, s, in, out, err) : determine_once(req, s, out, err);
}
