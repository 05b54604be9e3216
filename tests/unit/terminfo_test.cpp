// Parameterised terminal strings expanded by the program itself: the same bytes as the terminfo
// library's own interpreter gives, on every terminal the program is used with.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "platform/terminfo.h"

#include <term.h>  // last: its capability macros would clash with the program's names

namespace {

// What tiparm makes of a string, without its padding, as the program sends it.
std::string reference(const char* cap, int p1, int p2) {
    std::string out;
    for (const char* p = tiparm(cap, p1, p2); p && *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = p;
            while (*close && *close != '>') ++close;
            if (*close) {
                p = close;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

TEST(terminfo, parameters_expand_as_the_terminfo_library_expands_them) {
    const char* terminals[] = {"xterm-256color", "xterm",        "screen", "screen-256color",
                               "tmux-256color",  "vt100",        "vt220",  "linux",
                               "rxvt",           "rxvt-unicode", "ansi",   "putty",
                               "st-256color"};
    const char* caps[] = {"cup", "csr",  "cud", "cuu",   "cub",   "cuf", "hpa",
                          "vpa", "indn", "rin", "setaf", "setab", "rep"};
    const std::pair<int, int> params[] = {{0, 0},  {1, 0},    {9, 10}, {23, 79},
                                          {24, 7}, {99, 100}, {7, 3},  {'x', 80}};
    int compared = 0;
    for (const char* name : terminals) {
        int err = 0;
        if (setupterm(name, STDOUT_FILENO, &err) != 0) continue;  // not installed here
        TERMINAL* description = cur_term;
        for (const char* cap_name : caps) {
            const char* cap = tigetstr(cap_name);
            if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) continue;
            for (auto [p1, p2] : params) {
                char out[128];
                std::size_t n = expand_cap(cap, out, sizeof out, p1, p2);
                EXPECT_EQ(std::string(out, n), reference(cap, p1, p2))
                    << name << " " << cap_name << " " << p1 << "," << p2;
                ++compared;
            }
        }
        del_curterm(description);
    }
    EXPECT_GT(compared, 0) << "no terminal description to compare with";
}

}  // namespace
