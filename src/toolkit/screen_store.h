// Keeping and restoring the whole screen, and exporting its characters as text.
#pragma once

#include "toolkit/console.h"

extern screen_type pushed_scrn;  // the one kept screen; a second push overwrites the first

void push_scrn();
void pop_scrn();

enum class save_result { cancelled, saved, failed };

// Asks on the cursor's row for a file or device name and writes screen rows 1 to 24 to it, 80
// characters and CR LF each (1968 bytes). A failure is shown on the screen with the bell and reported
// as failed; the caller may want to leave the message readable.
save_result save_scrn_to_disk();

constexpr const char* save_prompt = "SAVE TO <DR:FILENAME.EXT>: ";
constexpr const char* cannot_save_format = "!! CANNOT SAVE TO: %s !!";
constexpr const char* device_error = "!! FILE/DEVICE ERROR !! ";
constexpr int save_name_limit = 24;
constexpr int saved_rows = 24;
constexpr int saved_line_bytes = 82;
