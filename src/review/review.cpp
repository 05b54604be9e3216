#include "review/review.h"

#include <algorithm>

#include "rule/rule.h"
#include "text/numbers.h"

namespace review {

namespace {

// A gap is a stretch longer than this many usual steps.
constexpr std::int64_t steps_in_a_gap = 3;
// Past this many stretches kept in case they are gaps, those the median so far already rules out are
// dropped, so that a log with irregular steps cannot make the list grow without end.
constexpr std::size_t most_candidates = 4096;

moment moment_of(const sample& s) { return {s.utc, s.offset, s.mark}; }

}  // namespace

const char* name_of(side s) { return s == side::below ? "below" : "above"; }

// ==== the usual step =====================================================================================
// The lower median, read off the counts: the same memory for a week or a year of steps.
std::int64_t reviewer::step_histogram::median() const {
    if (steps == 0) return 0;
    std::int64_t rank = (steps + 1) / 2, seen = 0, middle = 0;
    count.in_order([&](std::size_t seconds, std::int64_t times) {
        seen += times;
        if (seen >= rank) middle = static_cast<std::int64_t>(seconds);
        return seen < rank;
    });
    if (seen >= rank) return middle;
    for (const auto& [seconds, times] : longer) {
        seen += times;
        if (seen >= rank) return seconds;
    }
    return longer.empty() ? longest_binned : longer.rbegin()->first;
}

// ==== the review =========================================================================================
reviewer::reviewer(std::int64_t gap_seconds) : fixed_gap_(gap_seconds) {}

// The mode of a row that is not known by its number as the mode of the row before.
int reviewer::mode_index(const sample& s) {
    last_mode_number_ = s.mode_number;
    if (last_mode_ != -1 && s.mode == last_mode_name_) return last_mode_;
    auto [found, added] = mode_at_.try_emplace(std::string(s.mode), static_cast<int>(r_.modes.size()));
    if (added) r_.modes.emplace_back(s.mode);
    last_mode_ = found->second;
    last_mode_name_ = r_.modes[static_cast<std::size_t>(last_mode_)];
    return last_mode_;
}

// Inline: once a reading, from take_reading alone.
inline void reviewer::take_day(std::int64_t date, int mode, double percent) {
    // Rows come in time order: this day's figures are the last few, one per mode.
    for (auto d = r_.days.rbegin(); d != r_.days.rend() && d->date == date; ++d)
        if (d->mode == mode) {
            d->lowest = std::min(d->lowest, percent);
            d->highest = std::max(d->highest, percent);
            d->sum += percent;
            ++d->readings;
            return;
        }
    r_.days.push_back({date, mode, percent, percent, percent, 1});
}

// Once a reading, from add alone: kept in it, without the call's saving and restoring of registers.
[[gnu::always_inline]] inline void reviewer::take_reading(const sample& s, int mode) {
    moment now = moment_of(s);
    reading_at here{true, now, s.percent};
    ++r_.readings;
    s.within ? ++r_.within : ++r_.outside;
    if (!s.f_known) ++r_.without_f;
    // The verdict is the rule's; the side only needs which way it went.
    side which = s.percent < 100 ? side::below : side::above;

    close_stretch(now, true);
    if (in_excursion_ && (s.within || which != current_.which))
        close_excursion(now, s.within ? ending::back_within : ending::other_side, here);
    if (!s.within) {
        if (!in_excursion_) {
            in_excursion_ = true;
            current_ = excursion{};
            current_.start = now;
            current_.which = which;
            current_.worst_percent = s.percent;
            current_.first_percent = s.percent;
            current_.mode = mode;
            current_.before = last_reading_;
        }
        current_.last = now;
        current_.last_percent = s.percent;
        current_.last_mode = mode;
        current_.worst_percent = which == side::below ? std::min(current_.worst_percent, s.percent)
                                                      : std::max(current_.worst_percent, s.percent);
        if (mode != current_.mode) current_.crosses_mode = true;
        if (which == side::below) take_below(local_date(now));
    }
    take_day(local_date(now), mode, s.percent);
    r_.plot.add_reading(s.utc, s.offset, s.percent, mode);
    last_reading_ = here;
}

void reviewer::add(const sample& s) {
    moment now = moment_of(s);
    if (r_.empty) {
        r_.empty = false;
        r_.first = now;
        stretch_from_ = now;
    } else if (s.utc > r_.last.utc) {
        steps_.add(s.utc - r_.last.utc);
    }
    r_.last = now;
    r_.plot.at(s.utc);
    switch (s.what) {
    case sample::kind::reading:
        take_reading(s, last_mode_ != -1 && s.mode_number >= 0 && s.mode_number == last_mode_number_
                            ? last_mode_
                            : mode_index(s));
        break;
    case sample::kind::missing: ++r_.missing; break;
    case sample::kind::off:
        ++r_.off;
        // Nobody knows when in the silence before it the transmitter went off: that silence may be a
        // gap. The time logged off the air is not.
        if (!stretch_off_) close_stretch(now, false);
        stretch_off_ = true;
        if (in_excursion_) close_excursion(now, ending::transmitter_off, {});
        break;
    }
}

void reviewer::take_below(std::int64_t date) {
    if (below_run_ > 0 && date == below_last_) return;
    if (below_run_ > 0 && date == below_last_ + 1) {
        ++below_run_;
    } else {
        below_run_ = 1;
        below_run_first_ = date;
    }
    below_last_ = date;
    if (below_run_ > r_.below_days) {
        r_.below_days = below_run_;
        r_.below_first = below_run_first_;
    }
}

void reviewer::close_excursion(moment end, ending how, const reading_at& after) {
    current_.silence_after = end.utc - current_.last.utc;
    current_.end = end;
    current_.how = how;
    current_.after = after;
    r_.excursions.push_back(current_);
    in_excursion_ = false;
}

// The median is not known before the end, so every stretch that may prove a gap is kept till then,
// whatever the steps before it: a log whose first steps are its longest has its gaps there. Only when
// the list grows long are those the median so far rules out dropped.
void reviewer::close_stretch(moment end, bool at_reading) {
    std::int64_t no_gap = fixed_gap_ ? fixed_gap_ : pruned_floor_;
    std::int64_t length = end.utc - stretch_from_.utc;
    bool between_readings = !stretch_off_ && stretch_from_reading_ && at_reading;
    if (between_readings) between_readings_ += length;
    if (!stretch_off_ && length > no_gap) keep_candidate({{stretch_from_, end}, between_readings});
    stretch_from_ = end;
    stretch_off_ = false;
    stretch_from_reading_ = at_reading;
}

void reviewer::keep_candidate(const candidate& c) {
    candidates_.push_back(c);
    if (candidates_.size() > most_candidates && fixed_gap_ == 0) {
        pruned_floor_ = std::max(pruned_floor_, gap_threshold());
        std::erase_if(candidates_, [&](const candidate& kept) {
            return kept.g.end.utc - kept.g.start.utc <= pruned_floor_;
        });
    }
}

std::int64_t reviewer::gap_threshold() const {
    return fixed_gap_ ? fixed_gap_ : steps_in_a_gap * steps_.median();
}

report reviewer::finish() {
    if (!r_.empty) {
        // Rows without a reading at the end of the log are a stretch of their own.
        if (stretch_from_.utc != r_.last.utc) close_stretch(r_.last, false);
        if (in_excursion_) close_excursion(r_.last, ending::end_of_log, {});
    }
    r_.median_step = steps_.median();
    r_.gap_seconds = gap_threshold();
    r_.covered_seconds = between_readings_;
    for (const candidate& c : candidates_)
        if (c.g.end.utc - c.g.start.utc > r_.gap_seconds) {
            r_.gaps.push_back(c.g);
            if (c.between_readings) r_.covered_seconds -= c.g.end.utc - c.g.start.utc;
        }
    candidates_.clear();
    // An excursion runs to its last reading outside when the log ends after it or falls silent for
    // longer than a gap: nothing says what the power did after that.
    for (excursion& e : r_.excursions) {
        if (e.silence_after > r_.gap_seconds) {
            e.how = ending::gap;
            e.after = {};
        }
        if (e.how == ending::gap || e.how == ending::end_of_log) e.end = e.last;
    }
    return std::move(r_);
}

}  // namespace review
