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
// The number at the front of a text in decimal notation: an optional sign, digits with an optional
// decimal point, an optional exponent; the first character that does not fit ends it. Text without a
// leading number gives 0 (so do "0x10", "inf" and "nan": no other notation is taken). When end is given
// it is set after the number, or to text when there is none.
double decimal_value(const char* text, const char** end = nullptr);
// A whole entry as a number: the number, then at most blanks and letters, such as a unit ("10kW",
// "5000 V"). A digit, a comma or a point after the number ("5,5", "1 000", "1.5.5") would leave part of
// what was typed unread, so such an entry, like one without a number, gives false.
bool entry_value(const char* text, double& value);
