// A small program on the real terminal layer, for the end-to-end tests of that layer: it runs through the
// same full-screen run as the program and shows what the layer does.
//   terminal_probe keys    shows the codes of the keys it reads (see below)
//   terminal_probe screen  shows sample glyphs and attributes and the video mode, then waits for keys
//   terminal_probe throw   fails with an exception at the first key
//   terminal_probe assert  fails an assertion at the first key
#undef NDEBUG
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/tty_terminal.h"
#include "toolkit/console.h"

namespace {

constexpr int group_end = '.';

void show_at(int row, const char* format, ...) __attribute__((format(printf, 2, 3)));
void show_at(int row, const char* format, ...) {
    char text[con::screen_cols + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    con::gotoxy(1, row);
    con::clreol();
    con::printf("%s", text);
}

// Row 1 says it is ready. Every code read (extended keys as 0 and the scan code) is added to row 2;
// "." ends a group: row 3 then shows "GROUP n: codes" and row 2 starts again. Row 4 counts every code
// and row 5 shows the last printable characters read, so that a long paste can be checked.
int show_keys() {
    show_at(1, "KEYS");
    std::string group, tail;
    long count = 0;
    for (int groups = 1;;) {
        int code = con::getch();
        ++count;
        if (code >= 32 && code < 127) tail += static_cast<char>(code);
        if (tail.size() > 70) tail.erase(0, 1);
        if (code == group_end) {
            show_at(3, "GROUP %d:%s", groups++, group.c_str());
            group.clear();
        } else {
            group += ' ';
            group += std::to_string(code);
        }
        show_at(2, "%s", group.c_str());
        show_at(4, "COUNT %ld", count);
        show_at(5, "TAIL %s", tail.c_str());
    }
}

void put_cell(int col, int row, unsigned char ch, unsigned char attr) {
    (*con::screen_addr())[row - 1][col - 1] = {ch, attr};
}

// Row 1: the shade band, the arrows and a blinking cell as the viewer shows them. Row 2: one letter in
// each attribute of the program (N 0x07, R 0x70, U 0x01, F 0xF0, B 0x0F, K 0x87), each followed by a
// blank. Row 3: the video mode the video service reports.
int show_screen() {
    const unsigned char band[] = {0xB1, 0xB1, 0x18, 0xB1, 0x19, 0xB1};
    for (int i = 0; i < 6; ++i) put_cell(1 + i, 1, band[i], 0x07);
    put_cell(8, 1, 0xB1, 0xF0);
    struct sample {
        char letter;
        unsigned char attr;
    } samples[] = {{'N', 0x07}, {'R', 0x70}, {'U', 0x01}, {'F', 0xF0}, {'B', 0x0F}, {'K', 0x87}};
    for (int i = 0; i < 6; ++i) put_cell(1 + 2 * i, 2, samples[i].letter, samples[i].attr);
    con::REGS r{};
    r.h.ah = 0x0F;
    con::int86(con::video_interrupt, &r, &r);
    show_at(3, "MODE %d", r.h.al);
    con::gotoxy(1, 25);
    for (;;) con::getch();
}

int fail_by_exception() {
    show_at(1, "THROW AT THE NEXT KEY");
    con::getch();
    throw std::runtime_error("the probe fails on purpose");
}

int fail_an_assertion() {
    show_at(1, "ASSERT AT THE NEXT KEY");
    int key = con::getch();
    assert(key == -1 && "the probe fails on purpose");
    return 0;
}

struct mode {
    const char* name;
    int (*run)();
};
constexpr mode modes[] = {{"keys", show_keys},
                          {"screen", show_screen},
                          {"throw", fail_by_exception},
                          {"assert", fail_an_assertion}};

}  // namespace

int main(int argc, char** argv) {
    for (const mode& m : modes)
        if (argc == 2 && std::strcmp(argv[1], m.name) == 0) return run_full_screen(m.run);
    std::fprintf(stderr, "usage: terminal_probe keys|screen|throw|assert\n");
    return 2;
}
