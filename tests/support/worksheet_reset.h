// The program never resets the worksheet values; a test that needs a fresh start does it here.
#pragma once

void reset_worksheet_state();
