// Keeping and restoring the whole screen, and exporting its characters as text.
#pragma once

#include "toolkit/console.h"
#include "toolkit/durable_file.h"

extern screen_type pushed_scrn;  // the one kept screen; a second push overwrites the first

void push_scrn();
void pop_scrn();

enum class save_result { cancelled, saved, failed };

// Asks on the cursor's row for a file or device name and writes screen rows 1 to 24 to it, 80
// characters and CR LF each (1968 bytes). An existing file is replaced only after a yes; a no asks for
// another name. A failure is shown with the bell and held readable for failed_save_hold_ms; then the
// screen and the cursor are put back as they were before the save, so no message stays in the image.
save_result save_scrn_to_disk();

constexpr const char* save_prompt = "SAVE TO <DR:FILENAME.EXT>: ";
constexpr const char* replace_question = "DO YOU WANT TO REPLACE THE EXISTING FILE? <Y>es or <N>o? < >\b\b";
constexpr const char* cannot_save_format = "!! CANNOT SAVE TO: %s !!";
constexpr const char* device_error = "!! FILE/DEVICE ERROR !! ";
constexpr unsigned failed_save_hold_ms = 3000;  // as long as a refused number's message stays
constexpr int save_name_limit = 24;
constexpr int saved_rows = 24;
constexpr int saved_line_bytes = 82;

// Rows 1 to 24 of the console's screen as the record: 80 character bytes and CR LF each.
constexpr int record_bytes = saved_rows * saved_line_bytes;  // 1968
// Reads the cells through the video service, as the screen shows them; the cursor ends on (80, 24).
void export_record(unsigned char (&record)[record_bytes]);
