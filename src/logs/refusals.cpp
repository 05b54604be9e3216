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
    if (first_.size() < kept_reasons) first_.push_back(told(row));
    std::string shape = shape_of(row.message);
    for (kind& k : kinds_)
        if (k.shape == shape) {
            ++k.rows;
            k.last = row.message;
            return k.rows <= told_alike;
        }
    if (kinds_.size() < most_kinds) kinds_.push_back({std::move(shape), row.message, row.fix, 1});
    return true;
}

std::vector<std::string> refusal_tally::folded() const {
    std::vector<std::string> lines;
    for (const kind& k : kinds_) {
        if (k.rows <= told_alike) continue;
        std::string line = "and " + std::to_string(k.rows - told_alike) + " more rows like it, the last " + k.last;
        if (k.fix) line += std::string(" (") + k.fix + " would read them)";
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> refusal_tally::reasons() const {
    std::vector<std::string> lines = first_;
    for (std::string& line : folded()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace logs
