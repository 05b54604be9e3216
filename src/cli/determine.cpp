#include "cli/determine.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "cli/determination.h"
#include "cli/readings.h"
#include "shell/identity.h"
#include "toolkit/console.h"
#include "toolkit/screen_store.h"
#include "toolkit/terminal.h"
#include "worksheets/worksheet_state.h"
#include "worksheets/worksheets.h"

using namespace cli;

const char* const determine_usage =
    "usage: telvanix determine --method meter|rf|indirect --nominal KW --antenna da|nda INPUTS\n"
    "                          [TEXTS] [--format text|json] [--record FILE [--force]]\n"
    "       telvanix determine --method meter|rf|indirect --nominal KW --antenna da|nda [INPUTS]\n"
    "                          --readings FILE.csv|-\n";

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

// ==== the options ========================================================================================
enum class text_option { station, transmitter, device, source, count };
constexpr int text_count = static_cast<int>(text_option::count);

struct text_info {
    const char* option;
    int width;
};
constexpr text_info text_infos[text_count] = {
    {"--station", station_width}, {"--transmitter", name_width}, {"--device", name_width}, {"--source", name_width},
};

bool takes(method how, text_option t) {
    if (t == text_option::device) return how == method::meter;
    if (t == text_option::source) return how != method::meter;
    return true;
}

// The worksheet field a text goes into.
char* variable_of(method how, text_option t) {
    switch (t) {
    case text_option::station: return station;
    case text_option::transmitter: return transmitter;
    case text_option::device: return device;
    case text_option::source: return how == method::rf ? r_data : factor_src;
    case text_option::count: break;
    }
    throw std::logic_error("a text without a field");
}

// Every option as it was given: its value, or its own name for a flag; nullptr when it was not given.
struct request {
    const char* method = nullptr;
    const char* nominal = nullptr;
    const char* antenna = nullptr;
    const char* format = nullptr;
    const char* record = nullptr;
    const char* force = nullptr;
    const char* readings = nullptr;
    const char* number[input_count] = {};
    const char* text[text_count] = {};
};

struct plain_option {
    const char* name;
    const char* request::*slot;
    bool takes_value;
};
constexpr plain_option plain_options[] = {
    {"--method", &request::method, true},     {"--nominal", &request::nominal, true},
    {"--antenna", &request::antenna, true},   {"--format", &request::format, true},
    {"--record", &request::record, true},     {"--force", &request::force, false},
    {"--readings", &request::readings, true},
};

// Where an option's value goes, or nullptr for a name that is no option.
const char** slot_of(request& r, std::string_view name, bool& takes_value) {
    takes_value = true;
    for (const plain_option& o : plain_options)
        if (name == o.name) {
            takes_value = o.takes_value;
            return &(r.*o.slot);
        }
    for (int i = 0; i < input_count; ++i)
        if (name == info_of(static_cast<input>(i)).option) return &r.number[i];
    for (int t = 0; t < text_count; ++t)
        if (name == text_infos[t].option) return &r.text[t];
    return nullptr;
}

// Options as --name VALUE or --name=VALUE, each at most once.
bool parse(int argc, char* const* argv, request& r, std::FILE* err) {
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--", 2) != 0) {
            refuse(err, "%s: not an option (telvanix determine --help)", arg);
            return false;
        }
        std::string_view name = arg;
        const char* value = nullptr;
        if (auto eq = name.find('='); eq != std::string_view::npos) {
            value = arg + eq + 1;
            name = name.substr(0, eq);
        }
        int shown = static_cast<int>(name.size());
        bool takes_value;
        const char** slot = slot_of(r, name, takes_value);
        if (!slot) {
            refuse(err, "%.*s: unknown option (telvanix determine --help)", shown, arg);
            return false;
        }
        if (*slot) {
            refuse(err, "%.*s: given twice", shown, arg);
            return false;
        }
        if (!takes_value && value) {
            refuse(err, "%.*s: takes no value", shown, arg);
            return false;
        }
        if (takes_value && !value) {
            if (i + 1 == argc) {
                refuse(err, "%s: needs a value", arg);
                return false;
            }
            value = argv[++i];
        }
        *slot = takes_value ? value : arg;
    }
    return true;
}

