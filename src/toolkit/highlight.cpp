/*
 * Turns blinking on or off cell by cell: both public calls share one loop, whose video reads and
 * writes act at the cursor, so each pass must place it first.
 */
#include "toolkit/highlight.h"

#include "toolkit/console.h"

namespace {

// Reads each cell through the video service and writes it back with its attribute changed.
void change_blink(int x, int y, int length, bool on) {
    for (int i = 0; i < length; ++i) {
        con::gotoxy(x + i, y);
        con::REGS regs{};
        regs.h.ah = 0x08;
        regs.h.bh = 0;
        con::int86(con::video_interrupt, &regs, &regs);
        unsigned char z = regs.h.ah;
        unsigned char ch = regs.h.al;
        regs = {};
        regs.h.ah = 0x09;
        regs.h.al = ch;
        // Only the blink bit differs, so the colours survive: with bit 7, attribute 0x07 becomes
        // 0x87 and goes back to 0x07.
        regs.h.bl = static_cast<unsigned char>(on ? (z | con::blink_bit) : (z & ~con::blink_bit));
        regs.h.bh = 0;
        regs.x.cx = 1;
        con::int86(con::video_interrupt, &regs, &regs);
    }
}

}  // namespace

void do_blink(int x, int y, int length) { change_blink(x, y, length, true); }
void un_blink(int x, int y, int length) { change_blink(x, y, length, false); }
