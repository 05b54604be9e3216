// The mode a station's licence requires at an instant: its [schedule] gives sunrise and sunset for each
// month in local standard time, as a licence states them. While daylight time is in force the clock runs
// an hour ahead of them, so the clock's time is taken back to standard time before it is compared.
#pragma once

#include <cstdint>

#include "logs/profile.h"

namespace logs {

class schedule_clock {
public:
    explicit schedule_clock(const station_profile& profile) : profile_(profile) {}
    // The index of the required mode in the profile's modes; -1 when the profile has no schedule.
    int required_mode(std::int64_t utc);

private:
    const station_profile& profile_;
    // The standard offset of the last year asked about: the smaller of its January and July offsets.
    int cached_year_ = 0;
    int standard_offset_ = 0;
    // The last answer and the instants it holds for (from included, to not): rows come in time order,
    // and the mode changes twice a day.
    std::int64_t known_from_ = 0, known_to_ = 0;
    int known_mode_ = -1;
};

}  // namespace logs