struct choice {
    const char* name;
    int value;
};
constexpr choice method_choices[] = {{"meter", static_cast<int>(method::meter)},
                                     {"rf", static_cast<int>(method::rf)},
                                     {"indirect", static_cast<int>(method::indirect)}};
constexpr choice antenna_choices[] = {{"da", 1}, {"nda", 0}};
enum class format { text, json };
constexpr choice format_choices[] = {{"text", static_cast<int>(format::text)},
                                     {"json", static_cast<int>(format::json)}};

template <std::size_t n>
bool pick(const char* given, const choice (&choices)[n], int& value) {
    for (const choice& c : choices)
        if (std::strcmp(given, c.name) == 0) {
            value = c.value;
            return true;
        }
    return false;
}

bool valid_text(const char* text, int width) {
    int n = 0;
    for (; text[n]; ++n) {
        auto c = static_cast<unsigned char>(text[n]);
        if (c < 32 || c > 126 || n == width) return false;
    }
    return true;
}

// ==== what is checked before anything is computed ========================================================
struct settled {
    method how;
    double nominal_kw;
    bool directional;
    format output = format::text;
};

// The method, the nominal power and the antenna, and no option that the method or the way in does not
// take. Returns 0, or the exit status of the refusal it reported.
int settle(const request& r, settled& s, std::FILE* err) {
    int value;
    if (!r.method) return refuse(err, "determine needs --method (meter, rf or indirect)");
    if (!pick(r.method, method_choices, value)) return refuse(err, "--method %s: one of meter, rf, indirect", r.method);
    s.how = static_cast<method>(value);
    const char* m = name_of(s.how);

    if (!r.nominal) return refuse_missing(err, s.how, "--nominal", rule::nominal_power_kw, "kW");
    if (number_check why = read_number(r.nominal, rule::nominal_power_kw, s.nominal_kw); why != number_check::ok) {
        print_refusal(err, "", "--nominal", r.nominal, why, rule::nominal_power_kw, "kW");
        return exit_status::refused;
    }
    if (!r.antenna) return refuse(err, "--method %s needs --antenna (da or nda)", m);
    if (!pick(r.antenna, antenna_choices, value)) return refuse(err, "--antenna %s: one of da, nda", r.antenna);
    s.directional = value == 1;

    for (int i = 0; i < input_count; ++i)
        if (r.number[i] && !takes(s.how, static_cast<input>(i)))
            return refuse(err, "%s: not an input of --method %s", info_of(static_cast<input>(i)).option, m);
    for (int t = 0; t < text_count; ++t)
        if (r.text[t] && !takes(s.how, static_cast<text_option>(t)))
            return refuse(err, "%s: not a text of --method %s", text_infos[t].option, m);

    if (r.readings) {
        // A readings file gives figures only: no record, no texts to put on one, no other format.
        const char* single_only = r.record ? "--record" : r.force ? "--force" : r.format ? "--format" : nullptr;
        for (int t = 0; !single_only && t < text_count; ++t)
            if (r.text[t]) single_only = text_infos[t].option;
        if (single_only) return refuse(err, "%s: not with --readings (its output is CSV)", single_only);
    }
    if (r.force && !r.record) return refuse(err, "--force: only with --record");
    if (r.format) {
        if (!pick(r.format, format_choices, value)) return refuse(err, "--format %s: one of text, json", r.format);
        s.output = static_cast<format>(value);
    }
    for (int t = 0; t < text_count; ++t)
        if (r.text[t] && !valid_text(r.text[t], text_infos[t].width))
            return refuse(err, "%s %s: at most %d printable ASCII characters", text_infos[t].option, r.text[t],
                          text_infos[t].width);
    return 0;
}

// ==== the record =========================================================================================
// The console's terminal while the record is drawn: nothing is shown and no key is read.
class blank_terminal final : public con::Terminal {
public:
    int read_key(int) override { throw std::logic_error("the record is drawn without a keyboard"); }
    void show(const scrn_char (&)[25][80], int, int) override {}
    void bell() override {}
    void pause(unsigned) override {}
    bool monochrome() const override { return false; }
};

