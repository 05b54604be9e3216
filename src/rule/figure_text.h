// Writing a figure in fixed notation: the counterpart of the number reader, for the figures a
// determination prints once for every row of a log.
#pragma once

#include <charconv>

// value with exactly `decimals` digits after the point (none, and no point, for 0), rounded to the
// nearest and a tie to the even digit, on the double's exact value: the bytes std::to_chars gives in
// fixed notation, with its result. The figures a station gives (below 2^32, up to 9 decimals) are
// worked out in integers; anything else is handed to std::to_chars itself.
std::to_chars_result write_fixed(char* first, char* last, double value, int decimals);
