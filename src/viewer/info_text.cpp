#include "viewer/info_text.h"

// Placeholder until the text is written: blank rows and the end marker.
#define BLANK "                                                                                "
#define B10 BLANK, BLANK, BLANK, BLANK, BLANK, BLANK, BLANK, BLANK, BLANK, BLANK
const char text[text_rows][text_row_bytes] = {
    B10, B10, B10, B10, B10, B10, B10, B10, B10, B10, B10, B10, B10, B10, B10, B10, B10, B10, B10, B10,
    B10, B10, B10, BLANK, "\x03"};
const char title[80] = "+++ Determining DIRECT/INDIRECT AM POWER +++";
