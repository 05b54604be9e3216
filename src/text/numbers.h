// Numbers as a message tells them, and the one integer division the calendars need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace texts {

// The shortest text that reads back as the same number: 0.01, 50, 9999.999.
std::string shortest(double value);
// "LO to HI UNIT", the unit left out when it is "".
std::string range_text(double lo, double hi, std::string_view unit);

// a / b rounded down (toward minus infinity), for b > 0: the day of an instant before 1970 is the one
// before, not the one after.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace texts
