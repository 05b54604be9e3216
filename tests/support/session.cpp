/*
 * Puts the shared console on a scripted terminal for the life of a session, runs program code on
 * it, and reads the screen's cells back as text or attributes.
 */
#include "session.h"

#include <cstdio>

session::session() {
    con::reset();
    con::attach(&term);
}

// Runs before term is destroyed, so the console is not left attached to a dead terminal.
session::~session() { con::attach(nullptr); }

bool session::run(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const script_ended&) {
        // Only the end of the script is absorbed; other exceptions go on to the caller.
        return false;
    }
}

std::string session::row(int r) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s += static_cast<char>(ch(c, r));
    return s;
}

std::string session::row_trimmed(int r) {
    std::string s = row(r);
    // On a blank row nothing is found, npos + 1 wraps to 0, and the whole string is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string session::screen_text() {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += row_trimmed(r) + "\n";
    return s;
}

unsigned char session::ch(int col, int row) { return (*con::screen_addr())[row - 1][col - 1].ch; }
unsigned char session::attr(int col, int row) { return (*con::screen_addr())[row - 1][col - 1].attr; }

std::string session::attrs(int col, int row, int len) {
    std::string s;
    char hex[4];
    for (int i = 0; i < len; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", attr(col + i, row));
        if (i) s += ' ';
        s += hex;
    }
    return s;
}
