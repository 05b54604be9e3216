// The viewer's search for a key word or a line number (Alt-K).
#pragma once

constexpr int key_word_limit = 20;

// Asks for a word on the status row and searches forward from the top line; each find is brought
// onto the page and flashed, and the user may go on to the next one. Ends with command_line.
void key_word();
// The line number a key word reads as: the number at its front (0 when there is none) as a 16-bit int,
// so that it wraps as the viewer's line counter would (65581 is line 45, 32768 is -32768).
int line_number_of(const char* word);
// Reads up to limit characters at the cursor, echoing them; inputs gets them and zero bytes up to and
// including index limit (limit + 1 bytes). Esc gives an empty string.
void get_string(char* inputs, int limit);
