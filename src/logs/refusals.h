// The rows a log reader refused, as the user is told them. A fault of the profile refuses every row
// alike ("mode nite: none of day, night" on each night row): such a message is told ten times, then
// counted, and told once more at the end as "and N more rows like it", with the key of the profile
// that would read those rows where one would. Nothing refused goes untold or uncounted.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "logs/log_reader.h"

namespace logs {

class refusal_tally {
public:
    static constexpr long long told_alike = 10;  // rows of one kind told one by one
    static constexpr std::size_t kept_reasons = 5;

    // A refused row counted; true when its message is to be told now.
    bool add(const log_row& row);
    // The row's message as it is told: with the key that would read the row, when one would.
    static std::string told(const log_row& row);
    long long count() const { return count_; }
    // One line for each kind of message with rows beyond those told: "and 258 more rows like it: ...".
    std::vector<std::string> folded() const;
    // What a report lists: the first few messages; the first of each other kind; for each kind with
    // rows beyond those listed, "and N more rows like it" counted from what the report lists, not from
    // what standard error told; and the rows of kinds past those tallied. Their counts add up to count().
    std::vector<std::string> reasons() const;

private:
    struct kind {
        std::string shape;  // the message with its numbers (line, values) taken out
        std::string first;  // the first message of the kind, as it is told
        std::string last;   // the last message of the kind
        const char* fix;
        long long rows = 0;
        long long listed = 0;  // among the first few messages
    };
    std::string fold_of(const kind& k, long long beyond) const;
    std::vector<kind> kinds_;
    std::vector<std::string> first_;
    long long count_ = 0;
    long long untallied_ = 0;  // rows of kinds past most_kinds
};

}  // namespace logs
