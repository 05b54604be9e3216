// The determination as the command tells it: the names of its inputs as options and columns, its figures
// as text, JSON and CSV, and the one-line messages of a refusal. The determination itself is the rule's.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rule/determination.h"
#include "text/escape.h"

namespace cli {

namespace exit_status {
constexpr int within = 0, io_failure = 1, refused = 2, outside = 3;
}

// One line on the error stream, "telvanix: " and the message; returns exit_status::refused, the status
// of most such lines.
int refuse(std::FILE* err, const char* format, ...) __attribute__((format(printf, 2, 3)));

using rule::determination;
using rule::figure;
using rule::figures;
using rule::index_of;
using rule::input;
using rule::input_count;
using rule::method;
using rule::no_result;

// An input as the command names it: --rf-current as an option, rf_current as a column of a readings file;
// its limits, unit and quantity are the rule's.
struct input_info {
    const char* option;
    const char* column;  // "" for the nominal power, which no row gives
    rule::limits range;
    const char* unit;
    std::optional<rule::quantity> measures;  // none for F
};
input_info about(input i);
// --nominal, read as the inputs are.
input_info about_nominal();
inline std::span<const input> inputs_of(method how) { return rule::info_of(how).inputs; }
inline std::span<const figure> figures_of(method how) { return rule::info_of(how).figures; }
inline const char* name_of(method how) { return rule::info_of(how).name; }
using rule::takes;

// A text given to the command as it is echoed in a message: escaped as every outside text is, so a
// message stays one line and no byte of a value reaches the terminal as a control; and cut, with "...",
// past what any path or value a person types would need.
constexpr std::size_t longest_shown_value = 1024;
inline std::string shown(std::string_view text) { return texts::escaped_cut(text, longest_shown_value); }
// A message whose names and fields come from outside (a profile, a log), as refuse() gives it.
int refuse_escaped(std::FILE* err, const std::string& message);

// The one line a figure without result gives: "telvanix: WHERE: --voltage 25000 x --current 1000: DC
// input power 25000.000 kW outside 0 to 9999.999 kW", each input by the name and the text it came as.
void print_no_result(std::FILE* err, const char* where, const figures& r,
                     const char* const (&name)[input_count], const char* const (&text)[input_count]);

// ==== what is printed ===================================================================================
// One list of figures per method, the same for the text, the JSON object and the readings file.
struct figure_info {
    const char* key;    // JSON member and CSV column
    const char* label;  // the text line
    const char* unit;   // after the value in the text line, "" for none
    bool yes_no;        // a verdict: yes/no in text and CSV, true/false in JSON
};
const figure_info& info_of(figure which);

constexpr int figure_chars = 32;  // room for any figure as text
// kW and F with three decimals, as the worksheet shows them; the percentage with one; "yes" or "no".
// A percent outside the band is rounded away from it, an F above 0.99 up. Returns the length (0 for a
// figure the determination does not know: F without Ep or Ip); no terminator is written.
int format_figure(figure which, const figures& r, char (&text)[figure_chars]);
// The figures of one row after another as format_figure writes them. The authorized power, the same for
// every row of a run (of a mode, in a station's log), is written once for each value it takes.
class figure_texts {
public:
    std::string_view text(figure which, const figures& r);
    // Each figure of `list` after a comma as text() gives it, written at `at`, which has room for
    // figure_chars + 1 for each; returns the end.
    char* write_after_commas(std::span<const figure> list, const figures& r, char* at);

private:
    char value_[figure_chars] = {};
    double authorized_kw_ = -1;  // the value authorized_text_ holds; none is negative
    char authorized_text_[figure_chars] = {};
    std::size_t authorized_length_ = 0;
};
// A limit as it is told in a message: the shortest text that reads back as the same number.
int format_limit(double limit, char (&text)[figure_chars]);

// ==== reading a number ==================================================================================
enum class number_check { ok, not_a_number, outside, not_its_unit, takes_no_unit };
// Reads text as the worksheet reads a typed number ("5,5", "1 000" are not numbers), its unit after it:
// the input's own or a scale of it, converted ("52600 W" is 52.6 kW), none for F. Then holds it to the
// input's limits.
number_check read_number(std::string_view text, const input_info& info, double& value);

// The one line a refused number gives: "telvanix: WHERE: NAME TEXT: outside LO to HI UNIT", where the
// WHERE part (a row of a readings file) may be empty. A measured input typed as an option is held to
// the worksheet's entry limits, which no logged reading is: `typed_entry` says so after the limits.
void print_refusal(std::FILE* err, const char* where, const char* name, std::string_view text,
                   number_check why, const input_info& info, bool typed_entry = false);
// "telvanix: --method M needs WHAT (LO to HI UNIT)"; returns exit_status::refused.
int refuse_missing(std::FILE* err, method how, const char* what, const input_info& info);
using rule::range_text;

}  // namespace cli
