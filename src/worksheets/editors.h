// One editor per worksheet field: it blinks the field's label, takes the value on the command line,
// stores it in the worksheet state and prints it into the field's value cell.
#pragma once

#include "worksheets/worksheet_state.h"

void s_name();          // station call letters
void n_power();         // nominal power
void antenna();         // DA, NDA or cleared
void o_power();         // measured operating power (worksheet 1)
void dev_name();        // power device (worksheet 1)
void rc_source();       // source of the resistance value (worksheet 2)
void f_data();          // source of the F factor (worksheet 3)
void input_f_factor();  // F factor (worksheet 3)
void dc_voltage();      // final stage DC voltage
void dc_current();      // final stage DC current
void xmtr();            // transmitter

using command = void (*)();

// The editor that key (either case) calls in worksheet `sheet` (1, 2 or 3), or nullptr.
command editor_for(int sheet, int key);
// Prints every stored value of worksheet `sheet`'s fields into its cell, as its editor would; a value
// never entered leaves its cell blank.
void show_fields(int sheet, worksheet_values& v);

constexpr const char* antenna_prompt = "SELECT <D>A or <N>DA ANTENNA:";
constexpr int da_box_col = 56, nda_box_col = 64, antenna_row = 6;