// The terminal attached for a while, the one before it put back afterwards.
class attached_for_now {
public:
    explicit attached_for_now(con::Terminal* terminal) : before_(con::attached()) { con::attach(terminal); }
    ~attached_for_now() { con::attach(before_); }
    attached_for_now(const attached_for_now&) = delete;
    attached_for_now& operator=(const attached_for_now&) = delete;

private:
    con::Terminal* before_;
};

// A text as the screen's entry leaves it: filled out with blanks to its width; one never given stays
// empty, as at the start of the program.
void put_text(char* variable, int width, const char* given) {
    if (!given) {
        variable[0] = '\0';
        return;
    }
    int n = 0;
    for (; given[n]; ++n) variable[n] = given[n];
    for (; n < width; ++n) variable[n] = ' ';
    variable[width] = '\0';
}

// The worksheet values as typing the same determination at the screen leaves them; a number never
// given is 0.
void fill_worksheet_state(const determination& d, const figures& r, const request& req) {
    clear_worksheet_state();
    nom_power = d.nominal_kw;
    ant = d.directional ? 'D' : 'N';
    voltage = d.value[index_of(input::voltage)];
    current = d.value[index_of(input::current)];
    switch (d.how) {
    case method::meter: meas_power = d.value[index_of(input::power)]; break;
    case method::rf:
        rf_current = d.value[index_of(input::rf_current)];
        rf_resistance = d.value[index_of(input::resistance)];
        meas_power = r.operating_kw;  // what the RF sub-prompt computes on its way out
        break;
    case method::indirect: f_factor = d.value[index_of(input::f)]; break;
    }
    for (int t = 0; t < text_count; ++t) {
        auto which = static_cast<text_option>(t);
        if (takes(d.how, which)) put_text(variable_of(d.how, which), text_infos[t].width, req.text[t]);
    }
}

// The worksheet drawn by its own code below the identification line, as the menu leaves it, on a
// console that shows nothing; then rows 1 to 24 as the screen's save exports them.
void draw_record(method how, unsigned char (&record)[record_bytes]) {
    blank_terminal nothing_shown;
    attached_for_now off_screen(&nothing_shown);
    con::textattr(con::normal_attr);
    con::clrscr();
    con::printf("%s\n", identification_line);
    draw_worksheet(worksheet_of(how));
    export_record(record);
}

int save_record(const determination& d, const figures& r, const request& req, std::FILE* err) {
    fill_worksheet_state(d, r, req);
    unsigned char record[record_bytes];
    draw_record(d.how, record);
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

// ==== the figures ========================================================================================
void print_text(std::FILE* out, const figures& r, method how) {
    for (figure which : figures_of(how)) {
        const figure_info& info = info_of(which);
        char value[figure_chars];
        int n = format_figure(which, r, value);
        std::fprintf(out, "%s: %.*s%s%s\n", info.label, n, value, *info.unit ? " " : "", info.unit);
    }
}

void print_json(std::FILE* out, const figures& r, method how) {
    std::fprintf(out, "{\"method\": \"%s\"", name_of(how));
    for (figure which : figures_of(how)) {
        const figure_info& info = info_of(which);
        char value[figure_chars];
        int n = format_figure(which, r, value);
        if (info.yes_no)
            std::fprintf(out, ", \"%s\": %s", info.key, value[0] == 'y' ? "true" : "false");
        else
            std::fprintf(out, ", \"%s\": %.*s", info.key, n, value);
    }
    std::fputs("}\n", out);
}

// Whatever the output stream still holds goes out now, so that a failure to write it is seen.
int finish_output(std::FILE* out, std::FILE* err) {
    if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
    refuse(err, "standard output: %s", std::strerror(errno ? errno : EIO));
    return exit_status::io_failure;
}

// ==== one determination, or one per row ==================================================================
int determine_once(const request& req, const settled& s, std::FILE* out, std::FILE* err) {
    determination d{s.how, s.nominal_kw, s.directional, {}};
    const char* names[input_count] = {};
    for (input i : inputs_of(s.how)) {
        const input_info& info = info_of(i);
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
        print_no_result(err, "", s.how, r, names, req.number);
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
        const input_info& info = info_of(i);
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
    settled s;
    if (int status = settle(req, s, err)) return status;
    return req.readings ? determine_rows(req, s, in, out, err) : determine_once(req, s, out, err);
}
