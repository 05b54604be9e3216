#include "worksheets/rf_entry.h"

#include "rule/determination.h"
#include "toolkit/console.h"
#include "toolkit/highlight.h"
#include "toolkit/prompt.h"
#include "worksheets/field_entry.h"
#include "worksheets/worksheet_state.h"

namespace {

constexpr int rf_row = 8;
constexpr int r_label_col = 36, r_label_width = 3;
constexpr int power_col = 21;

// One RF value: the word of the form row that blinks while it is entered, its prompt, its limits and
// the quantity whose units it takes, its variable and its 7-cell value cell.
struct rf_value {
    int word_col, word_width;
    const char* prompt;
    rule::limits range;
    rule::quantity measures;
    double worksheet_values::*variable;
    int value_col;
};

const rf_value rf_current_entry = {41,
                                   7,
                                   "ENTER RF CURRENT <amps>:",
                                   rule::rf_current_a,
                                   rule::quantity::current,
                                   &worksheet_values::rf_current,
                                   49};
const rf_value rf_resistance_entry = {59,
                                      10,
                                      "ENTER RESISTANCE <ohms>:",
                                      rule::rf_resistance_ohm,
                                      rule::quantity::resistance,
                                      &worksheet_values::rf_resistance,
                                      71};

void print_value(const rf_value& e, const worksheet_values& v) {
    con::gotoxy(e.value_col, rf_row);
    if (v.*e.variable == 0)
        con::printf("%7s", "");
    else
        con::printf("%7.2f", v.*e.variable);
}

void enter(const rf_value& e) {
    do_blink(e.word_col, rf_row, e.word_width);
    values.*e.variable = data_input(e.prompt, e.range.lo, e.range.hi, e.measures);  // an empty entry stores 0
    if (values.*e.variable == 0) beep();
    print_value(e, values);
    un_blink(e.word_col, rf_row, e.word_width);
}

void print_operating_power(const worksheet_values& v) {
    con::gotoxy(power_col, rf_row);
    if (v.meas_power == 0)
        con::printf("%9s", "");  // the 8-cell value cell and the form's blank after it
    else
        con::printf("%8.3f", v.meas_power);
}

// Always from the stored current and resistance, also when nothing was entered in this call.
void compute_operating_power() {
    values.meas_power = rule::rf_operating_power(values.rf_current, values.rf_resistance);
    if (values.meas_power == 0) beep();
    print_operating_power(values);
}

enum class rf_action { current, resistance, end, other };

struct rf_key {
    int code;
    rf_action action;
};

constexpr rf_key rf_keys[] = {
    {'C', rf_action::current},    {'c', rf_action::current}, {'R', rf_action::resistance},
    {'r', rf_action::resistance}, {13, rf_action::end},      {27, rf_action::end},
    {'Q', rf_action::end},        {'q', rf_action::end},
};

rf_action action_of(signed char key) {
    for (const rf_key& entry : rf_keys)
        if (entry.code == key) return entry.action;
    return rf_action::other;
}

}  // namespace

// A value never entered prints as the blank cell the form drew.
void show_rf_values(const worksheet_values& v) {
    print_value(rf_current_entry, v);
    print_value(rf_resistance_entry, v);
    print_operating_power(v);
}

void rc_data() {
    for (;;) {
        do_blink(r_label_col, rf_row, r_label_width);
        clr_cmd_line();
        clr_kybrd();
        rev_printf(rf_prompt);
        switch (action_of(static_cast<signed char>(con::getche()))) {
        case rf_action::current: enter(rf_current_entry); break;
        case rf_action::resistance: enter(rf_resistance_entry); break;
        case rf_action::other: beep(); break;
        case rf_action::end:
            compute_operating_power();
            un_blink(r_label_col, rf_row, r_label_width);
            return;
        }
    }
}
