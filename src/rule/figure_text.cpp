#include "rule/figure_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr int most_decimals = 9;
constexpr int fast_magnitude_bits = 32;  // |value| < 2^32: value x 10^9 stays below 2^62

constexpr std::uint64_t powers_of_ten[20] = {
    1,
    10,
    100,
    1'000,
    10'000,
    100'000,
    1'000'000,
    10'000'000,
    100'000'000,
    1'000'000'000,
    10'000'000'000,
    100'000'000'000,
    1'000'000'000'000,
    10'000'000'000'000,
    100'000'000'000'000,
    1'000'000'000'000'000,
    10'000'000'000'000'000,
    100'000'000'000'000'000,
    1'000'000'000'000'000'000,
    10'000'000'000'000'000'000u,
};

// The double as mantissa x 2^exponent, exactly.
struct binary_parts {
    bool negative;
    std::uint64_t mantissa;
    int exponent;
    bool finite;
};

binary_parts parts_of(double value) {
    auto bits = std::bit_cast<std::uint64_t>(value);
    int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    binary_parts p{(bits >> 63) != 0, fraction, -1074, biased != 0x7ff};
    if (biased != 0) {
        p.mantissa = fraction | (std::uint64_t{1} << 52);
        p.exponent = biased - 1075;
    }
    return p;
}

// mantissa x 2^exponent x 10^decimals rounded to an integer, a tie to even. Below 2^32 a double has a
// negative exponent (at most -21), so this is a division by a power of two; the caller keeps the result
// below 2^62.
std::uint64_t scaled_and_rounded(std::uint64_t mantissa, int exponent, int decimals) {
    const int shift = -exponent;
    if (decimals <= 3) {           // mantissa x 10^3 < 2^63: 64 bits do
        if (shift > 63) return 0;  // below one half
        return decimal_digits::divided_and_rounded(mantissa * powers_of_ten[decimals], shift);
    }
    using wide = unsigned __int128;
    if (shift > 83) return 0;  // n < 2^83 <= half of 2^shift: below one half
    return decimal_digits::divided_and_rounded(static_cast<wide>(mantissa) * powers_of_ten[decimals], shift);
}

// With a constant count of decimals each division below is a multiplication.
char* small_fixed(char* at, double value, int decimals) {
    switch (decimals) {
    case 0: return write_small_fixed(at, value, 0);
    case 1: return write_small_fixed(at, value, 1);
    case 2: return write_small_fixed(at, value, 2);
    case 3: return write_small_fixed(at, value, 3);
    default: return nullptr;
    }
}

}  // namespace

std::to_chars_result write_fixed(char* first, char* last, double value, int decimals) {
    if (last - first >= small_fixed_chars)
        if (char* end = small_fixed(first, value, decimals)) return {end, std::errc()};

    binary_parts p = parts_of(value);
    if (!p.finite || decimals < 0 || decimals > most_decimals || p.exponent + 53 > fast_magnitude_bits)
        return std::to_chars(first, last, value, std::chars_format::fixed, decimals);

    std::uint64_t n = scaled_and_rounded(p.mantissa, p.exponent, decimals);
    std::uint64_t whole = n / powers_of_ten[decimals];
    std::uint64_t fraction = n - whole * powers_of_ten[decimals];
    int whole_digits = 1;
    while (whole_digits < 19 && whole >= powers_of_ten[whole_digits]) ++whole_digits;  // whole < 2^32
    const long length = (p.negative ? 1 : 0) + whole_digits + (decimals > 0 ? decimals + 1 : 0);
    if (last - first < length) return {last, std::errc::value_too_large};

    // Written from the last digit, two at a time: the decimals, the point, the whole part.
    char* const out = first + length;
    char* w = out;
    for (int left = decimals; left >= 2; left -= 2) {
        decimal_digits::pair(w -= 2, fraction % 100);
        fraction /= 100;
    }
    if (decimals % 2 != 0) *--w = static_cast<char>('0' + fraction);
    if (decimals > 0) *--w = '.';
    if (p.negative) *first = '-';
    decimal_digits::whole(first + (p.negative ? 1 : 0), whole);
    return {out, std::errc()};
}
