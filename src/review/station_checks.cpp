/*
 * Takes the station's terms once at construction, then hands each log row to the checks beside the
 * operating power. A row first updates the off-air spells and then reaches the checkers, which
 * keep their own state until finish gathers their reports into r_. Rows must come in time order,
 * as a spell ends at the latest row seen.
 */
#include "review/station_checks.h"

#include "review/review.h"
#include "rule/rule.h"

namespace review {

station_terms terms_of(const logs::station_profile& profile, const logs::run_inputs& inputs) {
    station_terms t{profile.station,
                    profile.transmitter,
                    profile.time_zone_name.empty() ? "UTC" : profile.time_zone_name,
                    rule::info_of(inputs.how).name,
                    {}};
    for (const logs::mode_profile& m : profile.modes) {
        mode_terms mt;
        mt.mode = m.name;
        mt.nominal_kw = inputs.nominal_given ? inputs.nominal_kw : m.nominal_kw;
        mt.directional = inputs.antenna_given ? inputs.directional : m.directional;
        mt.authorized_kw =
            rule::authorized_power(mt.nominal_kw, rule::da_factor(mt.directional, mt.nominal_kw));
        mt.low_kw = mt.authorized_kw * rule::lowest_percent / 100;
        mt.high_kw = mt.authorized_kw * rule::highest_percent / 100;
        t.modes.push_back(std::move(mt));
    }
    return t;
}

station_checks::station_checks(const logs::station_profile& profile, const logs::run_inputs& inputs)
    : towers_(!profile.log.towers.empty()), schedule_(profile.schedule.given), antenna_(profile),
      hours_(profile), f_(profile, inputs.how) {
    r_.terms = terms_of(profile, inputs);
    r_.f_measured = inputs.how != rule::method::indirect;
}

// Off rows at 10:00 and 10:30, then a reading at 11:00, make one spell of 60 minutes. A log that
// stops on an off row ends the spell at that row.
void station_checks::take_off(const logs::log_row& row) {
    if (!row.has_time) return;
    moment now{row.utc, row.offset};
    bool off = row.what == logs::log_row::kind::off;
    if (off && !off_open_) r_.off.push_back({now, now});
    if (off_open_) r_.off.back().end = now;
    off_open_ = off;
    last_ = now;
}

void station_checks::add(const logs::log_row& row) {
    take_off(row);
    if (towers_) antenna_.add(row);
    if (schedule_) hours_.add(row);
    f_.add(row);
    // A reading of 88 % is passed as reduced; one of 107 % is out of tolerance too, but too high,
    // so it is not.
    if (row.what == logs::log_row::kind::reading)
        reduced_.add(local_date({row.utc, row.offset}), !row.r.within && row.r.percent < 100);
}

checks_report station_checks::finish() {
    r_.antenna = antenna_.finish();
    r_.hours = hours_.finish();
    r_.reduced = reduced_.finish();
    r_.f = f_.finish();
    // r_ is moved from here, so finish is called once, after the last row.
    return std::move(r_);
}

}  // namespace review
