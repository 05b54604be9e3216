// F over the week (47 CFR 73.51(e)(2)): where the operating power is measured and Ep and Ip are logged
// too, each reading's F is the operating power over Ep x Ip. Kept for each mode: its lowest, median and
// highest F, how many readings are above 0.99 (more out than in: a meter is wrong), and the change of the
// median against the profile's `f` for the mode, since a drift points at the transmitter's upkeep. The
// median is read off counts in steps of 0.0001 (F past 2 counted at 2), so that a year of readings takes
// no more memory than a week.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logs/log_reader.h"
#include "review/paged_counts.h"

namespace review {

struct f_figures {
    std::string mode;
    std::int64_t readings = 0;
    double lowest = 0, median = 0, highest = 0;
    std::int64_t above_0_99 = 0;
    bool has_profile_f = false;
    double profile_f = 0, change = 0;  // change: median less the profile's F
};

class f_drift {
public:
    // F in steps of 0.0001 up to 2, which no working transmitter reaches; past it counted at 2.
    static constexpr std::size_t f_steps = 20000;

    explicit f_drift(const logs::station_profile& profile, rule::method how);
    void add(const logs::log_row& row);
    // The modes with F readings, in the profile's order.
    std::vector<f_figures> finish();

private:
    bool measured_;  // the method computes F from the readings
    // A mode's F in steps of 0.0001, for the median: a transmitter's F keeps to a few pages of them.
    std::vector<paged_counts<f_steps + 1, 256>> counts_;
    std::vector<f_figures> figures_;
};

}  // namespace review
