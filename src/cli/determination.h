// One determination without the screen: the method, the numbers it takes, and the figures the rule gives
// for them. The options of `telvanix determine` and the rows of a readings file both end here, and every
// formula, limit and verdict comes from the rule.
#pragma once

#include <cstdio>
#include <span>

#include "rule/rule.h"

namespace cli {

namespace exit_status {
constexpr int within = 0, io_failure = 1, refused = 2, outside = 3;
}

// One line on the error stream, "telvanix: " and the message; returns exit_status::refused, the status
// of most such lines.
int refuse(std::FILE* err, const char* format, ...) __attribute__((format(printf, 2, 3)));

enum class method { meter, rf, indirect };

// The numbers of a determination besides the nominal power. Each is named as an option (--rf-current)
// and as a column of a readings file (rf_current).
enum class input { power, rf_current, resistance, voltage, current, f, count };
constexpr int input_count = static_cast<int>(input::count);
constexpr int index_of(input i) { return static_cast<int>(i); }

struct input_info {
    const char* option;
    const char* column;
    rule::limits range;  // the limits of its worksheet field
    const char* unit;    // as its range is told, "" for none
};
const input_info& info_of(input i);
// The inputs of a method, in the order a missing one is reported.
std::span<const input> inputs_of(method how);
bool takes(method how, input i);
const char* name_of(method how);  // "meter", "rf", "indirect"
int worksheet_of(method how);     // the worksheet of the screen that makes the same determination

struct determination {
    method how;
    double nominal_kw;
    bool directional;
    double value[input_count];  // only the method's inputs are read
};

// A figure computed on the way that its worksheet cell cannot hold: then there is no result at all.
enum class no_result { none, dc_input_power, operating_power };

struct figures {
    double dc_input_kw = 0;
    double operating_kw = 0;  // entered (meter) or computed (rf, indirect)
    double f = 0;             // computed (meter, rf) or entered (indirect)
    double authorized_kw = 0;
    double percent = 0;       // the operating power as a percentage of the authorized power
    bool f_above = false;     // F above 0.99: the worksheet's warning mark
    bool within = false;      // within 90 to 105 % of the authorized power
    no_result missing = no_result::none;
    double refused_kw = 0;    // the figure that has no result
};

figures determine(const determination& d);

// The one line a figure without result gives: "telvanix: WHERE: --voltage 25000 x --current 1000: DC
// input power 25000.000 kW outside 0 to 9999.999 kW", each input by the name and the text it came as.
void print_no_result(std::FILE* err, const char* where, method how, const figures& r,
                     const char* const (&name)[input_count], const char* const (&text)[input_count]);

// ==== what is printed ===================================================================================
// One list of figures per method, the same for the text, the JSON object and the readings file.
enum class figure { operating_power, dc_input_power, f, f_above, authorized_power, percent, within };

struct figure_info {
    const char* key;    // JSON member and CSV column
    const char* label;  // the text line
    const char* unit;   // after the value in the text line, "" for none
    bool yes_no;        // a verdict: yes/no in text and CSV, true/false in JSON
};
const figure_info& info_of(figure which);
std::span<const figure> figures_of(method how);

constexpr int figure_chars = 32;  // room for any figure as text
// kW and F with three decimals, as the worksheet shows them; the percentage with one; "yes" or "no".
// Returns the length; no terminator is written.
int format_figure(figure which, const figures& r, char (&text)[figure_chars]);
// A limit as it is told in a message: the shortest text that reads back as the same number.
int format_limit(double limit, char (&text)[figure_chars]);

// ==== reading a number ==================================================================================
enum class number_check { ok, not_a_number, outside };
// Reads text as the worksheet reads a typed number (a unit after it is allowed; "5,5", "1 000" are not),
// then holds it to its limits.
number_check read_number(const char* text, rule::limits range, double& value);

// The one line a refused number gives: "telvanix: WHERE: NAME TEXT: outside LO to HI UNIT", where the
// WHERE part (a row of a readings file) may be empty.
void print_refusal(std::FILE* err, const char* where, const char* name, const char* text, number_check why,
                   rule::limits range, const char* unit);
// "telvanix: --method M needs WHAT (LO to HI UNIT)"; returns exit_status::refused.
int refuse_missing(std::FILE* err, method how, const char* what, rule::limits range, const char* unit);
// "LO to HI UNIT"
void print_range(std::FILE* err, rule::limits range, const char* unit);

}  // namespace cli
