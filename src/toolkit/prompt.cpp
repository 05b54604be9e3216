#include "toolkit/prompt.h"

#include "toolkit/console.h"

namespace {
constexpr int key_enter = 13;
constexpr int key_esc = 27;
constexpr int key_backspace = 8;

void erase_last() { con::printf("\b \b"); }
}  // namespace

void beep() { con::printf("\a"); }

void rev_printf(const char* text) {
    con::textattr(con::reverse_attr);
    con::cputs(text);
    con::textattr(con::normal_attr);
}

void clr_cmd_line() {
    con::gotoxy(1, cmd_row);
    con::clreol();
}

void clr_kybrd() {
    while (con::kbhit()) con::getch();
}

int read_line(char* buf, int limit) {
    int n = 0;
    for (;;) {
        int k = con::getch();
        if (k == key_enter) return n;
        if (k == key_esc) return 0;
        if (n == limit) {
            if (k == key_backspace) {
                --n;
                erase_last();
            } else {
                beep();  // a full line; the scan code of an extended key comes back as a key of its own
            }
            continue;
        }
        if (k == key_backspace) {
            if (n > 0) {
                --n;
                erase_last();
            }
        } else if (k == 0) {
            con::getch();  // an extended key has no effect below the limit
        } else if (is_text_char(k)) {
            con::printf("%c", k);
            buf[n++] = static_cast<char>(k);
        }
        // other control codes and codes from 128 up are ignored
    }
}

void blank_fill(char* buf, int used, int width) {
    for (int i = used; i < width; ++i) buf[i] = ' ';
    buf[width] = '\0';
}

void get_kybrd(char* buf, int limit) { blank_fill(buf, read_line(buf, limit), limit); }

bool ask_yes(const char* question) {
    clr_cmd_line();
    beep();
    rev_printf(question);
    signed char key = static_cast<signed char>(con::getche());
    return key == 'Y' || key == 'y';
}

void clr_top() {
    for (int y = 2; y <= cmd_row; ++y) {
        con::gotoxy(1, y);
        con::clreol();
    }
}
