// The three worksheets for determining the operating power.
#pragma once

void pwr_direct();     // direct method, RF power meter
void pwr_rc_direct();  // direct method, RF current and resistance
void pwr_indirect();   // indirect method, F factor
