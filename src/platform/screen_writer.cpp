#include "platform/screen_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/glyphs.h"

namespace {

constexpr int rows = con::screen_rows;
constexpr int cols = con::screen_cols;

constexpr unsigned char pen_bold = 1, pen_blink = 2, pen_reverse = 4, pen_underline = 8;
constexpr scrn_char plain_blank = {' ', con::normal_attr};
constexpr int least_scrolled_rows = 8;      // a shorter block is cheaper drawn than scrolled
constexpr std::size_t no_way = 1000;        // the length of a motion the terminal cannot make
constexpr std::size_t longest_repeat = 64;  // a one-step motion repeated is never taken longer

// The PC palette in bit order (black, blue, green, cyan, red, magenta, brown, light grey) as the
// terminal's colour numbers.
constexpr signed char pc_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A cell as one 16-bit value: a single comparison, where the row loops make most of theirs.
bool same(scrn_char a, scrn_char b) {
    static_assert(sizeof(scrn_char) == 2);
    std::uint16_t x, y;
    std::memcpy(&x, &a, 2);
    std::memcpy(&y, &b, 2);
    return x == y;
}
bool same_row(const scrn_char* a, const scrn_char* b) {
    return std::memcmp(a, b, sizeof(scrn_char) * cols) == 0;
}

// A control sequence whose parameters are all their defaults may leave them out (ECMA-48): CSI 1 S is
// CSI S, and CSI 1;<last row> r, the whole screen, is CSI r. Every key that scrolls sends one of each.
template <std::size_t N>
unsigned char without_defaults(char (&text)[N], std::size_t length, std::string_view defaults) {
    const std::string_view seq(text, length);
    if (seq.size() != 3 + defaults.size() || !seq.starts_with("\x1b[") ||
        seq.substr(2, defaults.size()) != defaults)
        return static_cast<unsigned char>(length);
    const char final_byte = seq.back();
    if (final_byte < '@' || final_byte > '~') return static_cast<unsigned char>(length);
    text[2] = final_byte;
    return 3;
}

unsigned char utf8_of(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;  // code page 437 lies wholly in the Basic Multilingual Plane
}

// The VT100 line-drawing letter that stands for a code page 437 byte where the locale cannot show it.
// Not the arrows: screen's and tmux's descriptions claim line-drawing arrows that the terminal outside
// them may not have (they come out as '-' and '.'), so the arrows are the plain '^' and 'v'.
char line_drawing_letter(unsigned char b) {
    switch (b) {
    case 0xB0:
    case 0xB1:
    case 0xB2: return 'a';  // shade: the checker board
    case 0xC4: return 'q';
    case 0xB3: return 'x';
    case 0xDB: return '0';
    default: return 0;
    }
}

// A motion made of one short capability n times, if that is shorter than limit bytes (and fits out).
std::size_t repeated(const char* text, std::size_t length, int n, std::size_t limit, char* out) {
    const auto times = static_cast<std::size_t>(n);
    if (length == 0 || length * times >= limit) return no_way;
    for (std::size_t i = 0; i < times; ++i) std::memcpy(out + i * length, text, length);
    return length * times;
}

}  // namespace

