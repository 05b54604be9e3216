// The one door to the outside world. The console hands its cells to a Terminal just before it waits, and
// takes key codes from it. The program uses the real one (src/platform/); the tests use a scripted one.
#pragma once

struct scrn_char;

namespace con {

// An extended key (cursor keys, function keys, Alt+letter) arrives from the terminal as one value
// carrying its PC scan code; the console turns it into the two codes 0 and scan.
constexpr int extended(int scan) { return 0x100 | scan; }
constexpr bool is_extended(int key) { return (key & 0x100) != 0; }
constexpr int no_key = -1;

class Terminal {
public:
    virtual ~Terminal() = default;
    // The next key: a code 0..255, or extended(scan). A negative timeout waits for ever; otherwise
    // no_key comes back when nothing arrived within timeout_ms milliseconds.
    virtual int read_key(int timeout_ms) = 0;
    // Show the 25 x 80 cells and the cursor (1-based column and row).
    virtual void show(const scrn_char (&cells)[25][80], int cursor_col, int cursor_row) = 0;
    // Sound the bell (it may wait for the next show to go out with the screen).
    virtual void bell() = 0;
    // Wait ms milliseconds.
    virtual void pause(unsigned ms) = 0;
    // True when the terminal shows no colours: the video mode is then the monochrome one.
    virtual bool monochrome() const = 0;
};

}  // namespace con
