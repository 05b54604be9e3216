#include "worksheets/rf_entry.h"

#include "rule/rule.h"
#include "toolkit/console.h"
#include "toolkit/highlight.h"
#include "toolkit/prompt.h"
#include "worksheets/field_entry.h"
#include "worksheets/worksheet_state.h"

namespace {

constexpr int rf_row = 8;
constexpr int r_label_col = 36, r_label_width = 3;
constexpr int power_col = 21;

// One RF value: the word of the form row that blinks while it is entered, its prompt, its limits,
// its variable and its 7-cell value cell.
struct rf_value {
    int word_col, word_width;
    const char* prompt;
    rule::limits range;
    double* variable;
    int value_col;
};

const rf_value rf_current_entry = {41, 7, "ENTER RF CURRENT <amps>:", rule::rf_current_a, &rf_current, 49};
const rf_value rf_resistance_entry = {59, 10, "ENTER RESISTANCE <ohms>:", rule::rf_resistance_ohm,
                                      &rf_resistance, 71};

void print_value(const rf_value& v) {
    con::gotoxy(v.value_col, rf_row);
    if (*v.variable == 0)
        con::printf("%7s", "");
    else
        con::printf("%7.2f", *v.variable);
}

void enter(const rf_value& v) {
    do_blink(v.word_col, rf_row, v.word_width);
    *v.variable = data_input(v.prompt, v.range.lo, v.range.hi);  // an empty entry stores 0
    if (*v.variable == 0) beep();
    print_value(v);
    un_blink(v.word_col, rf_row, v.word_width);
}

void print_operating_power() {
    con::gotoxy(power_col, rf_row);
    if (meas_power == 0)
        con::printf("%9s", "");  // the 8-cell value cell and the form's blank after it
    else
        con::printf("%8.3f", meas_power);
}

// Always from the stored current and resistance, also when nothing was entered in this call.
void compute_operating_power() {
    meas_power = rule::rf_power(rf_current, rf_resistance);
    if (!rule::operating_power_kw.holds(meas_power)) meas_power = 0;
    if (meas_power == 0) beep();
    print_operating_power();
}

enum class rf_action { current, resistance, end, other };

struct rf_key {
    int code;
    rf_action action;
};

constexpr rf_key rf_keys[] = {
    {'C', rf_action::current}, {'c', rf_action::current}, {'R', rf_action::resistance},
    {'r', rf_action::resistance}, {13, rf_action::end}, {27, rf_action::end},
    {'Q', rf_action::end}, {'q', rf_action::end},
};

rf_action action_of(signed char key) {
    for (const rf_key& entry : rf_keys)
        if (entry.code == key) return entry.action;
    return rf_action::other;
}

}  // namespace

// A value never entered prints as the blank cell the form drew.
void show_rf_values() {
    print_value(rf_current_entry);
    print_value(rf_resistance_entry);
    print_operating_power();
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
