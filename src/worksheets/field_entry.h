// Taking one value on the command line: a text of fixed width, or a number within inclusive limits.
#pragma once

constexpr const char* range_message = "!!! DATA VALUE TOO BIG or too small !!!";
constexpr unsigned range_message_ms = 3000;  // how long a refusal stays readable
constexpr int number_entry_limit = 10;       // characters accepted for a number

// The prompt in reverse video, then the typing straight into text_str (length characters and a
// terminator). An empty or cancelled entry beeps and leaves text_str all blanks.
void text_input(const char* data_str, char* text_str, int length);
// The prompt, then a number from lo to hi, both inclusive, asked for again until it fits. An empty
// or cancelled entry beeps and gives 0.
double data_input(const char* data_str, double lo, double hi);
