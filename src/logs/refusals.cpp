/*
 * Groups refused rows by the shape of their message, so that a repeated fault is told a few times
 * and then counted. Each row goes through add(), which updates the tallies and says whether to
 * tell it now. When the rows are done, folded() sums up what add() held back, and reasons() builds
 * the report from the same tallies on its own count.
 */
#include "logs/refusals.h"

namespace logs {

namespace {

// Messages of more kinds than this are each told: a log with so many faults is not one fault repeated.
constexpr std::size_t most_kinds = 64;

bool digit(char c) { return c >= '0' && c <= '9'; }

// Two rows refused alike give the same shape: their line numbers and the numbers in their fields
// differ, nothing else does.
std::string shape_of(const std::string& message) {
    std::string shape;
    for (std::size_t k = 0; k < message.size(); ++k) {
        if (!digit(message[k])) {
            shape += message[k];
            continue;
        }
        shape += '#';
        while (k + 1 < message.size() && digit(message[k + 1])) ++k;
    }
    return shape;
}

}  // namespace

std::string refusal_tally::told(const log_row& row) {
    if (!row.fix) return row.message;
    return row.message + " (" + row.fix + " would read it)";
}

bool refusal_tally::add(const log_row& row) {
    ++count_;
    const bool listed = first_.size() < kept_reasons;
    if (listed) first_.push_back(told(row));
    std::string shape = shape_of(row.message);
    for (kind& k : kinds_)
        if (k.shape == shape) {
            ++k.rows;
            if (listed) ++k.listed;
            // Kept without the fix, since fold_of() adds it in the singular or plural.
            k.last = row.message;
            return k.rows <= told_alike;
        }
    // Past most_kinds a row is told each time, and enters untallied_ only if first_ lacks it, or
    // reasons() would count it twice.
    if (kinds_.size() < most_kinds)
        kinds_.push_back({std::move(shape), told(row), row.message, row.fix, 1, listed ? 1 : 0});
    else if (!listed)
        ++untallied_;
    return true;
}

std::string refusal_tally::fold_of(const kind& k, long long beyond) const {
    std::string line = "and " + std::to_string(beyond) + " more row" + (beyond == 1 ? "" : "s") +
                       " like it, the last " + k.last;
    if (k.fix) line += std::string(" (") + k.fix + (beyond == 1 ? " would read it)" : " would read them)");
    return line;
}

std::vector<std::string> refusal_tally::folded() const {
    std::vector<std::string> lines;
    for (const kind& k : kinds_)
        if (k.rows > told_alike) lines.push_back(fold_of(k, k.rows - told_alike));
    return lines;
}

std::vector<std::string> refusal_tally::reasons() const {
    std::vector<std::string> lines = first_;
    for (const kind& k : kinds_) {
        // With 13 rows of one kind, 5 of them in first_, this reports 8 more, where folded()
        // reports 3.
        long long shown = k.listed;
        if (shown == 0) {
            lines.push_back(k.first);
            shown = 1;
        }
        if (k.rows > shown) lines.push_back(fold_of(k, k.rows - shown));
    }
    if (untallied_ > 0)
        lines.push_back("and " + std::to_string(untallied_) + " more row" + (untallied_ == 1 ? "" : "s") +
                        " refused otherwise");
    return lines;
}

}  // namespace logs
