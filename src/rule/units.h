// The units a measured value may come in, and the factor that brings it to the program's own: kW for
// power, V for voltage, A for current, ohms for resistance. A log or an option may give W, kV or mA;
// the value is converted, never guessed, and a unit of another quantity is refused by the caller.
#pragma once

#include <optional>
#include <string_view>

#include "rule/number_text.h"

namespace rule {

enum class quantity { power, voltage, current, resistance };

// The factor that turns a value in `unit` into the quantity's own unit (W gives 0.001 for power), or 0
// when `unit` names no unit of that quantity. Letters in any case ("kv", "KV"); "" gives 1.
double unit_scale(quantity q, std::string_view unit);

// A value in a unit of `scale` (a power of ten) in the quantity's own unit: the number as written with
// its point moved, so that 11200 W is 11.2 kW, not 11.200000000000001, and 990.0001 W is 0.9900001.
double converted(double number, double scale);
// The same for a number whose digits are known as written: mostly one operation on them.
double moved_point(const plain_decimal& number, double scale);
inline double converted(const plain_decimal& number, double scale) {
    return scale == 1 ? number.value : moved_point(number, scale);
}

// The units of a quantity as a message lists them: "W, kW, MW".
const char* unit_names(quantity q);
// What a quantity is called in a message: "voltage".
const char* quantity_name(quantity q);

// A number as a person writes it, with or without its unit after it ("15kV", "4100 mA", "52.6"), in the
// quantity's own unit: 15000 and 4.1 for those. A value of no quantity (F) takes no unit. The screen's
// prompts and the command's options both read a typed value so, so that neither takes "15kV" as another
// number than the other does.
enum class unit_reading { ok, not_a_number, not_its_unit, takes_no_unit };
unit_reading read_in_unit(std::string_view text, std::optional<quantity> measures, double& value);

}  // namespace rule
