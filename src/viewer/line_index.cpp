#include "viewer/line_index.h"

#include <algorithm>

const char* buf_ptr = nullptr;
int line_ptr[max_lines];
long no_bytes = 0;
int line_count = 0;
int end = 0;

void build_line_index(const char* store, long size) {
    buf_ptr = store;
    line_count = 0;
    line_ptr[line_count++] = 0;
    const long scan_limit = std::min(size, max_scan_bytes);
    for (no_bytes = 0; no_bytes < scan_limit && buf_ptr[no_bytes] != end_of_text; ++no_bytes) {
        if (buf_ptr[no_bytes] != 0) continue;
        // A full index ends the text at this zero byte, so its last line still ends where it should.
        if (line_count == max_lines) break;
        line_ptr[line_count++] = static_cast<int>(no_bytes + 1);
    }
    end = line_count - 1;
    line_count = 0;
}
