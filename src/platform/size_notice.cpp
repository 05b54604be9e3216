#include "platform/size_notice.h"

#include <cstring>

namespace size_notice {

namespace {

// A window made taller than the tmux client shows only part of itself, and the part shown follows the
// cursor: the identification line and the viewer's title go off the top. The rows have to come from the
// terminal tmux runs in.
const std::vector<std::string> tmux_rows_help = {
    "In tmux: the pane has the rows of the terminal outside, less the status line.",
    "Give that terminal 26 rows, or 25 rows and type: tmux set status off",
    "(A window made taller than that terminal, resize-window -y 25, hides rows.)",
};
// A pane split beside another is narrower than the terminal; zoomed, it has the whole window.
const std::vector<std::string> tmux_cols_help = {
    "The pane is as wide as the terminal outside, less any pane beside it:",
    "give that terminal 80 columns, or zoom the pane with Ctrl+B then z.",
};
const std::vector<std::string> other_help = {
    "Make the terminal window at least 80 columns wide and 25 rows high.",
};
const char* const keys_kept = "Keys typed meanwhile are kept for the screen when it comes back.";

bool set(const char* value) { return value && *value; }

// Breaks a line at blanks into lines of at most width characters (a word longer than that is cut).
void wrap_into(std::vector<std::string>& out, const std::string& line, std::size_t width) {
    if (line.empty()) {
        out.push_back(line);
        return;
    }
    std::string rest = line;
    while (rest.size() > width) {
        std::size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) cut = width;
        out.push_back(rest.substr(0, cut));
        rest.erase(0, cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(rest);
}

// The way to the size in the terminal it runs in, for what it lacks: rows, columns or both.
std::vector<std::string> help_for(host where, bool short_rows, bool short_cols) {
    const std::string want = short_rows && short_cols ? "80 columns and 25 rows"
                             : short_cols             ? "80 columns"
                                                      : "25 rows";
    switch (where) {
    case host::tmux: {
        if (!short_cols) return tmux_rows_help;
        std::vector<std::string> help = short_rows ? tmux_rows_help : std::vector<std::string>{};
        help.insert(help.end(), tmux_cols_help.begin(), tmux_cols_help.end());
        if (!short_rows) help.front() = "In tmux: t" + help.front().substr(1);
        return help;
    }
    case host::screen:
        return {"In screen: Ctrl+A then :height 25 80 and Enter, where the terminal outside can",
                "resize; else give the terminal screen runs in " + want +
                    (short_rows ? " (26 with a caption line)." : ".")};
    case host::xterm:
        return {"In xterm: drag the window to " + want + ", or start it as: xterm -geometry 80x25"};
    case host::other: break;
    }
    return other_help;
}

}  // namespace

host host_of(const char* tmux, const char* sty, const char* term) {
    if (set(tmux)) return host::tmux;
    if (set(sty)) return host::screen;
    if (set(term) && std::strncmp(term, "xterm", 5) == 0) return host::xterm;
    return host::other;
}

std::vector<std::string> lines(host where, int rows, int cols) {
    const std::vector<std::string> help = help_for(where, rows < 25, cols < 80);
    std::vector<std::string> text = {"TELVANIX needs 80 x 25; this terminal is " + std::to_string(cols) +
                                         " x " + std::to_string(rows) + ". Ctrl+C leaves.",
                                     ""};
    text.insert(text.end(), help.begin(), help.end());
    text.push_back("");
    text.push_back(keys_kept);
    // Short of the last column, so that no line wraps by itself.
    const std::size_t width = cols > 1 ? static_cast<std::size_t>(cols - 1) : 1;
    std::vector<std::string> out;
    for (const std::string& line : text) wrap_into(out, line, width);
    return out;
}

}  // namespace size_notice
