// One determination of the operating power: the method, the numbers it takes, and the figures the rule
// gives for them. The worksheets and the command line both make it here, so neither repeats a step of
// it: one table of the three methods says which inputs each takes, which steps it makes, which figures
// it yields and which texts its record carries.
#pragma once

#include <optional>
#include <span>

#include "rule/rule.h"
#include "rule/units.h"
#include "text/names.h"

namespace rule {

enum class method { meter, rf, indirect };
constexpr int method_count = 3;
// The words that choose a method and an antenna, as an option or a profile key gives them (in any case).
constexpr texts::choice method_choices[] = {{"meter", static_cast<int>(method::meter)},
                                            {"rf", static_cast<int>(method::rf)},
                                            {"indirect", static_cast<int>(method::indirect)}};
constexpr texts::choice antenna_choices[] = {{"da", 1}, {"nda", 0}};  // the value: directional

// The numbers of a determination besides the nominal power.
enum class input { power, rf_current, resistance, voltage, current, f, count };
constexpr int input_count = static_cast<int>(input::count);
constexpr int index_of(input i) { return static_cast<int>(i); }

struct input_info {
    const char* name;  // "rf_current": the column of a readings file; the option is --rf-current
    limits range;      // the limits of its worksheet field
    const char* unit;  // as its range is told, "" for none
    std::optional<quantity> measures;  // none for F, a ratio without a unit
};
const input_info& info_of(input i);

// A figure the determination yields, in the order a method lists them.
enum class figure { operating_power, dc_input_power, f, f_above, authorized_power, percent, within };

// The texts a worksheet record carries besides its numbers.
enum class text { station, transmitter, device, resistance_source, f_source, count };
constexpr int text_count = static_cast<int>(text::count);

// A step of a determination: a figure computed from inputs and figures before it. A step whose result
// its worksheet cell cannot hold ends the determination without a result.
enum class step { entered_power, rf_power, dc_input_power, direct_f, indirect_power };

struct method_info {
    const char* name;               // "meter", "rf", "indirect"
    int worksheet;                  // the screen's worksheet that makes the same determination
    std::span<const input> inputs;  // in the order a missing one is reported
    std::span<const step> steps;
    std::span<const figure> figures;
    std::span<const text> texts;
};
// By method; read through info_of, inline since a log's every row asks it.
extern const method_info method_table[method_count];
inline const method_info& info_of(method how) { return method_table[static_cast<int>(how)]; }
bool takes(method how, input i);
bool takes(method how, text t);
// Ep and Ip with the meter or the RF method: F is computed from them, the operating power is not.
bool for_f_only(method how, input i);

struct determination {
    method how;
    double nominal_kw;
    bool directional;
    double value[input_count];  // only the method's inputs are read; 0 is an input not given
    // A measured determination takes its inputs as a log recorded them: no cell's limits hold them, a 0
    // is a reading, and only the inputs marked `absent` are not given. With the meter or the RF method the
    // power is judged without Ep or Ip; F is then not known.
    bool measured = false;
    bool absent[input_count] = {};
};

// Why a determination has no result: an input not given, or a figure outside what its cell holds.
enum class no_result { none, input_missing, dc_input_power, operating_power };

struct figures {
    double dc_input_kw = 0;
    double operating_kw = 0;  // entered (meter) or computed (rf, indirect); 0 until its step is made
    double f = 0;             // computed (meter, rf) or entered (indirect)
    double da = 0;            // the factor of the antenna: 1, 1.08 or 1.053
    double authorized_kw = 0;
    double percent = 0;    // the operating power as a percentage of the authorized power
    bool f_above = false;  // F above 0.99: the worksheet's warning mark
    bool f_known = true;   // false: a measured determination without Ep, Ip or DC input power
    bool within = false;   // within 90 to 105 % of the authorized power
    no_result missing = no_result::none;
    input missing_input = input::count;   // the first input not given
    double refused_kw = 0;                // the figure that has no result
    std::span<const input> refused_from;  // the inputs it was computed from
};

// Every input of the method must be given; then every step in order, the first that cannot be made
// ending it.
figures determine(const determination& d);

// The RF step alone, as worksheet 2's RF entry makes it on its way out: I squared x R in kW, or 0 when
// the operating power cell cannot hold it.
double rf_operating_power(double amperes, double ohms);

}  // namespace rule
