// Making a run of cells on one row blink, or stop blinking, in place: only bit 7 of each attribute
// changes. The cursor is left on the last cell of the run.
#pragma once

void do_blink(int x, int y, int length);
void un_blink(int x, int y, int length);
