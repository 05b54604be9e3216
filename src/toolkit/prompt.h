// Row 25 is the command line: prompts, one-key questions, typed input and messages stand there.
#pragma once

constexpr int cmd_row = 25;

// Asked on leaving a worksheet and at the menu's R: yes goes back to a freshly painted menu.
constexpr const char* restart_question = "DO YOU REALLY WANT TO RESTART?  <Y>es or <N>o? < >\b\b";

// The characters a typed text may hold, at the prompt and from the command line alike.
constexpr bool is_text_char(int c) { return c >= 32 && c <= 127; }
// A text as its entry leaves it: the used characters of buf, then blanks up to width, and a terminator.
void blank_fill(char* buf, int used, int width);

void beep();
// The text in reverse video at the cursor, then the normal attribute again. The text is shown as it
// stands: it is never taken as a format.
void rev_printf(const char* text);
void clr_cmd_line();
void clr_kybrd();
// The keys of one line typed at the cursor, echoed there: printable characters (32 to 127) up to
// limit, Backspace, Enter to end; Esc discards the line. Returns how many characters buf holds; it
// writes no terminator.
int read_line(char* buf, int limit);
// One line typed on the cursor's row: on return buf holds exactly limit characters, the accepted ones
// filled up with blanks, and a terminator; Esc gives all blanks. buf needs limit + 1 bytes.
void get_kybrd(char* buf, int limit);
// A one-key question on the command line, with the bell: true for Y or y, false for any other key.
bool ask_yes(const char* question);
// Clears rows 2 to 25, leaving the identification line on row 1.
void clr_top();
