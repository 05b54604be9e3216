#include "viewer/viewer.h"

// Not built yet: the viewer returns at once.
int info_txt() { return 0; }
