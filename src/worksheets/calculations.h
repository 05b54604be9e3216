// The results of the direct and the indirect method, the F warning mark and the DA notice.
#pragma once

#include "worksheets/worksheet_state.h"

// The determination is the rule's (rule/determination.h); these print its results from the values given
// (the screen's are `values`), each with the DA notice on rows 19 to 22 for a DA, cleared for an NDA.
void calc_direct(
    worksheet_values& v);  // DC input power and direct F factor, or blanks while an input is missing
void clr_direct();
void calc_indirect(worksheet_values& v);  // DC input power and operating power F x Ep x Ip, or blanks
void clr_indirect();

constexpr const char* da_notice_border =
    "++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++";
constexpr const char* da_notice_8_percent =
    "+ For a DA with nominal power < or = to 5 kW, output power should be 8 percent +";
constexpr const char* da_notice_5_3_percent =
    "+ For a DA with a nominal power > 5 kW, the output power should be 5.3 percent +";
constexpr const char* da_notice_power_format =
    "+ HIGHER.  Accordingly, the OPERATING OUTPUT POWER should be %8.3f kW       +";
