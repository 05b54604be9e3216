// The explanatory text of the information viewer: the rule's wording and the notes on using the
// program, as rows of exactly 80 printable characters, each ended by one zero byte, and an end-marker
// row (the byte 3). Line k begins at byte 81 * k.
#pragma once

#include <cstddef>

constexpr int text_rows = 232;
constexpr int text_row_bytes = 81;
extern const char text[text_rows][text_row_bytes];
// The viewer's title: "+++ Determining DIRECT/INDIRECT AM POWER +++", then zero bytes.
extern const char title[80];

// ---- the checks on a text of rows ---------------------------------------------------------------------
// They stop the build when the built-in text breaks its shape (at the end of info_text.cpp), and the
// tests hold them to texts that break it.
constexpr bool printable_char(char c) { return c >= 0x20 && c <= 0x7E; }

// The first row before the last that is not 80 printable characters (a short row ends in zeros, and a
// TAB is not printable), or -1. A row longer than 80 characters does not compile at all.
template <std::size_t rows>
constexpr int first_malformed_row(const char (&t)[rows][text_row_bytes]) {
    for (std::size_t r = 0; r + 1 < rows; ++r)
        for (std::size_t c = 0; c + 1 < text_row_bytes; ++c)
            if (!printable_char(t[r][c])) return static_cast<int>(r);
    return -1;
}

// The last row holds the end marker, the byte 3, and zeros only.
template <std::size_t rows>
constexpr bool marker_row_alone(const char (&t)[rows][text_row_bytes]) {
    if (t[rows - 1][0] != 3) return false;
    for (std::size_t c = 1; c < text_row_bytes; ++c)
        if (t[rows - 1][c] != 0) return false;
    return true;
}
