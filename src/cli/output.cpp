/*
 * Writes figures as text or JSON, and carries a long run's lines to the output in large blocks.
 * answer_blocks gathers lines in memory and send empties them past the stream's buffer. Failed
 * writes come back as a status or as false, and size_limit_as_error makes the file size limit one
 * of those failures.
 */
#include "cli/output.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace cli {

void print_text(std::FILE* out, const figures& r, method how) {
    for (figure which : figures_of(how)) {
        const figure_info& info = info_of(which);
        char value[figure_chars];
        int n = format_figure(which, r, value);
        std::fprintf(out, "%s: %.*s%s%s\n", info.label, n, value, *info.unit ? " " : "", info.unit);
    }
}

void print_json(std::FILE* out, const figures& r, method how) {
    std::fprintf(out, "{\"method\": \"%s\"", name_of(how));
    for (figure which : figures_of(how)) {
        const figure_info& info = info_of(which);
        char value[figure_chars];
        int n = format_figure(which, r, value);
        // A yes or no figure becomes a JSON boolean, judged by its first letter; the others go out
        // unquoted, as numbers.
        if (info.yes_no)
            std::fprintf(out, ", \"%s\": %s", info.key, value[0] == 'y' ? "true" : "false");
        else
            std::fprintf(out, ", \"%s\": %.*s", info.key, n, value);
    }
    std::fputs("}\n", out);
}

int finish_output(std::FILE* out, std::FILE* err) {
    // The flush alone is not enough: an earlier write may have failed and left only the stream's
    // error flag.
    if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
    return write_failure(err);
}

int write_failure(std::FILE* err) {
    refuse(err, "standard output: %s", std::strerror(errno ? errno : EIO));
    return exit_status::io_failure;
}

// held_ is sized from room_, which works because room_ is declared, and so initialised, before it.
answer_blocks::answer_blocks(std::FILE* out, bool regular_input)
    : out_(out), regular_input_(regular_input), held_(std::make_unique_for_overwrite<char[]>(room_)) {}

// With 60000 bytes held and a line of 20000, the new room is 60000 + 20000 + 65536 = 145536.
// Pointers got from room() before this are dead afterwards.
void answer_blocks::grow(std::size_t size) {
    room_ = used_ + size + block_bytes;
    auto larger = std::make_unique_for_overwrite<char[]>(room_);
    std::memcpy(larger.get(), held_.get(), used_);
    held_ = std::move(larger);
}

bool answer_blocks::send() {
    // A stream with a descriptor gets the block in one write (the C library would cut it at its own
    // buffer's size); what the stream itself held goes first.
    const int fd = fileno(out_);
    const char* const held = held_.get();
    bool ok = std::fflush(out_) == 0;
    if (fd < 0) {
        ok = ok && std::fwrite(held, 1, used_, out_) == used_ && std::fflush(out_) == 0;
    } else {
        for (std::size_t done = 0; ok && done < used_;) {
            ssize_t n = ::write(fd, held + done, used_ - done);
            // Interrupted before any byte was written: the same stretch is tried again.
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<std::size_t>(n);
        }
    }
    // Emptied after a failure too, so what was refused is not sent a second time.
    used_ = 0;
    return ok;
}

bool only_regular_files(const std::vector<std::string>& files, std::FILE* in) {
    for (const std::string& name : files) {
        struct stat about {};
        int fd = name == "-" ? fileno(in) : -1;
        if ((name == "-" ? (fd < 0 || fstat(fd, &about) != 0) : stat(name.c_str(), &about) != 0) ||
            !S_ISREG(about.st_mode))
            return false;
    }
    return true;
}

size_limit_as_error::size_limit_as_error() {
    struct sigaction now {};
    // A null new action only asks for the current one. The signal is taken over only from its
    // default, and only then put back.
    taken_ = sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL;
    if (taken_) signal(SIGXFSZ, SIG_IGN);
}

size_limit_as_error::~size_limit_as_error() {
    if (taken_) signal(SIGXFSZ, SIG_DFL);
}

}  // namespace cli