// ==== set-up ==============================================================================================
screen_writer::screen_writer(const terminal_caps& caps, bool utf8, bool monochrome)
    : caps_(caps), monochrome_(monochrome) {
    for (int a = 0; a < 256; ++a) pens_[a] = pen_of(static_cast<unsigned char>(a));
    make_glyphs(utf8);
    char sgr0[64], rmacs[64];
    std::size_t n = expand_cap(caps_.sgr0, sgr0, sizeof sgr0 - 1);
    std::size_t m = expand_cap(caps_.rmacs, rmacs, sizeof rmacs - 1);
    sgr0[n] = rmacs[m] = 0;
    sgr0_ends_line_drawing_ = m > 0 && std::strstr(sgr0, rmacs) != nullptr;
    for (auto [cap, made] : {std::pair{caps_.cr, &cr_},
                             {caps_.cud1, &cud1_},
                             {caps_.cuu1, &cuu1_},
                             {caps_.cub1, &cub1_},
                             {caps_.cuf1, &cuf1_}}) {
        std::size_t length = expand_cap(cap, made->text, sizeof made->text);
        made->length = static_cast<unsigned char>(length);
    }
    for (auto [cap, made] : {std::pair{caps_.sgr0, &made_.sgr0},
                             {caps_.op, &made_.op},
                             {caps_.bold, &made_.bold},
                             {caps_.blink, &made_.blink},
                             {caps_.rev, &made_.rev},
                             {caps_.smul, &made_.smul},
                             {caps_.smacs, &made_.smacs},
                             {caps_.rmacs, &made_.rmacs},
                             {caps_.el, &made_.el}})
        made->length = static_cast<unsigned char>(expand_cap(cap, made->text, sizeof made->text));
    char el[64];
    el_length_ = expand_cap(caps_.el, el, sizeof el);
    scroll_up_.length = without_defaults(
        scroll_up_.text, expand_cap(caps_.indn, scroll_up_.text, sizeof scroll_up_.text, 1), "1");
    scroll_down_.length = without_defaults(
        scroll_down_.text, expand_cap(caps_.rin, scroll_down_.text, sizeof scroll_down_.text, 1), "1");
    // Every motion forward along a row is at least as long as one of these: a count and a column take
    // the fewest digits at 1 and at the first column.
    char scratch[64];
    shortest_forward_ = no_way;
    for (std::size_t length :
         {static_cast<std::size_t>(cuf1_.length), expand_cap(caps_.cuf, scratch, sizeof scratch, 1),
          expand_cap(caps_.hpa, scratch, sizeof scratch, 0),
          expand_cap(caps_.cup, scratch, sizeof scratch, 0, 0)})
        if (length > 0) shortest_forward_ = std::min(shortest_forward_, length);
    if (shortest_forward_ == no_way) shortest_forward_ = 0;  // no motion to weigh: never taken unweighed
    set_size(term_rows_, term_cols_);
}

screen_writer::pen screen_writer::pen_of(unsigned char attr) const {
    const int fg = attr & 7, bg = (attr >> 4) & 7;
    pen p;
    if (attr & 0x08) p.flags |= pen_bold;
    if (attr & 0x80) p.flags |= pen_blink;
    if (monochrome_) {
        // As a monochrome card shows them: reverse video, underline, else normal.
        if (bg != 0 && fg == 0)
            p.flags |= pen_reverse;
        else if (fg == 1 && bg == 0)
            p.flags |= pen_underline;
        return p;
    }
    if (fg == 7 && bg == 0) return p;  // normal: the terminal's own colours
    if (fg == 0 && bg == 7) {
        p.flags |= pen_reverse;
        return p;
    }
    p.fg = fg == 7 ? -1 : pc_colour[fg];
    p.bg = bg == 0 ? -1 : pc_colour[bg];
    return p;
}

void screen_writer::make_glyphs(bool utf8) {
    for (int b = 0; b < 256; ++b) {
        glyph& g = glyphs_[b];
        if (utf8) {
            g.length = utf8_of(glyphs::cp437[b], g.bytes);
            continue;
        }
        // Without UTF-8: the terminal's line-drawing character where it has one, else plain ASCII.
        const char letter = line_drawing_letter(static_cast<unsigned char>(b));
        const char* shown = nullptr;
        for (const char* p = caps_.acsc; letter && p && p[0] && p[1] && !shown; p += 2)
            if (p[0] == letter) shown = p + 1;
        g.line_drawing = shown != nullptr && caps_.smacs != nullptr;
        g.bytes[0] = g.line_drawing ? *shown : glyphs::ascii_stand_in(static_cast<unsigned char>(b));
        g.length = 1;
    }
}

void screen_writer::set_size(int rows_now, int cols_now) {
    term_rows_ = rows_now;
    term_cols_ = cols_now;
    whole_region_.length = without_defaults(
        whole_region_.text,
        expand_cap(caps_.csr, whole_region_.text, sizeof whole_region_.text, 0, term_rows_ - 1),
        "1;" + std::to_string(term_rows_));
    invalidate();
}

// ==== the bytes collected ===============================================================================
void screen_writer::append(const char* bytes, std::size_t n) {
    if (used_ + n > buffer_size) return;  // cannot happen for one answer: the buffer holds a repaint
    std::memcpy(out_ + used_, bytes, n);
    used_ += n;
}

void screen_writer::append_cap(const char* s, int p1, int p2) {
    used_ += expand_cap(s, out_ + used_, buffer_size - used_, p1, p2);
}

