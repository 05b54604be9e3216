// libFuzzer target: any bytes as a station profile. It reads or is refused, under the sanitizers; a
// refusal names the file and a line of it (the command escapes it into one line as it prints it); a
// profile read holds only values its keys allow.
#include <cstdint>
#include <string>
#include <string_view>

#include "checks.h"
#include "logs/profile.h"
#include "rule/rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    logs::station_profile profile;
    std::string error;
    if (!logs::parse_profile(text, "station.toml", profile, error)) {
        if (!error.starts_with("station.toml:")) fuzz_checks::broken("a refusal that names no line", error);
        return 0;
    }
    if (profile.modes.empty()) fuzz_checks::broken("a profile read without a mode", text);
    for (const logs::mode_profile& m : profile.modes) {
        if (!rule::nominal_power_kw.holds(m.nominal_kw))
            fuzz_checks::broken("a nominal power out of range", text);
        if (m.has_f && !rule::entered_f_factor.holds(m.f)) fuzz_checks::broken("an F out of range", text);
        if (m.has_resistance && !rule::rf_resistance_ohm.holds(m.resistance_ohm))
            fuzz_checks::broken("a resistance out of range", text);
    }
    const logs::log_shape& log = profile.log;
    if (log.time_columns < 0 || log.time_columns > 2)
        fuzz_checks::broken("time in more than two columns", text);
    return 0;
}
