#include "toolkit/screen_store.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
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

// ==== writing it =========================================================================================
namespace {

using path_buf = char[PATH_MAX];
constexpr int max_link_hops = 40;  // as the kernel allows before it calls it a loop
constexpr int max_temp_attempts = 100;

// How the write went, and how many bytes the target took: a failure shows at the cell of the first
// byte it refused.
struct write_outcome {
    record_status status;
    int written;
};

// The bytes taken before the first failure; count when all went.
int write_all(int fd, const unsigned char* bytes, int count) {
    int done = 0;
    while (done < count) {
        ssize_t n = write(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<int>(n);
    }
    return done;
}

// The length of the directory part of path, its last slash included; 0 for the working directory.
std::size_t dir_length(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? static_cast<std::size_t>(slash - path + 1) : 0;
}

// Follows the symbolic links of the last component, as open would, so that the record goes to the
// file that the link designates and the link stays a link. False when the chain loops or is too long.
bool resolve_links(const char* name, path_buf& path) {
    if (std::snprintf(path, sizeof path, "%s", name) >= static_cast<int>(sizeof path)) return false;
    for (int hop = 0; hop < max_link_hops; ++hop) {
        struct stat info;
        if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return true;  // the caller looks again
        path_buf target;
        ssize_t n = readlink(path, target, sizeof target - 1);
        if (n < 0) return false;
        target[n] = '\0';
        std::size_t keep = target[0] == '/' ? 0 : dir_length(path);  // a relative link starts beside itself
        if (keep + n >= sizeof path) return false;
        std::memcpy(path + keep, target, n + 1);
    }
    return false;
}

// A file of our own beside path, created exclusively so that nothing else is written over.
int create_beside(const char* path, mode_t mode, path_buf& temp) {
    int dir = static_cast<int>(dir_length(path));
    for (int attempt = 0; attempt < max_temp_attempts; ++attempt) {
        int n = std::snprintf(temp, sizeof temp, "%.*s.telvanix-%ld-%d.tmp", dir, path,
                              static_cast<long>(getpid()), attempt);
        if (n >= static_cast<int>(sizeof temp)) return -1;
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A regular file is written whole beside its place and renamed over it only when it is complete and
// on the disk: a full disk or a size limit leaves the old file as it was, and a new name empty.
write_outcome write_file(const char* path, const struct stat* old, const unsigned char (&record)[record_bytes]) {
    path_buf temp;
    int fd = create_beside(path, old ? old->st_mode & 07777 : 0666, temp);
    if (fd < 0) return {record_status::cannot_open, 0};
    if (old) {
        // The new file takes the old one's owner and then its whole mode, which the umask narrowed
        // at the create (a change of owner clears set-id bits, so the mode comes second). Only root
        // may give a file away; a refusal leaves the file the user's own, which is no harm.
        if (fchown(fd, old->st_uid, old->st_gid) != 0) {}
        if (fchmod(fd, old->st_mode & 07777) != 0) {}
    }
    int written = write_all(fd, record, record_bytes);
    bool whole = written == record_bytes && fsync(fd) == 0;
    if (close(fd) != 0) whole = false;
    if (whole && rename(temp, path) == 0) return {record_status::written, written};
    unlink(temp);
    return {record_status::device_error, written};
}

// A character device such as a printer takes the bytes as they come. A terminal would take them over
// the program's own screen, so it is refused; the open does not wait (a serial line's carrier), and the
// check is made on what was opened.
write_outcome write_device(const char* path, const unsigned char (&record)[record_bytes]) {
    int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {record_status::cannot_open, 0};
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || isatty(fd)) {
        close(fd);
        return {record_status::cannot_open, 0};
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);  // a slow device is waited for
    int written = write_all(fd, record, record_bytes);
    bool whole = written == record_bytes;
    if (close(fd) != 0) whole = false;
    return {whole ? record_status::written : record_status::device_error, written};
}

write_outcome write_counted(const char* name, const unsigned char (&record)[record_bytes], bool replace) {
    path_buf path;
    if (name[0] == '\0' || !resolve_links(name, path)) return {record_status::cannot_open, 0};
    struct stat info;
    if (stat(path, &info) != 0) {
        // Only a missing last name is created: a missing directory or a path through a file is not.
        if (errno != ENOENT) return {record_status::cannot_open, 0};
        return write_file(path, nullptr, record);
    }
    if (S_ISCHR(info.st_mode)) return write_device(path, record);
    // A directory, a FIFO (whose open would wait for a reader), a socket, a disk: none takes a record.
    if (!S_ISREG(info.st_mode)) return {record_status::cannot_open, 0};
    if (!replace) return {record_status::exists, 0};
    // The rename would pass over a file that its own mode keeps from being written.
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return {record_status::cannot_open, 0};
    return write_file(path, &info, record);
}

}  // namespace

record_status write_record(const char* name, const unsigned char (&record)[record_bytes], bool replace) {
    return write_counted(name, record, replace).status;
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
    return write_counted(name, record, replace);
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