void screen_writer::append_made(const motion& made, const char* cap) {
    if (made.length > 0)
        append(made.text, made.length);
    else
        append_cap(cap);
}

const char* screen_writer::param(const char* cap, cached* cache, int n) const {
    cached& c = cache[n];
    if (c.length == 0) {
        char text[64];
        // The repeat takes the character first; its length is the same for every character.
        std::size_t length = cache == rep_cache_ ? expand_cap(cap, text, sizeof text, 'x', n)
                                                 : expand_cap(cap, text, sizeof text, n);
        if (length == 0 || length > sizeof c.text) return nullptr;
        std::memcpy(c.text, text, length);
        c.length = static_cast<unsigned char>(length);
    }
    return c.text;
}

std::size_t screen_writer::param_length(const char* cap, cached* cache, int n) const {
    if (cap == nullptr || n < 0 || n >= cols || param(cap, cache, n) == nullptr) return no_way;
    return cache[n].length;
}

const char* screen_writer::cup_at(int row, int col, std::size_t& length) {
    cached& c = cup_cache_[row][col];
    if (c.length == 0) {
        char text[64];
        length = expand_cap(caps_.cup, text, sizeof text, row, col);
        if (length > sizeof c.text) {
            // Too long to keep: made afresh each time.
            std::memcpy(long_cup_, text, length);
            return long_cup_;
        }
        std::memcpy(c.text, text, length);
        c.length = static_cast<unsigned char>(length);
    }
    length = c.length;
    return c.text;
}

void screen_writer::bell() { append_cap(caps_.bel); }

// ==== attributes ========================================================================================
void screen_writer::set_pen(pen p) {
    if (pen_known_ && p == pen_) return;
    bool reset = !pen_known_ || (pen_.flags & ~p.flags) != 0;
    if (!reset && ((p.fg < 0 && pen_.fg >= 0) || (p.bg < 0 && pen_.bg >= 0))) {
        if (caps_.op) {
            append_made(made_.op, caps_.op);
            pen_.fg = pen_.bg = -1;
        } else {
            reset = true;
        }
    }
    if (reset) {
        append_made(made_.sgr0, caps_.sgr0);
        pen_ = pen{};
        if (sgr0_ends_line_drawing_) line_drawing_ = false;
    }
    const unsigned char added = p.flags & ~pen_.flags;
    if (added & pen_bold) append_made(made_.bold, caps_.bold);
    if (added & pen_blink) append_made(made_.blink, caps_.blink);
    if (added & pen_reverse) append_made(made_.rev, caps_.rev);
    if (added & pen_underline) append_made(made_.smul, caps_.smul);
    if (p.fg >= 0 && p.fg != pen_.fg && param(caps_.setaf, setaf_cache_, p.fg))
        append(setaf_cache_[p.fg].text, setaf_cache_[p.fg].length);
    if (p.bg >= 0 && p.bg != pen_.bg && param(caps_.setab, setab_cache_, p.bg))
        append(setab_cache_[p.bg].text, setab_cache_[p.bg].length);
    pen_ = p;
    pen_known_ = true;
}

// What the terminal erases (a cleared row, a scrolled-in row) takes the background colour of the
// current attributes on many terminals, and on some their blink: those go first.
void screen_writer::pen_for_erasing() {
    if (!pen_known_ || pen_.bg >= 0 || (pen_.flags & pen_blink)) set_pen(pen{});
}

void screen_writer::set_line_drawing(bool on) {
    if (on == line_drawing_) return;
    if (on)
        append_made(made_.smacs, caps_.smacs);
    else
        append_made(made_.rmacs, caps_.rmacs);
    line_drawing_ = on;
}

// ==== cursor motion =====================================================================================
// The shortest way along a row: one-step moves, a move by a count, to the column, or (going back) to the
// start of the row and forward from there. The lengths are weighed first, from the motions made once;
// only the way taken is copied.
screen_writer::row_move screen_writer::plan_horizontal(int from, int to) const {
    if (from == to) return {row_move::none, 0};
    const int n = std::abs(to - from);
    const bool back = to < from;
    row_move best{row_move::impossible, no_way};
    const motion& step = back ? cub1_ : cuf1_;
    if (step.length && step.length * static_cast<std::size_t>(n) < longest_repeat)
        best = {row_move::steps, step.length * static_cast<std::size_t>(n)};
    if (std::size_t length = param_length(back ? caps_.cub : caps_.cuf, back ? cub_cache_ : cuf_cache_, n);
        length < best.length)
        best = {row_move::count, length};
    if (std::size_t length = param_length(caps_.hpa, hpa_cache_, to); length < best.length)
        best = {row_move::column, length};
    if (cr_.length && back) {
        const row_move rest = plan_horizontal(0, to);
        if (rest.way != row_move::impossible && cr_.length + rest.length < best.length)
            best = {row_move::from_start, cr_.length + rest.length};
    }
    return best;
}

