#include "worksheets/calculations.h"

#include "rule/determination.h"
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

bool antenna_selected(const worksheet_values& v) { return v.ant == 'N' || v.ant == 'D'; }

// The determination the worksheet's values give; with `how` the direct worksheets take their operating
// power as entered (worksheet 2 has it from the RF entry), the indirect one computes it.
rule::figures determine(rule::method how, const worksheet_values& v) {
    rule::determination d{how, v.nom_power, v.ant == 'D', {}};
    d.value[rule::index_of(rule::input::power)] = v.meas_power;
    d.value[rule::index_of(rule::input::voltage)] = v.voltage;
    d.value[rule::index_of(rule::input::current)] = v.current;
    d.value[rule::index_of(rule::input::f)] = v.f_factor;
    return rule::determine(d);
}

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
void f_warning_mark(bool above) {
    un_blink(mark_col, f_factor_row, mark_width);
    con::gotoxy(mark_col, f_factor_row);
    con::printf("    ");
    if (above) {
        do_blink(mark_col, f_factor_row, mark_width);
        con::gotoxy(mark_col, f_factor_row);
        con::printf("????");
    }
}

// An F too wide for its cell runs on into the blank after it (the mark then covers its tail), so that
// blank is cleared first: a narrower F must leave no digit of a wider one behind.
void print_f_factor(double f, bool above) {
    blank_result(f_factor_row);
    print_result(f_factor_row, f);
    f_warning_mark(above);
}

// A DC input power its cell cannot hold is no result, and the bell says so.
bool has_input_power(const rule::figures& r) {
    if (r.missing == rule::no_result::dc_input_power) beep();
    return r.missing == rule::no_result::none || r.missing == rule::no_result::operating_power;
}

// Sets da from ant and nom_power.
void da_factor(worksheet_values& v) { v.da = rule::da_factor(v.ant == 'D', v.nom_power); }

void da_notice(const worksheet_values& v) {
    if (v.da == rule::nda_factor) {
        clear_notice();
        return;
    }
    // Each line is 80 characters and carries the cursor on to the next row.
    con::gotoxy(1, notice_first_row);
    con::printf("%s", da_notice_border);
    con::printf("%s", v.da == rule::da_factor_up_to_5kw ? da_notice_8_percent : da_notice_5_3_percent);
    con::printf(da_notice_power_format, rule::authorized_power(v.nom_power, v.da));
    con::printf("%s", da_notice_border);
}

}  // namespace

void clr_direct() {
    blank_result(input_power_row);
    // The F cell, its blank, the mark's cells and two more; the mark's blink goes with the next result.
    con::gotoxy(result_col, f_factor_row);
    con::printf("%15s", "");
    clear_notice();
}

void calc_direct(worksheet_values& v) {
    if (!antenna_selected(v) || v.nom_power == missing) {
        clr_direct();
        return;
    }
    rule::figures r = determine(rule::method::meter, v);
    if (r.missing != rule::no_result::none) {
        has_input_power(r);
        clr_direct();
        return;
    }
    da_factor(v);
    v.input_power = r.dc_input_kw;
    v.f_factor = r.f;
    print_result(input_power_row, v.input_power);
    print_f_factor(v.f_factor, r.f_above);
    da_notice(v);
}

// The F cell on row 16 is an input here and stays as it is.
void clr_indirect() {
    blank_result(operating_power_row);
    blank_result(input_power_row);
    clear_notice();
}

void calc_indirect(worksheet_values& v) {
    if (!antenna_selected(v) || v.nom_power == missing) {
        clr_indirect();
        return;
    }
    rule::figures r = determine(rule::method::indirect, v);
    if (!has_input_power(r)) {
        clr_indirect();
        return;
    }
    da_factor(v);
    v.input_power = r.dc_input_kw;
    // A power outside the accepted range is no result, as in rc_data: kept, it would spill over the
    // form here and grow without bound through the F of the direct worksheets.
    v.meas_power = r.operating_kw;
    print_result(input_power_row, v.input_power);
    if (v.meas_power == missing)
        blank_result(operating_power_row);
    else
        print_result(operating_power_row, v.meas_power);
    f_warning_mark(rule::f_above_plain(v.f_factor));
    da_notice(v);
}
