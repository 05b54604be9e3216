#include "worksheets/worksheet_state.h"

worksheet_values values;

void clear_worksheet_state() { values = worksheet_values{}; }
