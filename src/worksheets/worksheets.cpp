#include "worksheets/worksheets.h"

// Not built yet: each worksheet returns to the menu at once.
void pwr_direct() {}
void pwr_rc_direct() {}
void pwr_indirect() {}
