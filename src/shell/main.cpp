// The entry point: the command line, the real terminal, then the menu.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <unistd.h>

#include "platform/curses_terminal.h"
#include "shell/identity.h"
#include "shell/menu.h"
#include "toolkit/console.h"

namespace {

constexpr const char* usage = "usage: telvanix [--help | --version]";

void print_help() {
    std::printf("%s\n\n"
                "TELVANIX determines the operating power of an AM broadcast station (47 CFR 73.51):\n"
                "direct method by RF power meter, direct method by RF current and resistance,\n"
                "and indirect method by plate voltage x plate current x F. It runs full-screen\n"
                "in an 80 x 25 terminal and is driven from the keyboard.\n\n"
                "  --help     show this text and exit\n"
                "  --version  show the version line and exit\n",
                usage);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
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
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "telvanix: standard input and output must be a terminal\n");
        return 1;
    }

    curses_terminal terminal;
    std::string why;
    if (!terminal.open(why)) {
        std::fprintf(stderr, "telvanix: %s\n", why.c_str());
        return 1;
    }
    con::attach(&terminal);
    con::reset();
    int status = 1;
    try {
        status = main_menu();
    } catch (const terminal_gone&) {
        status = 1;
    } catch (const std::exception& e) {
        curses_terminal::restore();
        std::fprintf(stderr, "telvanix: %s\n", e.what());
        return 1;
    }
    curses_terminal::restore();
    return status;
}
