// The explanatory text of the information viewer: the rule's wording and the notes on using the
// program, as rows of exactly 80 printable characters, each ended by one zero byte, and an end-marker
// row (the byte 3). Line k begins at byte 81 * k.
#pragma once

constexpr int text_rows = 232;
constexpr int text_row_bytes = 81;
extern const char text[text_rows][text_row_bytes];
// The viewer's title: "+++ Determining DIRECT/INDIRECT AM POWER +++", then zero bytes.
extern const char title[80];
