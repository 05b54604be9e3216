// The terminal description, read once from terminfo (libtinfo). Only terminfo.cpp sees <term.h>,
// whose capability macros (lines, bell, columns, ...) would clash with ordinary names elsewhere.
#pragma once

#include "platform/screen_writer.h"

struct terminal_description {
    terminal_caps caps;             // what drawing uses
    const char* smcup = nullptr;    // enter and leave the full-screen (alternate) screen
    const char* rmcup = nullptr;
    const char* enacs = nullptr;    // make the line-drawing set available
    const char* cnorm = nullptr;    // the cursor as it normally shows
    bool colours = false;           // can set foreground and background from the PC palette
    int rows = 0, cols = 0;         // the size it states, for when the terminal tells none
};

// Reads the description of $TERM for the terminal on fd. False when TERM names none.
bool read_terminal_description(int fd, terminal_description& d);

// A string capability by its terminfo name (the keys the terminal sends), or nullptr.
const char* terminfo_string(const char* name);
