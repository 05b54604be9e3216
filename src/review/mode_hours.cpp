/*
 * Joins neighbouring rows logged in a mode other than the scheduled one into runs; add takes rows
 * in time order, then finish, called once, moves the report out.
 */
#include "review/mode_hours.h"

namespace review {

mode_hours::mode_hours(const logs::station_profile& profile) : profile_(profile), clock_(profile) {}

void mode_hours::add(const logs::log_row& row) {
    if (!profile_.schedule.given || !row.has_time) return;
    moment now{row.utc, row.offset};
    if (!row.mode_logged) {
        if (row.what != logs::log_row::kind::off) r_.scheduled = true;
        close(now);
        return;
    }
    r_.checked = true;
    if (row.what == logs::log_row::kind::off) {
        close(now);
        return;
    }
    int required = clock_.required_mode(row.utc);
    // A wrong row may close one run and open the next at the same instant: with 0 required, going
    // from mode 1 to 2 does.
    if (open_ && (row.mode == required || row.mode != logged_ || required != required_)) close(now);
    if (row.mode != required && !open_) {
        open_ = true;
        logged_ = row.mode;
        required_ = required;
        run_.start = now;
        run_.logged = profile_.modes[static_cast<std::size_t>(row.mode)].name;
        run_.required = profile_.modes[static_cast<std::size_t>(required)].name;
    }
    last_ = now;
}

void mode_hours::close(moment end) {
    if (!open_) return;
    run_.end = end;
    r_.runs.push_back(run_);
    open_ = false;
}

mode_hours_report mode_hours::finish() {
    // A run still open ends at the last row compared, so a single row gives 0 minutes.
    close(last_);
    return std::move(r_);
}

}  // namespace review
