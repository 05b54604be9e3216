// A terminal for tests: keys come from a script, the bell is counted, time is virtual.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/console.h"
#include "toolkit/terminal.h"

// Thrown when the program waits for a key and the script has none left: the scenario is over.
struct script_ended : std::runtime_error {
    script_ended() : std::runtime_error("the script ran out of keys") {}
};

class scripted_terminal final : public con::Terminal {
public:
    // Keys arrive one at a time, each when the program waits for a key: like a user who reads the
    // screen before typing. A group arrives as a whole (typed ahead): the program sees the rest of it
    // waiting when it takes the first.
    void type(const std::string& text);  // each character a key of its own
    void key(int code);                  // one key: a code or con::extended(scan)
    void group(std::initializer_list<int> codes);
    // Keys that arrive during the next pause (typed while the program waits out a delay).
    void during_pause(std::initializer_list<int> codes);

    int read_key(int timeout_ms) override;
    void show(const scrn_char (&cells)[25][80], int cursor_col, int cursor_row) override;
    void bell() override { ++bells; }
    void pause(unsigned ms) override;
    bool monochrome() const override { return mono; }

    bool keys_left() const { return !pending_.empty() || !arrived_.empty(); }

    int bells = 0;                  // bells sounded so far
    unsigned long long now_ms = 0;  // the virtual clock
    int shows = 0;                  // how often the screen was handed over
    bool mono = false;
    std::function<void()> on_show;  // called each time the screen is handed over
    // Called each time the program waits for a key and none has arrived yet, before the next one of
    // the script arrives: the screen is settled, so checks can look at it, and keys can be scripted
    // one at a time from what it shows.
    std::function<void()> on_wait;

private:
    struct burst {
        std::vector<int> keys;
        bool at_pause;
    };
    std::deque<burst> pending_;  // not arrived yet
    std::deque<int> arrived_;    // arrived, not yet read
};
