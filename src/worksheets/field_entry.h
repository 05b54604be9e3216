// Taking one value on the command line: a text of fixed width, or a number within inclusive limits.
#pragma once

#include <optional>

#include "rule/units.h"

constexpr const char* range_message = "!!! DATA VALUE TOO BIG or too small !!!";
constexpr unsigned range_message_ms = 3000;  // how long a refusal stays readable
constexpr int number_entry_limit = 10;       // characters accepted for a number

// The prompt in reverse video, then the typing straight into text_str (length characters and a
// terminator). An empty or cancelled entry beeps and leaves text_str all blanks.
void text_input(const char* data_str, char* text_str, int length);
// The prompt, then a number from lo to hi, both inclusive, asked for again until it fits. A unit typed
// after the number is converted when it is one of the quantity the field `measures` ("15kV" at a field
// in volts is 15000), and refused like a number out of its limits when it is not (no unit for F, which
// measures none). An empty or cancelled entry beeps and gives 0.
double data_input(const char* data_str, double lo, double hi, std::optional<rule::quantity> measures);
