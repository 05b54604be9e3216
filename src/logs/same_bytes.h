// Whether two short runs of bytes are the same, compared a word at a time: the fields and stamps a log
// compares row after row (a time stamp, a channel's name, a unit) are a few bytes, where a call to
// memcmp costs more than the comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace logs {

// Whether `size` bytes at `a` and at `b` are the same.
inline bool same_bytes(const char* a, const char* b, std::size_t size) {
    const auto word = [](const char* at, auto w) {
        std::memcpy(&w, at, sizeof w);
        return w;
    };
    if (size >= 8) {
        // Eight bytes at a time, the last eight overlapping those before them.
        for (std::size_t k = 0; k + 8 < size; k += 8)
            if (word(a + k, std::uint64_t{}) != word(b + k, std::uint64_t{})) return false;
        return word(a + size - 8, std::uint64_t{}) == word(b + size - 8, std::uint64_t{});
    }
    if (size >= 4)
        return word(a, std::uint32_t{}) == word(b, std::uint32_t{}) &&
               word(a + size - 4, std::uint32_t{}) == word(b + size - 4, std::uint32_t{});
    for (std::size_t k = 0; k < size; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

}  // namespace logs
