#include "worksheets/editors.h"

#include <cctype>
#include <optional>
#include <stdexcept>

#include "rule/determination.h"
#include "toolkit/console.h"
#include "toolkit/highlight.h"
#include "toolkit/prompt.h"
#include "worksheets/field_entry.h"
#include "worksheets/worksheet_state.h"

namespace {

constexpr int label_width = 3;  // "<S>", "<N>", ...
constexpr int key_line_feed = 10;

enum class entry { text, number, antenna };

struct field_editor {
    command op;
    char key;
    const char* sheets;  // the worksheets (of "123") whose key calls it; for a text, the rule's table says
    int label_col, label_row;
    const char* prompt;
    entry kind;
    int value_col, value_row;
    double worksheet_values::*number;  // a number entry: the variable, its limits, its decimals in 8 cells
    rule::limits range;                // and the quantity whose units it takes
    int decimals;
    std::optional<rule::quantity> measures;
    rule::text text;  // a text entry
};

using V = worksheet_values;
using T = rule::text;
using Q = rule::quantity;
constexpr std::optional<Q> unitless;  // F, and the texts

// clang-format off
const field_editor editors[] = {
    {s_name,         'S', nullptr, 1, 6,  "ENTER station call letters:",             entry::text,    12, 6,  nullptr,     {},                       0, unitless,   T::station},
    {n_power,        'N', "123", 25, 6, "ENTER nominal power <kW>:",               entry::number,  42, 6,  &V::nom_power,  rule::nominal_power_kw,   3, Q::power,   T::count},
    {antenna,        'A', "123", 71, 6, antenna_prompt,                            entry::antenna, da_box_col, 6, nullptr, {},                     0, unitless,   T::count},
    {o_power,        'O', "1",   3, 8,  "ENTER measured power <kW>:",              entry::number,  21, 8,  &V::meas_power, rule::operating_power_kw, 3, Q::power,   T::count},
    {dev_name,       'D', nullptr, 46, 8, "ENTER power device name/serial number:",  entry::text,    56, 8,  nullptr,     {},                       0, unitless,   T::device},
    {rc_source,      'D', nullptr, 48, 10, "ENTER Source/date for RESISTANCE value:", entry::text,   56, 10, nullptr,     {},                       0, unitless,   T::resistance_source},
    {f_data,         'D', nullptr, 48, 8, "ENTER Source for F Factor:",              entry::text,    56, 8,  nullptr,     {},                       0, unitless,   T::f_source},
    {input_f_factor, 'F', "3",   8, 16, "ENTER F Factor <0.01 to 0.99>:",          entry::number,  21, 16, &V::f_factor,   rule::entered_f_factor,   3, unitless,   T::count},
    {dc_voltage,     'V', "123", 9, 10, "ENTER input voltage <volts>:",            entry::number,  21, 10, &V::voltage,    rule::dc_voltage_v,       1, Q::voltage, T::count},
    {dc_current,     'C', "123", 9, 12, "ENTER input current <amps>:",             entry::number,  21, 12, &V::current,    rule::dc_current_a,       3, Q::current, T::count},
    {xmtr,           'T', nullptr, 41, 16, "ENTER transmitter name/serial number:",  entry::text,    56, 16, nullptr,     {},                       0, unitless,   T::transmitter},
};
// clang-format on

const field_editor& editor_of(command op) {
    for (const field_editor& e : editors)
        if (e.op == op) return e;
    throw std::logic_error("an editor without a line in the editor table");
}

bool uses(const field_editor& e, int sheet) {
    if (e.kind == entry::text) {
        for (int m = 0; m < rule::method_count; ++m) {
            auto how = static_cast<rule::method>(m);
            if (rule::info_of(how).worksheet == sheet) return rule::takes(how, e.text);
        }
        return false;
    }
    for (const char* s = e.sheets; *s; ++s)
        if (*s - '0' == sheet) return true;
    return false;
}

// The 8-cell value field and the form's blank after it are cleared first, so that nothing of a wider
// value printed there before (an F computed far above 1) is left beside this one.
void print_number(const field_editor& e, const worksheet_values& v) {
    con::gotoxy(e.value_col, e.value_row);
    con::printf("%9s", "");
    if (v.*e.number == 0) return;
    con::gotoxy(e.value_col, e.value_row);
    con::printf("%8.*f", e.decimals, v.*e.number);
}

void edit_number(const field_editor& e) {
    values.*e.number = data_input(e.prompt, e.range.lo, e.range.hi, e.measures);
    if (values.*e.number == 0) beep();
    print_number(e, values);
}

void print_text(const field_editor& e, worksheet_values& v) {
    con::gotoxy(e.value_col, e.value_row);
    con::printf("%s", text_of(v, e.text));  // always the full width: the old text leaves no trace
}

void edit_text(const field_editor& e) {
    text_input(e.prompt, text_of(values, e.text), text_width(e.text));
    print_text(e, values);
}

// The antenna keys: what each puts into the DA and NDA boxes and into ant. Line feed (Ctrl+J, not
// the Enter key) clears the selection.
struct antenna_choice {
    int key;
    const char* da_box;
    const char* nda_box;
    char kind;
};
constexpr antenna_choice antenna_choices[] = {
    {'D', "X", " ", 'D'},
    {'N', " ", "X", 'N'},
    {key_line_feed, " ", " ", ' '},
};

// One key, asked for again until it is one of the choices. Keys typed ahead count: the scan code of
// an extended key is judged like a typed character. The console takes a line feed without an echo,
// so the screen never moves.
const antenna_choice& ask_antenna(const char* prompt) {
    for (;;) {
        clr_cmd_line();
        rev_printf(prompt);
        con::printf(" ");
        int key = std::toupper(con::getche());
        for (const antenna_choice& c : antenna_choices)
            if (c.key == key) return c;
    }
}

void print_boxes(const antenna_choice& c) {
    con::gotoxy(da_box_col, antenna_row);
    con::printf("%s", c.da_box);
    con::gotoxy(nda_box_col, antenna_row);
    con::printf("%s", c.nda_box);
}

void edit_antenna(const field_editor& e) {
    const antenna_choice& c = ask_antenna(e.prompt);
    print_boxes(c);
    values.ant = c.kind;
}

// The boxes of the stored antenna kind; a kind never selected or cleared leaves them empty.
void show_antenna(char ant) {
    for (const antenna_choice& c : antenna_choices)
        if (c.kind == ant) print_boxes(c);
}

// A stored value in its cell, as its editor prints it; a value never entered prints as the blank cell
// the form drew.
void show_value(const field_editor& e, worksheet_values& v) {
    switch (e.kind) {
    case entry::number: print_number(e, v); break;
    case entry::text: print_text(e, v); break;
    case entry::antenna: show_antenna(v.ant); break;
    }
}

void run(command op) {
    const field_editor& e = editor_of(op);
    do_blink(e.label_col, e.label_row, label_width);
    switch (e.kind) {
    case entry::number: edit_number(e); break;
    case entry::text: edit_text(e); break;
    case entry::antenna: edit_antenna(e); break;
    }
    un_blink(e.label_col, e.label_row, label_width);
}

}  // namespace

void s_name() { run(s_name); }
void n_power() { run(n_power); }
void antenna() { run(antenna); }
void o_power() { run(o_power); }
void dev_name() { run(dev_name); }
void rc_source() { run(rc_source); }
void f_data() { run(f_data); }
void input_f_factor() { run(input_f_factor); }
void dc_voltage() { run(dc_voltage); }
void dc_current() { run(dc_current); }
void xmtr() { run(xmtr); }

command editor_for(int sheet, int key) {
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    for (const field_editor& e : editors)
        if (e.key == key && uses(e, sheet)) return e.op;
    return nullptr;
}

void show_fields(int sheet, worksheet_values& v) {
    for (const field_editor& e : editors)
        if (uses(e, sheet)) show_value(e, v);
}
