#include "worksheet_reset.h"

#include "worksheets/worksheet_state.h"

void reset_worksheet_state() { clear_worksheet_state(); }
