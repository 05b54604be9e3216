// The checks of the weekly review beside the operating power, fed by the same rows: the antenna
// monitor, the mode at the licence's hours, reduced power and F. And what every figure rests on: the
// station, its zone, the method and each mode's authorized power with its 90 and 105 % figures, as the
// record a chief operator signs opens with them.
#pragma once

#include <string>
#include <vector>

#include "logs/log_reader.h"
#include "review/antenna_monitor.h"
#include "review/f_drift.h"
#include "review/mode_hours.h"
#include "review/reduced_power.h"

namespace review {

struct mode_terms {
    std::string mode;  // "" for a station of one mode
    double nominal_kw = 0;
    bool directional = false;
    double authorized_kw = 0, low_kw = 0, high_kw = 0;
};

struct station_terms {
    std::string station, transmitter, time_zone, method;
    std::vector<mode_terms> modes;
};

// The terms of a run: the profile's modes, with the options that override them for the run.
station_terms terms_of(const logs::station_profile& profile, const logs::run_inputs& inputs);

// Time logged off the air: from the first row with the transmitter off to the next row on the air.
struct off_air {
    moment start, end;
    double minutes() const { return static_cast<double>(end.utc - start.utc) / 60; }
};

struct checks_report {
    station_terms terms;
    std::vector<off_air> off;
    antenna_report antenna;
    mode_hours_report hours;
    reduced_power_report reduced;
    bool f_measured = false;  // the method gives each reading's F
    std::vector<f_figures> f;
};

class station_checks {
public:
    station_checks(const logs::station_profile& profile, const logs::run_inputs& inputs);
    // Every row but a refused one, in time order.
    void add(const logs::log_row& row);
    checks_report finish();

private:
    void take_off(const logs::log_row& row);

    checks_report r_;
    bool off_open_ = false;
    moment last_;
    bool towers_, schedule_;  // the log has tower channels; the profile a schedule: else those checks rest
    antenna_monitor antenna_;
    mode_hours hours_;
    reduced_power reduced_;
    f_drift f_;
};

}  // namespace review
