// The worksheet record of a determination made without the screen: the values typing the same
// determination at the screen leaves, drawn by the worksheet's own code on a console that shows nothing,
// and exported as the screen's save exports it.
#pragma once

#include "rule/determination.h"
#include "toolkit/screen_store.h"
#include "worksheets/worksheet_state.h"

// The worksheet values of the determination d with its figures r and its texts (nullptr for a text not
// given, which stays empty as at the start of the program); a number not given is 0.
worksheet_values values_of(const rule::determination& d, const rule::figures& r,
                           const char* const (&texts)[rule::text_count]);

// The worksheet of d's method, drawn from v below the identification line as the menu leaves it; then
// rows 1 to 24 as the screen's save exports them. The screen's own values are not touched.
void draw_record(rule::method how, worksheet_values& v, unsigned char (&record)[record_bytes]);