std::size_t screen_writer::horizontal(const row_move& m, int from, int to, char* out) const {
    const bool back = to < from;
    switch (m.way) {
    case row_move::none: return 0;
    case row_move::impossible: return no_way;
    case row_move::steps: {
        const motion& step = back ? cub1_ : cuf1_;
        return repeated(step.text, step.length, std::abs(to - from), longest_repeat, out);
    }
    case row_move::count: {
        const cached& c = (back ? cub_cache_ : cuf_cache_)[std::abs(to - from)];
        std::memcpy(out, c.text, c.length);
        return c.length;
    }
    case row_move::column:
        std::memcpy(out, hpa_cache_[to].text, hpa_cache_[to].length);
        return hpa_cache_[to].length;
    case row_move::from_start:
        std::memcpy(out, cr_.text, cr_.length);
        return cr_.length + horizontal(plan_horizontal(0, to), 0, to, out + cr_.length);
    }
    return no_way;
}

// The shortest way up or down a column: one-step moves, a move by a count, or to the row.
screen_writer::row_move screen_writer::plan_vertical(int from, int to) const {
    if (from == to) return {row_move::none, 0};
    const int n = std::abs(to - from);
    const bool down = to > from;
    row_move best{row_move::impossible, no_way};
    const motion& step = down ? cud1_ : cuu1_;
    if (step.length && step.length * static_cast<std::size_t>(n) < longest_repeat)
        best = {row_move::steps, step.length * static_cast<std::size_t>(n)};
    if (std::size_t length = param_length(down ? caps_.cud : caps_.cuu, down ? cud_cache_ : cuu_cache_, n);
        length < best.length)
        best = {row_move::count, length};
    if (std::size_t length = param_length(caps_.vpa, vpa_cache_, to); length < best.length)
        best = {row_move::column, length};
    return best;
}

std::size_t screen_writer::vertical(const row_move& m, int from, int to, char* out) const {
    const bool down = to > from;
    const cached* c = nullptr;
    switch (m.way) {
    case row_move::none: return 0;
    case row_move::steps: {
        const motion& step = down ? cud1_ : cuu1_;
        return repeated(step.text, step.length, std::abs(to - from), longest_repeat, out);
    }
    case row_move::count: c = &(down ? cud_cache_ : cuu_cache_)[std::abs(to - from)]; break;
    case row_move::column: c = &vpa_cache_[to]; break;
    default: return no_way;
    }
    std::memcpy(out, c->text, c->length);
    return c->length;
}

// Moves the cursor by the shortest way the terminal has: an absolute move, relative moves from where it
// is, or writing again what is already shown between it and the target on the same row.
void screen_writer::move_to(int row, int col) {
    if (cursor_known_ && cursor_row_ == row && cursor_col_ == col) return;
    if (!caps_.msgr && pen_known_ && !(pen_ == pen{})) set_pen(pen{});
    // A gap of a cell or two between changes, the common case in a row of text: written again when that
    // is shorter than the shortest motion there is, without weighing the motions.
    if (cursor_known_ && row == cursor_row_ && col > cursor_col_ && pen_known_ &&
        static_cast<std::size_t>(col - cursor_col_) < shortest_forward_ &&
        rewrite_shown(row, col, shortest_forward_))
        return;
    // The lengths are weighed first; only the way taken is written.
    std::size_t cup_length = 0;
    const char* cup = cup_at(row, col, cup_length);
    bool relative = false;
    row_move down{}, across{};
    if (cursor_known_) {
        down = plan_vertical(cursor_row_, row);
        across = down.way == row_move::impossible ? down : plan_horizontal(cursor_col_, col);
        relative = across.way != row_move::impossible && down.length + across.length < cup_length;
        const std::size_t best_length = relative ? down.length + across.length : cup_length;
        if (row == cursor_row_ && col > cursor_col_ && pen_known_ && rewrite_shown(row, col, best_length))
            return;
    }
    if (relative && used_ + down.length + across.length <= buffer_size) {
        used_ += vertical(down, cursor_row_, row, out_ + used_);
        used_ += horizontal(across, cursor_col_, col, out_ + used_);
    } else {
        append(cup, cup_length);
    }
    cursor_row_ = row;
    cursor_col_ = col;
    cursor_known_ = true;
}

