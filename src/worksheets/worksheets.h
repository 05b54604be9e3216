// The three worksheets for determining the operating power.
#pragma once

#include "worksheets/worksheet_state.h"

void pwr_direct();     // direct method, RF power meter
void pwr_rc_direct();  // direct method, RF current and resistance
void pwr_indirect();   // indirect method, F factor

// Worksheet `sheet` (1, 2 or 3) as opening it shows it, without its prompt: the form below the
// identification line with every value of v, and the results of one pass of its calculation on them.
void draw_worksheet(int sheet, worksheet_values& v);
