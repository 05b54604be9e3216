// Worksheet 2's RF sub-prompt: the antenna current and the resistance, and the operating power computed
// from them (current squared times resistance) on the way out.
#pragma once

void rc_data();

constexpr const char* rf_prompt = "PRESS:  <C>URRENT or <R>ESISTANCE or <ENTER>  < >\b\b";
