// Code page 437 as the terminal shows it.
#pragma once

namespace glyphs {

// The Unicode character that shows each code page 437 byte; byte 0 shows as a blank.
extern const char32_t cp437[256];

// The code page 437 byte for a typed Unicode character, or 0 when the code page has none.
unsigned char from_unicode(char32_t c);

// A plain ASCII stand-in for bytes that a terminal without the glyph, and without a line-drawing
// character for it, can still show.
char ascii_stand_in(unsigned char b);

}  // namespace glyphs
