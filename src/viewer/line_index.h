// The viewer's line index: where each line of the text being viewed begins, and which line is at the
// top of the page.
#pragma once

constexpr int max_lines = 2000;          // entries of the index
constexpr long max_scan_bytes = 0xFFF0;  // the scan never reads further than this
constexpr char end_of_text = 3;          // the byte that ends the text

struct line_index {
    const char* buf_ptr = nullptr;  // start of the text being viewed
    int line_ptr[max_lines] = {};   // entry k: offset from buf_ptr of the first byte of line k
    long no_bytes = 0;              // after the build: offset of the end of the readable text
    // While the index is built, the number of line starts so far; afterwards the top line of the
    // page, which the paging keys and the search move.
    int line_count = 0;
    int end = 0;  // index of the last line
};

// The viewer's index, rebuilt at each opening.
extern line_index lines;

// Indexes the store of size bytes: every zero byte ends a line, the byte 3 ends the text.
// The scan also stops at the store's end, after 65,520 bytes, and when the index is full.
void build_line_index(const char* store, long size);
