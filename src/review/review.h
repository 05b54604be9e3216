// The weekly review of a station's log: fed one sample per logged row in time order, it keeps counts,
// the lowest, mean and highest percent of each day and mode, every excursion out of 90 to 105 %, every
// gap, the longest run of days below 90 %, and a chart of fixed size. Memory stays the same however
// long the log, but for the lists it reports (excursions, gaps, days).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "review/chart.h"
#include "review/paged_counts.h"
#include "text/numbers.h"

namespace review {

struct sample {
    std::int64_t utc;       // seconds since the epoch
    int offset;             // the station's UTC offset then, seconds (for printing local times)
    std::string_view mode;  // the profile's mode name, "" for a station of one mode
    enum class kind { reading, missing, off } what;  // missing: a sensor dropped out; off: transmitter off
    double percent;                                  // reading: operating power as % of authorized
    bool within;                                     // reading: the rule's verdict, taken as it is
    double operating_kw, authorized_kw;
    bool f_known = true;            // reading: F determined (Ep and Ip logged)
    std::array<char, 8> mark = {};  // as moment::mark
    // The mode's place among the profile's, -1 when not told: a row in the mode of the row before is
    // then known by it, without comparing the names.
    int mode_number = -1;
};

// An instant with the offset the station's clock had then, and the mark a person needs to tell which
// instant the clock names ("CDT", "CST") when it names two: the hour repeated at the change back to
// standard time. Elsewhere the mark is empty and the clock alone says it.
struct moment {
    std::int64_t utc = 0;
    int offset = 0;
    std::array<char, 8> mark = {};
};

struct reading_at {
    bool present = false;
    moment at;
    double percent = 0;
};

enum class side { below, above };
const char* name_of(side s);  // "below", "above"

// How an excursion came to its end.
// gap: the log fell silent after its last reading outside, for longer than a gap; end_of_log: the log
// ended after its last reading outside.
enum class ending { back_within, other_side, transmitter_off, gap, end_of_log };

struct excursion {
    moment start;  // its first reading outside
    moment last;   // its last reading outside
    moment end;    // the first reading back (or the other side, the transmitter off); its last
                   // reading outside when a gap or the log's end ended it
    ending how = ending::back_within;
    side which = side::below;
    double worst_percent = 0;
    double first_percent = 0, last_percent = 0;  // its first and last readings outside
    int mode = 0;                                // index into report::modes, at its first reading
    int last_mode = 0;                           // and at its last
    bool crosses_mode = false;
    reading_at before, after;        // the readings just before its first and at its end
    std::int64_t silence_after = 0;  // seconds from its last reading outside to the row that ended it
    double minutes() const { return static_cast<double>(end.utc - start.utc) / 60; }
};

// A stretch with no usable reading, from the last reading before it (or the log's first row) to the
// next one (or the log's last row).
struct gap {
    moment start, end;
    double minutes() const { return static_cast<double>(end.utc - start.utc) / 60; }
};

struct day_figures {
    std::int64_t date;  // days since 1970-01-01 on the station's clock
    int mode;           // index into report::modes
    double lowest, highest, sum;
    std::int64_t readings;
    double mean() const { return sum / static_cast<double>(readings); }
};

struct report {
    std::int64_t readings = 0, within = 0, outside = 0, missing = 0, off = 0;
    std::int64_t without_f = 0;  // readings judged without F (the meter or RF method without Ep or Ip)
    std::int64_t other = 0;      // rows of another transmitter in the same log, never reviewed
    bool has_other = false;      // the log holds another transmitter's rows: `other` is told
    std::int64_t refused = 0;    // rows that could not be read, and the first reasons
    std::vector<std::string> refusals;
    // Why the log could not be read on (an unreadable file, a date whose order no row has shown): the rows
    // after it are in no figure here. Empty when the log was read to its end.
    std::string stopped;
    bool empty = true;               // no row at all
    moment first, last;              // the log's first and last rows
    std::vector<std::string> modes;  // in the order first seen
    std::vector<excursion> excursions;
    std::vector<gap> gaps;
    std::vector<day_figures> days;  // by date, then mode as first seen that day
    std::int64_t median_step = 0;   // seconds between rows (the lower median), 0 when fewer than two
    std::int64_t gap_seconds = 0;   // a stretch longer than this is a gap
    // The seconds the usable readings cover: from each to the next, when no gap and no time off the air
    // lies between them.
    std::int64_t covered_seconds = 0;
    double covered_hours() const { return static_cast<double>(covered_seconds) / 3600; }
    double period_hours() const { return static_cast<double>(last.utc - first.utc) / 3600; }
    // The longest run of days in a row with any reading below 90 %.
    std::int64_t below_days = 0, below_first = 0;
    chart plot;
};

class reviewer {
public:
    // gap_seconds 0: a gap is a stretch longer than three times the lower median step.
    explicit reviewer(std::int64_t gap_seconds = 0);
    // Rows in time order; one at the same time as the one before adds no step.
    void add(const sample& s);
    // Once, after the last row: what is still open is closed, the gaps are picked, the report handed over.
    report finish();

private:
    // Steps up to a day counted in a bin each; longer ones, which few rows can have (their sum is at
    // most the log's span), counted each by its length, so that no step is cut short.
    struct step_histogram {
        static constexpr std::int64_t longest_binned = 86400;
        paged_counts<longest_binned + 1, 1024> count;  // the usual steps keep to a page or two
        std::map<std::int64_t, std::int64_t> longer;
        std::int64_t steps = 0;
        void add(std::int64_t seconds) {
            if (seconds <= longest_binned)
                count.add(static_cast<std::size_t>(seconds));
            else
                ++longer[seconds];
            ++steps;
        }
        std::int64_t median() const;
    };

    int mode_index(const sample& s);
    void take_reading(const sample& s, int mode);
    void take_day(std::int64_t date, int mode, double percent);
    void take_below(std::int64_t date);
    void close_excursion(moment end, ending how, const reading_at& after);
    void close_stretch(moment end, bool at_reading);
    std::int64_t gap_threshold() const;

    report r_;
    std::int64_t fixed_gap_;
    step_histogram steps_;
    std::unordered_map<std::string, int> mode_at_;  // each of r_.modes by its name: one lookup a row
    int last_mode_ = -1;                            // the mode of the row before, its name in r_.modes and
    std::string_view last_mode_name_;               // its number, so that a row of the same mode is not
    int last_mode_number_ = -1;                     // looked up
    std::size_t last_day_ = SIZE_MAX;               // where in r_.days the last reading's day and mode are
    reading_at last_reading_;
    bool in_excursion_ = false;
    excursion current_;
    // The stretch since the last reading: a gap candidate unless the transmitter was off in it.
    moment stretch_from_;
    bool stretch_off_ = false;
    bool stretch_from_reading_ = false;  // it began at a usable reading, not at the log's first row
    struct candidate {
        gap g;
        bool between_readings;  // its time would be covered, were it no gap
    };
    std::vector<candidate> candidates_;
    void keep_candidate(const candidate& c);
    std::int64_t between_readings_ = 0;  // seconds from usable reading to usable reading, no time off between
    std::int64_t pruned_floor_ = 0;      // raised when the list is pruned
    // The run of days below 90 % going on: its last day, its length, its first day.
    std::int64_t below_last_ = 0;
    std::int64_t below_run_ = 0, below_run_first_ = 0;
};

// Days since 1970-01-01 of an instant on the station's clock.
inline std::int64_t local_date(moment m) { return texts::floor_div(m.utc + m.offset, 86400); }

}  // namespace review