// Moves the cursor forward along its row by writing again what the terminal shows there, when that
// takes fewer than limit bytes and needs no change of attributes or character set.
bool screen_writer::rewrite_shown(int row, int col, std::size_t limit) {
    std::size_t length = 0;
    int c = cursor_col_;
    for (; c < col && length < limit; ++c) {
        const scrn_char s = shown_[row][c];
        const glyph& g = glyphs_[s.ch];
        if (!(pens_[s.attr] == pen_) || g.line_drawing != line_drawing_) return false;
        length += g.length;
    }
    if (c < col || length >= limit) return false;
    if (used_ + length + sizeof(glyph::bytes) > buffer_size) return false;
    for (c = cursor_col_; c < col; ++c) {
        const glyph& g = glyphs_[shown_[row][c].ch];
        std::memcpy(out_ + used_, g.bytes, sizeof g.bytes);  // all four: one move, whatever the length
        used_ += g.length;
    }
    cursor_col_ = col;
    return true;
}

// ==== cells =============================================================================================
void screen_writer::put_cell(int row, int col, scrn_char c) {
    shown_[row][col] = c;
    // Without the newline glitch, the bottom-right cell of the terminal would scroll it: left alone.
    if (row == term_rows_ - 1 && col == term_cols_ - 1 && caps_.am && !caps_.xenl) return;
    // The common case, a cell right after the last one in the same attributes, takes no call.
    if (!(cursor_known_ && cursor_row_ == row && cursor_col_ == col)) move_to(row, col);
    const glyph& g = glyphs_[c.ch];
    if (!(pen_known_ && pens_[c.attr] == pen_)) set_pen(pens_[c.attr]);
    if (g.line_drawing != line_drawing_) set_line_drawing(g.line_drawing);
    if (used_ + sizeof g.bytes <= buffer_size) {
        std::memcpy(out_ + used_, g.bytes, sizeof g.bytes);  // all four: one move, whatever the length
        used_ += g.length;
    }
    if (col + 1 < term_cols_)
        cursor_col_ = col + 1;
    else
        forget_cursor();  // at the margin: where the next character goes differs between terminals
}

// count copies of one single-byte glyph, by the terminal's repeat where that is shorter.
void screen_writer::put_repeated(int row, int col, scrn_char c, int count) {
    move_to(row, col);
    const glyph& g = glyphs_[c.ch];
    set_pen(pens_[c.attr]);
    set_line_drawing(g.line_drawing);
    append_cap(caps_.rep, static_cast<unsigned char>(g.bytes[0]), count);
    for (int i = 0; i < count; ++i) shown_[row][col + i] = c;
    if (col + count < term_cols_)
        cursor_col_ = col + count;
    else
        forget_cursor();
}

void screen_writer::erase_to_end(int row, int col) {
    move_to(row, col);
    pen_for_erasing();
    append_made(made_.el, caps_.el);
    for (int c = col; c < cols; ++c) shown_[row][c] = plain_blank;
}

// Draws the cells of a row that differ from what the terminal shows; a blank end of the row, if long
// enough, is erased in one go.
void screen_writer::draw_row(int row, const scrn_char* want) {
    const scrn_char* have = shown_[row];
    int first = 0, last = cols - 1;
    while (same(want[first], have[first])) ++first;
    while (same(want[last], have[last])) --last;
    int erase_from = cols;
    if (caps_.el) {
        int blank_from = cols;
        while (blank_from > first && same(want[blank_from - 1], plain_blank)) --blank_from;
        if (last >= blank_from && static_cast<std::size_t>(last - blank_from + 1) > el_length_)
            erase_from = blank_from;
    }
    const int stop = std::min(last, erase_from - 1);
    for (int c = first; c <= stop;) {
        if (same(want[c], have[c])) {
            ++c;
            continue;
        }
        int run = 1;
        while (c + run <= stop && same(want[c + run], want[c]) && !same(want[c + run], have[c + run])) ++run;
        if (row == term_rows_ - 1 && c + run == term_cols_ && caps_.am && !caps_.xenl) --run;
        if (run > 5 && glyphs_[want[c].ch].length == 1 &&
            param_length(caps_.rep, rep_cache_, run) < static_cast<std::size_t>(run)) {
            put_repeated(row, c, want[c], run);
            c += run;
        } else {
            put_cell(row, c, want[c]);
            c = continue_in_pen(row, c + 1, stop, want);
        }
    }
    if (erase_from < cols) erase_to_end(row, erase_from);
}

