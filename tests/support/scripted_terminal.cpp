/*
 * Feeds scripted keys through two queues: a burst waits in pending_ until a blocking read or a
 * pause moves it whole into arrived_, from which read_key() takes single codes.
 */
#include "scripted_terminal.h"

void scripted_terminal::type(const std::string& text) {
    for (unsigned char c : text) pending_.push_back({{c}, false});
}

void scripted_terminal::key(int code) { pending_.push_back({{code}, false}); }

void scripted_terminal::group(std::initializer_list<int> codes) { pending_.push_back({codes, false}); }

void scripted_terminal::during_pause(std::initializer_list<int> codes) { pending_.push_back({codes, true}); }

int scripted_terminal::read_key(int timeout_ms) {
    if (arrived_.empty() && timeout_ms < 0) {
        // Called before the script is checked for its end, so the callback can still add the key
        // that this wait will get.
        if (on_wait) on_wait();
        if (pending_.empty()) throw script_ended();
        for (int k : pending_.front().keys) arrived_.push_back(k);
        pending_.pop_front();
    }
    // A read with a timeout does not advance the script: it sees only keys that have already
    // arrived.
    if (arrived_.empty()) return con::no_key;
    int k = arrived_.front();
    arrived_.pop_front();
    return k;
}

void scripted_terminal::show(const scrn_char (&)[25][80], int, int) {
    ++shows;
    if (on_show) on_show();
}

void scripted_terminal::pause(unsigned ms) {
    now_ms += ms;
    if (!pending_.empty() && pending_.front().at_pause) {
        for (int k : pending_.front().keys) arrived_.push_back(k);
        pending_.pop_front();
    }
}
