/*
 * Puts the shared worksheet values back to a newly constructed state.
 */
#include "worksheet_reset.h"

#include "worksheets/worksheet_state.h"

void reset_worksheet_state() { values = worksheet_values{}; }
