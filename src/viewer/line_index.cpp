#include "viewer/line_index.h"

#include <algorithm>

line_index lines;

void build_line_index(const char* store, long size) {
    line_index& x = lines;
    x.buf_ptr = store;
    x.line_count = 0;
    x.line_ptr[x.line_count++] = 0;
    const long scan_limit = std::min(size, max_scan_bytes);
    for (x.no_bytes = 0; x.no_bytes < scan_limit && x.buf_ptr[x.no_bytes] != end_of_text; ++x.no_bytes) {
        if (x.buf_ptr[x.no_bytes] != 0) continue;
        // A full index ends the text at this zero byte, so its last line still ends where it should.
        if (x.line_count == max_lines) break;
        x.line_ptr[x.line_count++] = static_cast<int>(x.no_bytes + 1);
    }
    x.end = x.line_count - 1;
    x.line_count = 0;
}
