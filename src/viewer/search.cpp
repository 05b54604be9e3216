#include "viewer/search.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/console.h"
#include "toolkit/prompt.h"
#include "viewer/viewer.h"

namespace {

constexpr int key_esc = 27;

constexpr const char* search_prompt = "Key Word:";
constexpr const char* continue_prompt = "PRESS: Enter or Esc < >";
constexpr const char* line_no_format = "%04d";
constexpr int search_prompt_col = 14;
constexpr int word_col = 24;
constexpr int continue_cursor_offset = 21;  // the cell between "<" and ">"
constexpr unsigned flash_ms = 150;

// Writes a prompt straight into the status row: each blank as the shade glyph in the cell's own
// attribute, everything else in reverse video.
void put_prompt(int col, const char* text, bool shade_blanks) {
    for (; *text != 0 && col <= con::screen_cols; ++text, ++col) {
        scrn_char& c = cell_at(col, status_row);
        if (*text == ' ' && shade_blanks) {
            c.ch = shade_glyph;
        } else {
            c.ch = static_cast<unsigned char>(*text);
            c.attr = con::reverse_attr;
        }
    }
}

void upper_case(char* s) {
    for (; *s != 0; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

// Line i as the search compares it: at most 80 of its characters, and its number when the word
// reads as that number.
void line_for_search(int i, int line_no, char (&line)[100]) {
    long from = lines.line_ptr[i];
    int n = 0;
    for (; n < con::screen_cols && from + n < lines.no_bytes && lines.buf_ptr[from + n] != 0; ++n)
        line[n] = lines.buf_ptr[from + n];
    line[n] = 0;
    if (i == line_no) std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), line_no_format, i);
}

// The first line from i on that holds the word (upper case), or -1. The search never wraps.
int find_from(int i, const char* search_str, int line_no) {
    char line[100];
    for (; i <= lines.end; ++i) {
        line_for_search(i, line_no, line);
        upper_case(line);
        if (std::strstr(line, search_str) != nullptr) return i;
    }
    return -1;
}

// Brings line m onto the page, on row 2 unless the page would run past the last line; returns the
// screen row that shows it.
int place_page(int m) {
    lines.line_count = (m + page_lines <= lines.end) ? m : last_top_line();
    return m - lines.line_count + first_text_row;
}

void flash_row(int row) {
    for (int col = 1; col <= con::screen_cols; ++col) cell_at(col, row).attr = con::reverse_attr;
    con::delay(flash_ms);  // the pause shows the flash; keys typed meanwhile wait their turn
    for (int col = 1; col <= con::screen_cols; ++col) cell_at(col, row).attr = con::normal_attr;
}

// True when the user wants the next find.
bool ask_continue(int prompt_col) {
    put_prompt(prompt_col, continue_prompt, true);
    con::gotoxy(prompt_col + continue_cursor_offset, status_row);
    return con::getch() != key_esc;
}

}  // namespace

int line_number_of(const char* word) { return static_cast<std::int16_t>(std::strtol(word, nullptr, 10)); }

void get_string(char* inputs, int limit) {
    int i = read_line(inputs, limit);
    std::memset(inputs + i, 0, static_cast<std::size_t>(limit - i + 1));
}

void key_word() {
    for (int col = search_prompt_col; col <= con::screen_cols; ++col)
        cell_at(col, status_row) = {' ', con::normal_attr};
    put_prompt(search_prompt_col, search_prompt, false);
    con::gotoxy(word_col, status_row);
    char search_str[81];
    get_string(search_str, key_word_limit);
    if (search_str[0] != 0) {
        const int prompt_col = con::wherex() + 3;
        const int line_no = line_number_of(search_str);
        upper_case(search_str);
        for (int m = find_from(lines.line_count, search_str, line_no); m >= 0;
             m = find_from(m + 1, search_str, line_no)) {
            const int key_row = place_page(m);
            display_scrn();
            flash_row(key_row);
            if (!ask_continue(prompt_col)) break;
        }
    }
    command_line();
}
