// What the program shows in place of its screen while the terminal is smaller than 80 x 25: how to get
// the rows, or the columns, in the terminal it runs in, and how to leave. Pure text, so that it can be
// read in a test.
#pragma once

#include <string>
#include <vector>

namespace size_notice {

// The terminal the program runs in, as far as it matters for getting one more row.
enum class host { xterm, tmux, screen, other };

// From the environment: tmux and screen name themselves in TMUX and STY (set inside them whatever TERM
// says); otherwise TERM. Any of them may be null.
host host_of(const char* tmux, const char* sty, const char* term);

// The notice's lines for a terminal of rows x cols, broken at blanks to fit short of its last column.
std::vector<std::string> lines(host where, int rows, int cols);

}  // namespace size_notice