// After a cell has gone out, the cells that follow it in the same attributes and character set go out in
// one pass, with the moves over the gaps between them that put_cell would make (a short gap written
// again as shown): the same bytes, without a call per cell. It leaves the rest (another pen, a run for
// the repeat, the last column) to draw_row and put_cell, and returns the first cell it did not take.
int screen_writer::continue_in_pen(int row, int c, int stop, const scrn_char* want) {
    if (!cursor_known_ || cursor_row_ != row || cursor_col_ != c || !pen_known_) return c;
    if (used_ + (sizeof(glyph::bytes) + sizeof(motion::text)) * cols > buffer_size)
        return c;  // a cell and a move each
    scrn_char* have = shown_[row];
    const int last = std::min(stop, term_cols_ - 2);
    const bool gaps_keep_the_pen = caps_.msgr || pen_ == pen{};  // else a move would set the plain pen first
    // Most cells share one attribute byte: its pen is compared once.
    int attr_in_pen = -1;
    auto in_pen = [&](scrn_char cell) {
        if (cell.attr == attr_in_pen) return glyphs_[cell.ch].line_drawing == line_drawing_;
        if (!(pens_[cell.attr] == pen_)) return false;
        attr_in_pen = cell.attr;
        return glyphs_[cell.ch].line_drawing == line_drawing_;
    };
    const bool may_repeat = caps_.rep != nullptr;
    char* out = out_ + used_;
    while (c <= last) {
        if (same(want[c], have[c])) {
            int next = c + 1;
            while (next <= stop && same(want[next], have[next])) ++next;
            if (next > stop || !gaps_keep_the_pen) break;
            std::size_t length = 0;
            for (int g = c; g < next && length < shortest_forward_; ++g)
                length = in_pen(have[g]) ? length + glyphs_[have[g].ch].length : no_way;
            if (length < shortest_forward_) {
                for (; c < next; ++c) {
                    const glyph& shown = glyphs_[have[c].ch];
                    std::memcpy(out, shown.bytes, sizeof shown.bytes);
                    out += shown.length;
                }
            } else {
                // A longer gap: the move put_cell would make, made here (it may still write the gap again).
                used_ = static_cast<std::size_t>(out - out_);
                cursor_col_ = c;
                move_to(row, next);
                out = out_ + used_;
                c = next;
            }
            continue;
        }
        const scrn_char w = want[c];
        if (!in_pen(w)) break;
        if (may_repeat && c + 1 <= stop && same(want[c + 1], w) && glyphs_[w.ch].length == 1) {
            // A run long enough for the repeat is left to draw_row, which weighs it.
            int run = 1;
            while (run <= 5 && c + run <= stop && same(want[c + run], w) &&
                   !same(want[c + run], have[c + run]))
                ++run;
            if (run > 5) break;
        }
        const glyph& g = glyphs_[w.ch];
        std::memcpy(out, g.bytes, sizeof g.bytes);  // all four: one move, whatever the length
        out += g.length;
        have[c] = w;
        ++c;
    }
    used_ = static_cast<std::size_t>(out - out_);
    cursor_col_ = c;
    return c;
}

// ==== whole screens =====================================================================================
void screen_writer::repaint_from_clear() {
    pen_for_erasing();
    if (caps_.clear) {
        append_cap(caps_.clear);
        cursor_row_ = cursor_col_ = 0;
        cursor_known_ = true;
    } else {
        for (int r = 0; r < std::min(term_rows_, rows); ++r) {
            move_to(r, 0);
            append_made(made_.el, caps_.el);
        }
    }
    for (auto& row : shown_)
        for (scrn_char& c : row) c = plain_blank;
    valid_ = true;
}

