// The viewer's line index: where each line of the text being viewed begins.
#pragma once

constexpr int max_lines = 2000;         // entries of the index
constexpr long max_scan_bytes = 0xFFF0;  // the scan never reads further than this
constexpr char end_of_text = 3;          // the byte that ends the text

extern const char* buf_ptr;      // start of the text being viewed
extern int line_ptr[max_lines];  // entry k: offset from buf_ptr of the first byte of line k
extern long no_bytes;            // after the build: offset of the end of the readable text
extern int line_count;           // after the build: the top line of the page, 0
extern int end;                  // index of the last line

// Indexes the store of size bytes: every zero byte ends a line, the byte 3 ends the text.
// The scan also stops at the store's end, after 65,520 bytes, and when the index is full.
void build_line_index(const char* store, long size);
