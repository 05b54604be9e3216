// The antenna monitor of a directional pattern (47 CFR 73.62): each logged tower's ratio held within 5 %
// of its licensed value and its phase within 3 degrees; past 15 % or 10 degrees the pattern is
// substantially at variance and wants corrective action at once. Fed every row in time order, it keeps
// the runs of readings out of tolerance, as the power's excursions are kept, and each day's lowest and
// highest deviation of each tower.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logs/log_reader.h"
#include "review/review.h"

namespace review {

enum class tower_parameter { ratio, phase };
const char* name_of(tower_parameter p);  // "ratio", "phase"
enum class severity { tolerance, variance };
const char* name_of(severity s);  // "tolerance", "variance"

// A ratio's deviation is a percent of its licensed value; a phase's is degrees, from -180 to 180.
double ratio_deviation(double ratio, double licensed);
double phase_deviation(double phase, double licensed);
// The band a deviation must stay within and the one past which it is at variance.
severity severity_of(tower_parameter p, double deviation, bool& outside);

struct tower_run {
    std::string tower;
    tower_parameter which = tower_parameter::ratio;
    moment start;                // its first reading out of tolerance
    moment last;                 // its last one
    moment end;                  // the first reading back within, else its last reading out
    double worst_deviation = 0;  // signed, the largest in size
    severity how = severity::tolerance;
    std::string mode;
    double minutes() const { return static_cast<double>(end.utc - start.utc) / 60; }
};

struct tower_day {
    std::int64_t date;
    std::string tower;
    tower_parameter which;
    double lowest, highest;  // signed deviations
    std::int64_t readings;
};

struct antenna_report {
    bool checked = false;       // a directional mode has towers whose readings the log names
    std::int64_t readings = 0;  // tower readings compared
    std::vector<tower_run> runs;
    std::vector<tower_day> days;
    std::size_t variance_runs() const;
};

class antenna_monitor {
public:
    explicit antenna_monitor(const logs::station_profile& profile);
    void add(const logs::log_row& row);
    antenna_report finish();

private:
    struct channel_state {
        bool open = false;
        tower_run run;
        bool has_day = false;
        std::size_t day = 0;  // its last day's figures in r_.days
    };
    void take(std::size_t channel, moment now, double deviation, const std::string& mode);
    void take_outside(std::size_t channel, moment now, double deviation, severity how,
                      const std::string& mode);
    void close(std::size_t channel, moment end);
    void take_day(std::int64_t date, std::size_t channel, double deviation);
    void new_day(std::int64_t date, std::size_t channel, double deviation);

    const logs::station_profile& profile_;
    // For each mode and each [log.towers] entry: the licensed tower, or null when the mode has none such.
    std::vector<std::vector<const logs::tower_parameters*>> licensed_;
    std::vector<channel_state> channels_;  // two for each [log.towers] entry: ratio, phase
    antenna_report r_;
};

}  // namespace review
