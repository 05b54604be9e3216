// The entry point: the command line, then the menu full-screen on the real terminal.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "cli/command_text.h"
#include "cli/determine.h"
#include "cli/limits.h"
#include "cli/output.h"
#include "cli/profile_command.h"
#include "cli/review_command.h"
#include "platform/tty_terminal.h"
#include "shell/menu.h"
#include "toolkit/identity.h"

namespace {

constexpr const char* usage =
    "usage: telvanix [--help | --version | determine|review|limits|profile OPTIONS]";

void print_help() {
    std::printf(
        "%s\n\n"
        "TELVANIX determines the operating power of an AM broadcast station (47 CFR 73.51):\n"
        "direct method by RF power meter, direct method by RF current and resistance,\n"
        "and indirect method by plate voltage x plate current x F. It runs full-screen\n"
        "in an 80 x 25 terminal and is driven from the keyboard.\n\n"
        "  -h, --help     show this text and exit\n"
        "  -V, --version  show the version line and exit\n\n"
        "The same determination without the screen, for scripts and logged readings\n"
        "(telvanix determine --help tells every option):\n\n",
        usage);
    std::fputs(determine_usage, stdout);
    std::printf("\nThe weekly review of a station's log, and the current card for the transmitter:\n\n");
    std::fputs(review_usage, stdout);
    std::fputs(limits_usage, stdout);
    std::printf("\nA starting profile for a station's log:\n\n");
    std::fputs(profile_usage, stdout);
    std::printf("\nExamples:\n");
    std::fputs(determine_examples, stdout);
}

void print_version() { std::printf("%s\n", version_line); }

struct top_option {
    const char* short_name;
    const char* long_name;
    void (*print)();
};
constexpr top_option top_options[] = {{"-h", "--help", print_help}, {"-V", "--version", print_version}};

// The subcommands, each with the arguments after its name.
struct subcommand {
    const char* name;
    int (*run)(int argc, char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);
};
constexpr subcommand subcommands[] = {{"determine", determine_command},
                                      {"review", review_command},
                                      {"limits", limits_command},
                                      {"profile", profile_command}};

// A usage error: the line that names it, then the usage line.
int usage_error(const char* what, std::string_view arg) {
    std::fprintf(stderr, "telvanix: %s %s\n%s\n", what, cli::shown(arg).c_str(), usage);
    return cli::exit_status::refused;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) return run_full_screen(main_menu);
    std::string_view first = argv[1];
    for (const subcommand& c : subcommands)
        if (first == c.name) {
            // Whatever a log or a profile asks of the memory, running out of it is one line, not an abort.
            try {
                return c.run(argc - 2, argv + 2, stdin, stdout, stderr);
            } catch (const std::bad_alloc&) {
                std::fflush(stdout);
                std::fputs("telvanix: out of memory\n", stderr);
                return cli::exit_status::io_failure;
            }
        }
    for (const top_option& o : top_options)
        if (first == o.short_name || first == o.long_name) {
            if (argc > 2) return usage_error("unexpected argument", argv[2]);
            std::signal(SIGXFSZ, SIG_IGN);  // past a file size limit the write fails, and is told
            o.print();
            return cli::finish_output(stdout, stderr);
        }
    return usage_error(first.starts_with("-") ? "unknown option" : "unknown command", first);
}
