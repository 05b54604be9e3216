// Turning what a terminal sends into the PC key codes the program reads: one table for the whole
// mapping. Printable ASCII is itself; Enter 13; Esc 27; Backspace 8 (from 127 or 8); Ctrl+J 10;
// extended keys as con::extended(scan); Alt+letter as Esc then the letter; any character outside ASCII
// as a code of 128 or more.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keys {

// PC scan codes of the extended keys.
enum scan : int {
    f1 = 59,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    home = 71,
    up = 72,
    pgup = 73,
    left = 75,
    right = 77,
    end = 79,
    down = 80,
    pgdn = 81,
    insert = 82,
    del = 83,
    f11 = 133,
    f12 = 134,
};

struct decoded {
    // complete: a key; partial: more bytes may still come to make a longer key; ignored: a whole
    // escape sequence of a key this program has no code for (Ctrl+Up, Shift+F3, ...), to be dropped.
    enum kind_t { complete, partial, ignored } kind;
    int key;     // for complete: the key (code or con::extended(scan))
    int length;  // for complete and ignored: the bytes it took
};

class key_decoder {
public:
    // The common forms of xterm, tmux/screen, rxvt and the Linux console.
    key_decoder();
    // A sequence the terminal description names; an empty or non-escape sequence is skipped.
    void add(const std::string& sequence, int key);
    // Every key the terminal's own description names, looked up by capability name ("kcuu1", "kf1",
    // ...) through describe, which gives nullptr for a capability the description lacks.
    void add_described_keys(const char* (*describe)(const char* capability));
    // Decodes the front of bytes[0, n), n >= 1. A partial answer means more bytes may complete a
    // longer key; with no_more set (the escape time is over) the bytes are taken as they stand.
    // utf8 says whether bytes from 0x80 up form UTF-8 characters or are codes of their own.
    decoded decode(const unsigned char* bytes, int n, bool no_more, bool utf8) const;

private:
    struct entry {
        std::string sequence;
        int key;
    };
    using const_range = std::pair<std::vector<entry>::const_iterator, std::vector<entry>::const_iterator>;
    // The entries whose sequence begins with prefix.
    const_range beginning_with(std::string_view prefix) const;
    std::vector<entry> table_;  // in the order of the sequences
};

// The PC scan code of Alt with a letter or digit, or 0 when there is none.
int alt_scan(unsigned char c);

}  // namespace keys
