// Worksheet 2's RF sub-prompt: the antenna current and the resistance, and the operating power computed
// from them (current squared times resistance) on the way out.
#pragma once

#include "worksheets/worksheet_state.h"

void rc_data();
// The stored RF current, resistance and operating power in their cells of worksheet 2; a value never
// entered leaves its cell blank.
void show_rf_values(const worksheet_values& v);

constexpr const char* rf_prompt = "PRESS:  <C>URRENT or <R>ESISTANCE or <ENTER>  < >\b\b";
