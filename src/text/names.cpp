/*
 * Compares, folds, finds and lists names without regard to ASCII case, all folding going through
 * lower so that lookups and keys agree.
 */
#include "text/names.h"

namespace texts {

namespace {

// The explicit range keeps the result free of the locale and leaves UTF-8 bytes alone.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string folded(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = lower(c);
    return key;
}

// The first match wins; the pointer is into the caller's array and lives no longer than it.
const choice* find_choice(std::span<const choice> choices, std::string_view given) {
    for (const choice& c : choices)
        if (same_letters(c.name, given)) return &c;
    return nullptr;
}

std::string choice_names(std::span<const choice> choices) {
    std::string names;
    for (const choice& c : choices) {
        if (!names.empty()) names += ", ";
        names += c.name;
    }
    return names;
}

}  // namespace texts
