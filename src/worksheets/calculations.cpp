#include "worksheets/calculations.h"

#include "rule/rule.h"
#include "toolkit/console.h"
#include "toolkit/highlight.h"
#include "toolkit/prompt.h"
#include "worksheets/worksheet_state.h"

namespace {

constexpr double missing = 0;
constexpr int result_col = 21;
constexpr int operating_power_row = 8, input_power_row = 14, f_factor_row = 16;
constexpr int mark_col = 30, mark_width = 4;
constexpr int notice_first_row = 19, notice_last_row = 22;

bool antenna_selected() { return ant == 'N' || ant == 'D'; }

void print_result(int row, double value) {
    con::gotoxy(result_col, row);
    con::printf("%8.3f", value);
}

// A result cell and the form's blank after it.
void blank_result(int row) {
    con::gotoxy(result_col, row);
    con::printf("%9s", "");
}

void clear_notice() {
    for (int y = notice_first_row; y <= notice_last_row; ++y) {
        con::gotoxy(1, y);
        con::clreol();
    }
}

// Four question marks blinking one blank after the F cell when F is above 0.99; blanks otherwise.
void f_warning_mark() {
    un_blink(mark_col, f_factor_row, mark_width);
    con::gotoxy(mark_col, f_factor_row);
    con::printf("    ");
    if (f_factor > rule::highest_plain_f) {
        do_blink(mark_col, f_factor_row, mark_width);
        con::gotoxy(mark_col, f_factor_row);
        con::printf("????");
    }
}

// An F too wide for its cell runs on into the blank after it (the mark then covers its tail), so that
// blank is cleared first: a narrower F must leave no digit of a wider one behind.
void print_f_factor() {
    blank_result(f_factor_row);
    print_result(f_factor_row, f_factor);
    f_warning_mark();
}

// Ep x Ip, or false when it would not fit its cell: then it is no result, and the bell says so.
bool compute_input_power() {
    double power = rule::dc_input_power(voltage, current);
    if (!rule::dc_input_power_kw.holds(power)) {
        beep();
        return false;
    }
    input_power = power;
    return true;
}

}  // namespace

void da_factor() { da = rule::da_factor(ant == 'D', nom_power); }

void da_notice() {
    if (da == rule::nda_factor) {
        clear_notice();
        return;
    }
    // Each line is 80 characters and carries the cursor on to the next row.
    con::gotoxy(1, notice_first_row);
    con::printf("%s", da_notice_border);
    con::printf("%s", da == rule::da_factor_up_to_5kw ? da_notice_8_percent : da_notice_5_3_percent);
    con::printf(da_notice_power_format, rule::authorized_power(nom_power, da));
    con::printf("%s", da_notice_border);
}

void clr_direct() {
    blank_result(input_power_row);
    // The F cell, its blank, the mark's cells and two more; the mark's blink goes with the next result.
    con::gotoxy(result_col, f_factor_row);
    con::printf("%15s", "");
    clear_notice();
}

void calc_direct() {
    if (!antenna_selected() || nom_power == missing || meas_power == missing || voltage == missing ||
        current == missing || !compute_input_power()) {
        clr_direct();
        return;
    }
    da_factor();
    f_factor = rule::direct_f(meas_power, input_power);  // the entry limits keep the divisor above 0
    print_result(input_power_row, input_power);
    print_f_factor();
    da_notice();
}

// The F cell on row 16 is an input here and stays as it is.
void clr_indirect() {
    blank_result(operating_power_row);
    blank_result(input_power_row);
    clear_notice();
}

void calc_indirect() {
    if (!antenna_selected() || nom_power == missing || f_factor == missing || voltage == missing ||
        current == missing || !compute_input_power()) {
        clr_indirect();
        return;
    }
    da_factor();
    meas_power = rule::indirect_power(f_factor, input_power);
    // A power outside the accepted range is no result, as in rc_data: kept, it would spill over the
    // form here and grow without bound through the F of the direct worksheets.
    if (!rule::operating_power_kw.holds(meas_power)) meas_power = missing;
    print_result(input_power_row, input_power);
    if (meas_power == missing)
        blank_result(operating_power_row);
    else
        print_result(operating_power_row, meas_power);
    f_warning_mark();
    da_notice();
}
