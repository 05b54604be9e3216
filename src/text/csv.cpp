#include "text/csv.h"

#include <cstdint>
#include <cstring>

#include "text/escape.h"

namespace texts {

namespace {

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t highs = 0x8080808080808080;

// Whether one of the eight bytes of word is zero.
constexpr std::uint64_t zero_byte(std::uint64_t word) { return (word - ones) & ~word & highs; }

// Whether one of the eight bytes of word is below 0x20, 0x7f or above, a comma or a quote. A borrow or
// a carry may mark a byte beside one that is, never a word with none.
constexpr bool special_byte(std::uint64_t word) {
    const std::uint64_t below_space = (word - ones * 0x20) & ~word;
    const std::uint64_t from_delete = (word + ones) | word;
    return ((below_space | from_delete) & highs) != 0 || zero_byte(word ^ (ones * ',')) != 0 ||
           zero_byte(word ^ (ones * '"')) != 0;
}

}  // namespace

bool stands_as_csv_field(std::string_view text) {
    // Eight bytes at a time; the last few in a word filled out with a letter, which stands.
    const char* p = text.data();
    std::size_t left = text.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (special_byte(word)) return false;
    }
    std::uint64_t word = ones * 'a';
    std::memcpy(&word, p, left);
    return !special_byte(word);
}

void append_csv_field(std::string& out, std::string_view text) {
    if (stands_as_csv_field(text)) {
        out += text;
        return;
    }
    const std::string field = escaped(text);
    if (field.find_first_of(",\"") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace texts
