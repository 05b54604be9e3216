// The entry point: the command line, then the menu full-screen on the real terminal.
#include <cstdio>
#include <cstring>

#include "cli/determine.h"
#include "cli/limits.h"
#include "cli/review_command.h"
#include "platform/tty_terminal.h"
#include "toolkit/identity.h"
#include "shell/menu.h"

namespace {

constexpr const char* usage = "usage: telvanix [--help | --version | determine OPTIONS | review OPTIONS | limits OPTIONS]";

void print_help() {
    std::printf("%s\n\n"
                "TELVANIX determines the operating power of an AM broadcast station (47 CFR 73.51):\n"
                "direct method by RF power meter, direct method by RF current and resistance,\n"
                "and indirect method by plate voltage x plate current x F. It runs full-screen\n"
                "in an 80 x 25 terminal and is driven from the keyboard.\n\n"
                "  --help     show this text and exit\n"
                "  --version  show the version line and exit\n\n"
                "The same determination without the screen, for scripts and logged readings\n"
                "(telvanix determine --help tells every option):\n\n",
                usage);
    std::fputs(determine_usage, stdout);
    std::printf("\nThe weekly review of a station's log, and the current card for the transmitter:\n\n");
    std::fputs(review_usage, stdout);
    std::fputs(limits_usage, stdout);
    std::printf("\nExamples:\n");
    std::fputs(determine_examples, stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "determine") == 0)
            return determine_command(argc - 2, argv + 2, stdin, stdout, stderr);
        if (std::strcmp(argv[1], "limits") == 0) return limits_command(argc - 2, argv + 2, stdin, stdout, stderr);
        if (std::strcmp(argv[1], "review") == 0) return review_command(argc - 2, argv + 2, stdin, stdout, stderr);
        if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
            print_help();
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::printf("%s\n", version_line);
            return 0;
        }
        std::fprintf(stderr, "%s\n", usage);
        return 2;
    }
    return run_full_screen(main_menu);
}
