#include "toolkit/screen_store.h"

#include "toolkit/prompt.h"

screen_type pushed_scrn = {};

void push_scrn() {
    con::window(1, 1, 80, 25);
    con::gettext(1, 1, 80, 25, pushed_scrn);
}

void pop_scrn() { con::puttext(1, 1, 80, 25, pushed_scrn); }

// ==== the record =========================================================================================
namespace {

unsigned char char_under_cursor() {
    con::REGS regs{};
    regs.h.ah = 0x08;
    regs.h.bh = 0;
    con::int86(con::video_interrupt, &regs, &regs);
    return regs.h.al;
}

}  // namespace

void export_record(unsigned char (&record)[record_bytes]) {
    unsigned char* line = record;
    for (int y = 1; y <= saved_rows; ++y, line += saved_line_bytes) {
        for (int x = 1; x <= 80; ++x) {
            con::gotoxy(x, y);
            line[x - 1] = char_under_cursor();
        }
        line[80] = 13;
        line[81] = 10;
    }
}

// ==== the save on the screen =============================================================================
namespace {

// The screen and the cursor as the save found them.
struct screen_before {
    screen_type cells;
    int col, row;
};

// The name as typed, without the blanks that fill it out to its limit.
void trim_name(const char* buf, char* name) {
    int len = save_name_limit;
    while (len > 0 && buf[len - 1] == ' ') --len;
    for (int i = 0; i < len; ++i) name[i] = buf[i];
    name[len] = '\0';
}

void clear_row(int row) {
    con::gotoxy(1, row);
    con::clreol();
}

// The name prompt on row; false when the user typed no name.
bool ask_name(int row, char (&buf)[save_name_limit + 1]) {
    clear_row(row);
    con::printf("%s", save_prompt);
    get_kybrd(buf, save_name_limit);
    if (buf[0] == ' ') return false;  // Enter on an empty line, Esc, or a leading blank
    clear_row(row);
    return true;
}

write_outcome save_screen_as(const char* name, bool replace) {
    unsigned char record[record_bytes];
    export_record(record);
    return write_durably(name, record, record_bytes, replace);
}

// The cell whose byte the device refused; a row's CR LF belong to its last cell.
void goto_record_byte(int offset) {
    int col = offset % saved_line_bytes + 1;
    con::gotoxy(col > 80 ? 80 : col, offset / saved_line_bytes + 1);
}

// The message is on the screen: it stays readable with the bell, then the screen is put back as it was,
// so that nothing of the message reaches a later save. Keys typed meanwhile answer no question.
save_result fail(const screen_before& before) {
    beep();
    con::delay(failed_save_hold_ms);
    clr_kybrd();
    con::puttext(1, 1, 80, 25, before.cells);
    con::gotoxy(before.col, before.row);
    return save_result::failed;
}

}  // namespace

save_result save_scrn_to_disk() {
    screen_before before;
    con::gettext(1, 1, 80, 25, before.cells);
    before.col = con::wherex();
    before.row = con::wherey();
    int row = before.row;

    char buf[save_name_limit + 1];
    char name[save_name_limit + 1];
    write_outcome out;
    for (;;) {
        if (!ask_name(row, buf)) return save_result::cancelled;
        trim_name(buf, name);
        out = save_screen_as(name, false);
        if (out.status != record_status::exists) break;
        // An existing file is replaced only on a yes; a no keeps it and asks for another name.
        if (ask_yes(replace_question)) {
            clear_row(row);
            out = save_screen_as(name, true);
            break;
        }
    }

    if (out.status == record_status::written) return save_result::saved;
    if (out.status == record_status::cannot_open) {
        clear_row(row);
        con::printf(cannot_save_format, buf);
    } else {
        if (out.written < record_bytes) {
            goto_record_byte(out.written);
        } else {
            // Only the flush or the close found it, when every cell was read: the command line says it.
            clear_row(row);
        }
        con::printf("%s", device_error);
    }
    return fail(before);
}
