#include "toolkit/screen_store.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/prompt.h"

screen_type pushed_scrn = {};

void push_scrn() {
    con::window(1, 1, 80, 25);
    con::gettext(1, 1, 80, 25, pushed_scrn);
}

void pop_scrn() { con::puttext(1, 1, 80, 25, pushed_scrn); }

namespace {

// The name as typed, without the blanks that fill it out to its limit.
void trim_name(const char* buf, char* name) {
    int len = save_name_limit;
    while (len > 0 && buf[len - 1] == ' ') --len;
    for (int i = 0; i < len; ++i) name[i] = buf[i];
    name[len] = '\0';
}

unsigned char char_under_cursor() {
    con::REGS regs{};
    regs.h.ah = 0x08;
    regs.h.bh = 0;
    con::int86(con::video_interrupt, &regs, &regs);
    return regs.h.al;
}

// One screen row as it goes to the file: its 80 characters read from the cells, then CR LF.
void read_row(int y, unsigned char* line) {
    for (int x = 1; x <= 80; ++x) {
        con::gotoxy(x, y);
        line[x - 1] = char_under_cursor();
    }
    line[80] = 13;
    line[81] = 10;
}

bool write_all(int fd, const unsigned char* bytes, int count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<int>(n);
    }
    return true;
}

// What the device has not taken yet can still fail: a regular file is synced, and the close is checked.
bool finish(int fd) {
    struct stat info;
    bool ok = true;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

save_result save_scrn_to_disk() {
    int row = con::wherey();
    con::gotoxy(1, row);
    con::clreol();
    con::printf("%s", save_prompt);

    char buf[save_name_limit + 1];
    get_kybrd(buf, save_name_limit);
    if (buf[0] == ' ') return save_result::cancelled;

    con::gotoxy(1, row);
    con::clreol();
    char name[save_name_limit + 1];
    trim_name(buf, name);
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        con::printf(cannot_save_format, buf);
        beep();
        return save_result::failed;
    }

    // Each row goes out in one unbuffered write, so a failure shows on the row being saved.
    for (int y = 1; y <= saved_rows; ++y) {
        unsigned char line[saved_line_bytes];
        read_row(y, line);
        if (!write_all(fd, line, saved_line_bytes)) {
            con::printf("%s", device_error);
            beep();
            close(fd);
            return save_result::failed;
        }
    }
    if (!finish(fd)) {
        // Only the close found the failure: the rows are all read, so the message goes on the command line.
        con::gotoxy(1, cmd_row);
        con::clreol();
        con::printf("%s", device_error);
        beep();
        return save_result::failed;
    }
    return save_result::saved;
}