// When a block of rows has moved up or down one row as a whole (the viewer's Up and Down), the
// terminal scrolls it, so that only the row that came in is drawn cell by cell.
void screen_writer::follow_scroll(const scrn_char (&cells)[25][80], bool (&changed)[25]) {
    if (!caps_.csr) return;
    for (int shift : {1, -1}) {
        if (shift > 0 ? !(caps_.indn || caps_.ind) : !(caps_.rin || caps_.ri)) continue;
        int r = 0;
        while (r + least_scrolled_rows <= rows) {  // a block that would be scrolled still fits below
            const int from = r + shift;
            if (!changed[r] || from < 0 || from >= rows || !same_row(cells[r], shown_[from])) {
                ++r;
                continue;
            }
            const int first = r;
            while (r + 1 < rows && r + 1 + shift >= 0 && r + 1 + shift < rows &&
                   same_row(cells[r + 1], shown_[r + 1 + shift]))
                ++r;
            const int last = r++;
            if (last - first + 1 < least_scrolled_rows) continue;
            // The region holds the moved rows and the one they leave behind.
            const int top = shift > 0 ? first : first - 1, bottom = shift > 0 ? last + 1 : last;
            scroll_block(top, bottom, shift);
            // The moved rows now show what they should; the row left behind is blank.
            for (int moved = first; moved <= last; ++moved) changed[moved] = false;
            const int left_behind = shift > 0 ? bottom : top;
            changed[left_behind] = !same_row(cells[left_behind], shown_[left_behind]);
            return;
        }
    }
}

void screen_writer::scroll_block(int top, int bottom, int shift) {
    pen_for_erasing();
    if (region_.length == 0 || region_top_ != top || region_bottom_ != bottom) {
        region_.length =
            static_cast<unsigned char>(expand_cap(caps_.csr, region_.text, sizeof region_.text, top, bottom));
        region_top_ = top;
        region_bottom_ = bottom;
    }
    append(region_.text, region_.length);
    forget_cursor();
    // The parameterised scroll moves the region wherever the cursor is; the plain one needs it on the
    // region's edge.
    if (shift > 0) {
        if (caps_.indn) {
            append(scroll_up_.text, scroll_up_.length);
        } else {
            move_to(bottom, 0);
            append_cap(caps_.ind);
        }
        std::memmove(shown_[top], shown_[top + 1],
                     sizeof(scrn_char) * cols * static_cast<std::size_t>(bottom - top));
    } else {
        if (caps_.rin) {
            append(scroll_down_.text, scroll_down_.length);
        } else {
            move_to(top, 0);
            append_cap(caps_.ri);
        }
        std::memmove(shown_[top + 1], shown_[top],
                     sizeof(scrn_char) * cols * static_cast<std::size_t>(bottom - top));
    }
    append(whole_region_.text, whole_region_.length);
    forget_cursor();
    for (scrn_char& c : shown_[shift > 0 ? bottom : top]) c = plain_blank;
}

void screen_writer::frame(const scrn_char (&cells)[25][80], int cursor_col, int cursor_row) {
    const bool was_valid = valid_;
    if (!valid_) repaint_from_clear();
    bool changed[rows];
    int changed_rows = 0;
    for (int r = 0; r < rows; ++r) changed_rows += changed[r] = !same_row(cells[r], shown_[r]);
    if (was_valid && changed_rows >= least_scrolled_rows) follow_scroll(cells, changed);
    for (int r = 0; r < rows; ++r)
        if (changed[r]) draw_row(r, cells[r]);
    move_to(cursor_row - 1, cursor_col - 1);
    // Each answer ends in the plain attributes, as the next one most often begins: a character
    // typed at a prompt goes out as that one byte.
    set_pen(pen{});
    set_line_drawing(false);
}

void screen_writer::notice(const std::vector<std::string>& lines) {
    set_pen(pen{});
    set_line_drawing(false);
    append_cap(caps_.clear);
    const std::size_t width = static_cast<std::size_t>(std::max(term_cols_ - 1, 0));
    for (int row = 0; row < std::min(static_cast<int>(lines.size()), term_rows_); ++row) {
        const std::string& line = lines[static_cast<std::size_t>(row)];
        if (line.empty()) continue;
        append_cap(caps_.cup, row, 0);
        append(line.data(), std::min(line.size(), width));  // short of the last column: no wrap
    }
    forget_cursor();
    valid_ = false;
}
