// The information viewer: pages through the built-in text and searches it.
#pragma once

#include "toolkit/console.h"
#include "viewer/line_index.h"

constexpr int first_text_row = 2;  // screen rows 2 to 24 show the text
constexpr int last_text_row = 24;
constexpr int page_lines = last_text_row - first_text_row + 1;  // 23
constexpr int status_row = 25;
constexpr unsigned char shade_glyph = 0xB1;
constexpr unsigned char title_attr = 0x01;
constexpr unsigned char blinking_reverse_attr = 0xF0;

extern screen_type* screen_ptr;  // the visible cells, set at each opening
extern char lc_scrn[15];         // the counter, "LC:%04d/%04d" of line_count and end

int info_txt();
screen_type* screen_addr();
void title_line();
// Beeps and draws the status row with the counter; the cursor ends between "<" and ">".
void command_line();
// Paints rows 2 to 24 from the top line on, and the counter.
void display_scrn();
// Reads the second byte of an extended key and acts on it; repaints the page.
void cmd_key();

// The cell at screen column col and row row, both counted from 1.
scrn_char& cell_at(int col, int row);
// The highest top line: the last page ends with the last line on row 24 (0 for a short text).
int last_top_line();
