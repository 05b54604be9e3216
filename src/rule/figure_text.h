// Writing a figure in fixed notation: the counterpart of the number reader, for the figures a
// determination prints once for every row of a log.
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

// value with exactly `decimals` digits after the point (none, and no point, for 0), rounded to the
// nearest and a tie to the even digit, on the double's exact value: the bytes std::to_chars gives in
// fixed notation, with its result. The figures a station gives (below 2^32, up to 9 decimals) are
// worked out in integers; anything else is handed to std::to_chars itself.
std::to_chars_result write_fixed(char* first, char* last, double value, int decimals);

// What write_fixed writes for a figure of at most three decimals from 2^-11 to 2^32 (nearly every
// figure a row of a log prints), written at `at`, which has room for small_fixed_chars; nullptr, with
// nothing written, for any other value. Inline, for the writers of rows to work it out where they stand.
constexpr int small_fixed_chars = 16;  // "-4294967295.999" and room over
inline char* write_small_fixed(char* at, double value, int decimals);

namespace decimal_digits {

inline constexpr char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// ".000" to ".999", four bytes each.
inline constexpr std::array<char, 4000> thousandths = [] {
    std::array<char, 4000> table{};
    for (std::size_t k = 0; k < 1000; ++k) {
        table[4 * k] = '.';
        table[4 * k + 1] = static_cast<char>('0' + k / 100);
        table[4 * k + 2] = static_cast<char>('0' + k / 10 % 10);
        table[4 * k + 3] = static_cast<char>('0' + k % 10);
    }
    return table;
}();

inline char* pair(char* at, std::uint64_t below_100) {
    std::memcpy(at, pairs + 2 * below_100, 2);
    return at + 2;
}

// A whole number in decimal, at most 20 digits; most a row writes have one to six.
inline char* whole(char* at, std::uint64_t n) {
    if (n < 100) {
        if (n < 10) {
            *at = static_cast<char>('0' + n);
            return at + 1;
        }
        return pair(at, n);
    }
    if (n < 10000) {
        const std::uint64_t high = n / 100;
        if (high < 10)
            *at++ = static_cast<char>('0' + high);
        else
            at = pair(at, high);
        return pair(at, n - high * 100);
    }
    int digits = n < 100000 ? 5 : n < 1000000 ? 6 : 7;
    for (std::uint64_t power = 10000000; digits < 20 && n >= power; power *= 10) ++digits;
    char* const end = at + digits;
    char* w = end;
    for (; n >= 100; n /= 100) pair(w -= 2, n % 100);
    if (n >= 10)
        pair(w - 2, n);
    else
        *--w = static_cast<char>('0' + n);
    return end;
}

// n / 2^shift rounded to an integer, a tie to even.
template <typename wide>
std::uint64_t divided_and_rounded(wide n, int shift) {
    wide quotient = n >> shift;
    wide remainder = n - (quotient << shift);
    wide half = wide{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
    return static_cast<std::uint64_t>(quotient);
}

}  // namespace decimal_digits

inline char* write_small_fixed(char* at, double value, int decimals) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    // From 2^-11 to 2^32 a double is mantissa / 2^shift with a shift from 21 to 63, and mantissa x 1000
    // fits in 64 bits; one test for both ends.
    constexpr int lowest = 1023 - 11, highest = 1023 + 32;
    if (decimals < 0 || decimals > 3 || static_cast<unsigned>(biased - lowest) >= unsigned{highest - lowest})
        return nullptr;
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - biased;
    constexpr std::uint64_t scales[] = {1, 10, 100, 1000};
    const std::uint64_t scale = scales[decimals];
    // Rounded to the nearest, a tie to even, without a branch: a half less one, and one more where the
    // part below the point is odd, carries exactly past a half or at a tie to an odd part.
    const std::uint64_t scaled = mantissa * scale;
    const std::uint64_t odd = (scaled >> shift) & 1;
    const std::uint64_t n = (scaled + (std::uint64_t{1} << (shift - 1)) - 1 + odd) >> shift;
    *at = '-';
    at += bits >> 63;
    const std::uint64_t whole = n / scale;
    std::uint64_t last = n - whole * scale;
    at = decimal_digits::whole(at, whole);
    if (decimals == 0) return at;
    if (decimals == 3) {
        std::memcpy(at, decimal_digits::thousandths.data() + 4 * last, 4);
        return at + 4;
    }
    *at++ = '.';
    if (decimals == 1) {
        *at = static_cast<char>('0' + last);
        return at + 1;
    }
    return decimal_digits::pair(at, last);
}
