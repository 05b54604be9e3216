/*
 * Compares each tower reading with the licensed value of the row's mode and turns the deviations
 * into runs and daily extremes. Each logged tower has two channels, ratio and phase, and each
 * channel carries its own open run and current day. A row goes through add, which works out the
 * deviation, lets take open, extend or close the run, then has take_day widen the day's figures.
 * Closed runs and days gather in r_, which finish completes, sorts and hands over, so it comes
 * once, after the last row.
 */
#include "review/antenna_monitor.h"

#include <algorithm>
#include <cmath>

#include "rule/rule.h"

namespace review {

namespace {

// The licence's tolerances (73.62(a)) and the variance that wants action at once (73.62(b)(1)).
constexpr double ratio_tolerance_percent = 5, ratio_variance_percent = 15;
constexpr double phase_tolerance_degrees = 3, phase_variance_degrees = 10;

}  // namespace

const char* name_of(tower_parameter p) { return p == tower_parameter::ratio ? "ratio" : "phase"; }
const char* name_of(severity s) { return s == severity::tolerance ? "tolerance" : "variance"; }

double ratio_deviation(double ratio, double licensed) { return (ratio - licensed) / licensed * 100; }

// Compared modulo 360: a monitor that shows -179 for a licensed 179 is 2 degrees off, whichever sign
// convention it writes phases in.
double phase_deviation(double phase, double licensed) {
    // The difference of two phases can pass half a turn, and the last two steps bring it back. A
    // phase of 550 against 0 leaves 190 after the remainder, then -170. One turn is enough there
    // because the remainder is already under 360 in size.
    double d = phase - licensed;
    if (!(rule::magnitude(d) < 360)) d = std::fmod(d, 360.0);  // within a turn it is its own remainder
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// The severity alone does not tell a reading within tolerance from one just past it, since both
// give tolerance: callers must look at outside first. A phase 4 degrees off sets outside with
// tolerance, one 12 degrees off sets it with variance.
severity severity_of(tower_parameter p, double deviation, bool& outside) {
    bool ratio = p == tower_parameter::ratio;
    double size = rule::magnitude(deviation);
    outside = rule::above(size, ratio ? ratio_tolerance_percent : phase_tolerance_degrees);
    // Within tolerance is within the wider band too.
    if (!outside) return severity::tolerance;
    return rule::above(size, ratio ? ratio_variance_percent : phase_variance_degrees) ? severity::variance
                                                                                      : severity::tolerance;
}

std::size_t antenna_report::variance_runs() const {
    return static_cast<std::size_t>(std::count_if(
        runs.begin(), runs.end(), [](const tower_run& t) { return t.how == severity::variance; }));
}

// Keeps a reference to the profile and pointers to its towers, so the profile must outlive the
// monitor and its modes and towers must not be moved meanwhile.
antenna_monitor::antenna_monitor(const logs::station_profile& profile) : profile_(profile) {
    const auto& logged = profile.log.towers;
    for (const logs::mode_profile& m : profile.modes) {
        std::vector<const logs::tower_parameters*> of_mode(logged.size(), nullptr);
        for (std::size_t t = 0; t < logged.size(); ++t)
            for (const logs::tower_parameters& tower : m.towers)
                if (tower.name == logged[t].tower) {
                    of_mode[t] = &tower;
                    r_.checked = true;
                }
        // Pushed even when no tower matched, so that a row's mode number indexes this table
        // directly.
        licensed_.push_back(std::move(of_mode));
    }
    channels_.resize(2 * logged.size());
    for (std::size_t t = 0; t < logged.size(); ++t)
        for (tower_parameter p : {tower_parameter::ratio, tower_parameter::phase}) {
            // The enumerator's value picks the slot, so ratio must stay 0 and phase 1: add counts
            // on 2 * t and 2 * t + 1.
            tower_run& run = channels_[2 * t + static_cast<std::size_t>(p)].run;
            run.tower = logged[t].tower;
            run.which = p;
        }
}

// Inline: once a tower reading, which is mostly within tolerance.
inline void antenna_monitor::take(std::size_t channel, moment now, double deviation,
                                  const std::string& mode) {
    channel_state& c = channels_[channel];
    ++r_.readings;
    bool outside = false;
    severity how = severity_of(c.run.which, deviation, outside);
    if (outside)
        take_outside(channel, now, deviation, how, mode);
    else if (c.open)
        close(channel, now);
}

// Inline: once a tower reading, which mostly falls on the day its channel took last.
inline void antenna_monitor::take_day(std::int64_t date, std::size_t channel, double deviation) {
    // An index and not a pointer, because r_.days moves its elements as it grows.
    channel_state& c = channels_[channel];
    // Rows come in time order: a channel's day is the one it last took, or a new one.
    if (c.has_day && r_.days[c.day].date == date) {
        tower_day& d = r_.days[c.day];
        d.lowest = std::min(d.lowest, deviation);
        d.highest = std::max(d.highest, deviation);
        ++d.readings;
        return;
    }
    new_day(date, channel, deviation);
}

void antenna_monitor::add(const logs::log_row& row) {
    if (channels_.empty()) return;  // no tower logged
    moment now{row.utc, row.offset};
    bool on_air = row.what == logs::log_row::kind::reading || row.what == logs::log_row::kind::missing;
    const auto& licensed = licensed_[static_cast<std::size_t>(row.mode)];
    for (std::size_t t = 0; t < channels_.size() / 2; ++t) {
        // Off the air, or in a mode that does not license this tower, the null makes both channels
        // count as unread, which closes their runs below.
        const logs::tower_parameters* tower = on_air ? licensed[t] : nullptr;
        const logs::tower_reading* got = tower && t < row.towers.size() ? &row.towers[t] : nullptr;
        const std::string& mode = profile_.modes[static_cast<std::size_t>(row.mode)].name;
        // A channel without a reading here ends its run at the last reading out: nothing is known after it.
        double ratio = 0, phase = 0;
        if (got && got->has_ratio) {
            ratio = ratio_deviation(got->ratio, tower->ratio);
            take(2 * t, now, ratio, mode);
        } else if (channels_[2 * t].open) {
            // A run of one reading cut off here ends where it started and lasts 0 minutes.
            close(2 * t, channels_[2 * t].run.last);
        }
        if (got && got->has_phase) {
            phase = phase_deviation(got->phase, tower->phase);
            take(2 * t + 1, now, phase, mode);
        } else if (channels_[2 * t + 1].open) {
            close(2 * t + 1, channels_[2 * t + 1].run.last);
        }
        if (got && got->has_ratio) take_day(local_date(now), 2 * t, ratio);
        if (got && got->has_phase) take_day(local_date(now), 2 * t + 1, phase);
    }
}

void antenna_monitor::take_outside(std::size_t channel, moment now, double deviation, severity how,
                                   const std::string& mode) {
    channel_state& c = channels_[channel];
    if (!c.open) {
        c.open = true;
        c.run.start = now;
        c.run.worst_deviation = deviation;
        c.run.how = how;
        // The mode is the one the run began in; a later change of mode does not split the run.
        c.run.mode = mode;
    }
    c.run.last = now;
    // Strictly larger, so of -6 and a later 6 the first stays.
    if (rule::magnitude(deviation) > rule::magnitude(c.run.worst_deviation))
        c.run.worst_deviation = deviation;
    // Only ever raised: ratio deviations of 6, 16 and 7 make one run at variance.
    if (how == severity::variance) c.run.how = severity::variance;
}

void antenna_monitor::close(std::size_t channel, moment end) {
    channel_state& c = channels_[channel];
    if (!c.open) return;
    c.run.end = end;
    // A copy goes out, and the channel keeps its tower and parameter for the next run.
    r_.runs.push_back(c.run);
    c.open = false;
}

void antenna_monitor::new_day(std::int64_t date, std::size_t channel, double deviation) {
    channel_state& c = channels_[channel];
    c.has_day = true;
    // Taken before the push, when the size is the new entry's index.
    c.day = r_.days.size();
    r_.days.push_back({date, c.run.tower, c.run.which, deviation, deviation, 1});
}

antenna_report antenna_monitor::finish() {
    for (std::size_t c = 0; c < channels_.size(); ++c) close(c, channels_[c].run.last);
    // Runs were added as they closed, not as they began; equal starts keep that order.
    std::stable_sort(r_.runs.begin(), r_.runs.end(),
                     [](const tower_run& a, const tower_run& b) { return a.start.utc < b.start.utc; });
    return std::move(r_);
}

}  // namespace review
