#include "cli/output.h"

#include <cerrno>
#include <csignal>
#include <cstring>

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
        if (info.yes_no)
            std::fprintf(out, ", \"%s\": %s", info.key, value[0] == 'y' ? "true" : "false");
        else
            std::fprintf(out, ", \"%s\": %.*s", info.key, n, value);
    }
    std::fputs("}\n", out);
}

int finish_output(std::FILE* out, std::FILE* err) {
    if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
    return write_failure(err);
}

int write_failure(std::FILE* err) {
    refuse(err, "standard output: %s", std::strerror(errno ? errno : EIO));
    return exit_status::io_failure;
}

size_limit_as_error::size_limit_as_error() {
    struct sigaction now {};
    taken_ = sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL;
    if (taken_) signal(SIGXFSZ, SIG_IGN);
}

size_limit_as_error::~size_limit_as_error() {
    if (taken_) signal(SIGXFSZ, SIG_DFL);
}

}  // namespace cli
