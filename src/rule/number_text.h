// Reading a number as a person wrote it: the worksheet's entry, a value at the command line, a field of
// a log. Nothing here knows the screen.
#pragma once

// The number at the front of a text in decimal notation: an optional sign, digits with an optional
// decimal point, an optional exponent; the first character that does not fit ends it. Text without a
// leading number gives 0 (so do "0x10", "inf" and "nan": no other notation is taken). When end is given
// it is set after the number, or to text when there is none.
double decimal_value(const char* text, const char** end = nullptr);
// A whole entry as a number: the number, then at most blanks and letters, such as a unit ("10kW",
// "5000 V"). A digit, a comma or a point after the number ("5,5", "1 000", "1.5.5") would leave part of
// what was typed unread, so such an entry, like one without a number, gives false.
bool entry_value(const char* text, double& value);
