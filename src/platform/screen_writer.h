// The screen as the terminal shows it, and the bytes that bring the terminal to a new screen: each
// change as the shortest run of cursor moves, attribute changes and glyphs that the terminal's own
// description allows, a block of rows that moved as one scroll. No input or output of its own: the
// terminal layer writes what it collects, all of an answer at once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/terminfo.h"
#include "toolkit/console.h"

class screen_writer {
public:
    static constexpr std::size_t buffer_size = 32768;  // a whole repaint in any attributes fits

    screen_writer(const terminal_caps& caps, bool utf8, bool monochrome);

    // The terminal's own size: drawing keeps within it, and the bottom-right cell needs care.
    void set_size(int rows, int cols);
    // The next frame paints everything, from a cleared screen (after a resume, a resize, the start).
    void invalidate() { valid_ = false; }

    // Collects what brings the terminal to these cells with the cursor at (cursor_col, cursor_row),
    // both 1-based; nothing at all when the terminal already shows them.
    void frame(const scrn_char (&cells)[25][80], int cursor_col, int cursor_row);
    // A notice alone on a cleared screen, a line a row from the top, clipped to the terminal's size.
    void notice(const std::vector<std::string>& lines);
    void bell();
    // Bytes of the caller's own (entering and leaving the full-screen mode), in line with the rest.
    void append(const char* bytes, std::size_t n);
    void append_cap(const char* s, int p1 = 0, int p2 = 0);

    const char* bytes() const { return out_; }
    std::size_t size() const { return used_; }
    void clear_bytes() { used_ = 0; }

private:
    struct pen {
        unsigned char flags = 0;       // pen_bold, pen_blink, pen_reverse, pen_underline
        signed char fg = -1, bg = -1;  // a colour number, or -1 for the terminal's own
        bool operator==(const pen&) const = default;
    };
    struct glyph {
        char bytes[4];
        unsigned char length;
        bool line_drawing;  // shown from the line-drawing set
    };
    // A capability expanded once for each parameter it is used with.
    struct cached {
        unsigned char length = 0;  // 0: not made yet
        char text[15];
    };
    // A string without parameters (or with its parameters given), expanded once (padding gone); length 0
    // where there is none, or where it is too long to keep.
    struct motion {
        char text[24];
        unsigned char length = 0;
    };
    // The attribute strings, the character set switches and the erase, made once: an answer uses them
    // often.
    struct plain_strings {
        motion sgr0, op, bold, blink, rev, smul, smacs, rmacs, el;
    };

    void append_made(const motion& made, const char* cap);  // made, or cap expanded afresh
    pen pen_of(unsigned char attr) const;
    void make_glyphs(bool utf8);
    void repaint_from_clear();
    void follow_scroll(const scrn_char (&cells)[25][80], bool (&changed)[25]);
    void scroll_block(int top, int bottom, int shift);
    void draw_row(int row, const scrn_char* want);
    void put_cell(int row, int col, scrn_char c);
    int continue_in_pen(int row, int c, int stop, const scrn_char* want);
    void put_repeated(int row, int col, scrn_char c, int count);
    void erase_to_end(int row, int col);

    void move_to(int row, int col);
    struct row_move {
        enum { none, impossible, steps, count, column, from_start } way;
        std::size_t length;
    };
    row_move plan_horizontal(int from, int to) const;
    row_move plan_vertical(int from, int to) const;
    // Writes the way planned into out; returns its length.
    std::size_t horizontal(const row_move& m, int from, int to, char* out) const;
    std::size_t vertical(const row_move& m, int from, int to, char* out) const;
    bool rewrite_shown(int row, int col, std::size_t limit);
    void set_pen(pen p);
    void pen_for_erasing();
    void set_line_drawing(bool on);

    const char* param(const char* cap, cached* cache, int n) const;  // cap with one parameter n < 80
    std::size_t param_length(const char* cap, cached* cache, int n) const;
    const char* cup_at(int row, int col, std::size_t& length);
    void forget_cursor() { cursor_known_ = false; }

    terminal_caps caps_;
    bool monochrome_;
    int term_rows_ = con::screen_rows, term_cols_ = con::screen_cols;
    bool valid_ = false;  // shown_ is what the terminal shows
    scrn_char shown_[25][80] = {};
    glyph glyphs_[256] = {};
    pen pens_[256];  // the pen of each attribute byte

    pen pen_{};  // the terminal's attributes, when pen_known_
    bool pen_known_ = false;
    bool line_drawing_ = false;  // the line-drawing set is on
    bool sgr0_ends_line_drawing_ = false;
    int cursor_row_ = 0, cursor_col_ = 0;  // 0-based, when cursor_known_
    bool cursor_known_ = false;

    motion cr_, cud1_, cuu1_, cub1_, cuf1_;
    plain_strings made_;
    motion scroll_up_, scroll_down_;  // the region by one row, wherever the cursor is
    motion whole_region_;             // the scrolling region back to the whole terminal
    motion region_;                   // the last region set, rows region_top_ to region_bottom_
    int region_top_ = -1, region_bottom_ = -1;
    std::size_t el_length_ = 0;
    std::size_t shortest_forward_ = 0;  // no motion forward along a row is shorter than this
    mutable cached cup_cache_[25][80];
    mutable cached cud_cache_[80], cuu_cache_[80], cub_cache_[80], cuf_cache_[80];
    mutable cached hpa_cache_[80], vpa_cache_[80];
    mutable cached setaf_cache_[8], setab_cache_[8];
    mutable cached rep_cache_[81];  // by the count of copies
    char long_cup_[64];

    char out_[buffer_size];
    std::size_t used_ = 0;
};
