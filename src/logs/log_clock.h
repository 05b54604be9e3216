// Where a log's time column is not a whole time stamp: the date of a daily file in its name, and the
// start that a logger counting seconds from it writes in its file's name.
#pragma once

#include <string>
#include <string_view>

#include "logs/local_time.h"

namespace logs {

// Whether `form` can read a date alone (a year, a month and a day, nothing of the clock), as the
// date of a daily file's name is; false and `why` when it cannot.
bool check_date_form(std::string_view form, std::string& why);

// The longest part of the last component of `path`, leftmost first, that `form` reads whole (a date
// form, or a whole time stamp), and the wall time it names (midnight for a date): false when no part
// does. "2026_03/2026_03_05.csv" with "%Y_%m_%d" is "2026_03_05".
bool time_in_name(std::string_view path, std::string_view form, std::string& part, wall_time& out);

// A count of seconds as a logger writes it: digits, a point and more digits. False for anything else.
bool read_seconds(std::string_view text, double& seconds);

}  // namespace logs
