#include "text/csv.h"

#include <cstdint>
#include <cstring>

#include "text/escape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace texts {

namespace {

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t highs = 0x8080808080808080;

// Whether one of the eight bytes of word is zero.
constexpr std::uint64_t zero_byte(std::uint64_t word) { return (word - ones) & ~word & highs; }

// The high bit of each of the eight bytes of word that is below 0x20, 0x7f or above, a comma or a quote.
// A borrow or a carry may mark a byte beside one that is, never a word with none.
constexpr std::uint64_t special_bytes(std::uint64_t word) {
    const std::uint64_t below_space = (word - ones * 0x20) & ~word;
    const std::uint64_t from_delete = (word + ones) | word;
    return (below_space | from_delete | zero_byte(word ^ (ones * ',')) | zero_byte(word ^ (ones * '"'))) &
           highs;
}

#if defined(__SSE2__)
// The bytes of sixteen that are below 0x20, 0x7f or above (below 0x20 as signed bytes), a comma or a
// quote.
__m128i special_lanes(__m128i bytes) {
    const __m128i space = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7f);
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"');
    return _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(bytes, space), _mm_cmpeq_epi8(bytes, del)),
                        _mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, quote)));
}
#endif

}  // namespace

bool stands_as_csv_field(std::string_view text) {
    // A word at a time, the last one taken again where the size is no multiple of it; a field shorter
    // than eight bytes filled out with a letter, which stands.
    const char* p = text.data();
    const std::size_t size = text.size();
#if defined(__SSE2__)
    if (size >= 16) {
        __m128i special = _mm_setzero_si128();
        for (std::size_t k = 0; k + 16 <= size; k += 16)
            special = _mm_or_si128(special,
                                   special_lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k))));
        special = _mm_or_si128(
            special, special_lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + size - 16))));
        return _mm_movemask_epi8(special) == 0;
    }
#endif
    std::uint64_t word = ones * 'a';
    if (size < 8) {
        for (std::size_t k = 0; k < size; ++k) word = (word << 8) | static_cast<unsigned char>(p[k]);
        return special_bytes(word) == 0;
    }
    std::uint64_t special = 0;
    for (std::size_t k = 0; k + 8 <= size; k += 8) {
        std::memcpy(&word, p + k, 8);
        special |= special_bytes(word);
    }
    std::memcpy(&word, p + size - 8, 8);
    return (special | special_bytes(word)) == 0;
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
