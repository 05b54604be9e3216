// The figures of one determination as the command prints them: one a line, or one JSON object.
#pragma once

#include <cstdio>

#include "cli/determination.h"

namespace cli {

void print_text(std::FILE* out, const figures& r, method how);
void print_json(std::FILE* out, const figures& r, method how);
// Whatever the output stream still holds goes out now, so that a failure to write it is seen. Returns
// 0, or exit_status::io_failure after the one line that tells it.
int finish_output(std::FILE* out, std::FILE* err);
// The one line a failed write to standard output gives; returns exit_status::io_failure.
int write_failure(std::FILE* err);

// A write past the file size limit fails (EFBIG), to be reported, rather than end the command without a
// word; whoever ignores or handles the signal already keeps that.
class size_limit_as_error {
public:
    size_limit_as_error();
    ~size_limit_as_error();
    size_limit_as_error(const size_limit_as_error&) = delete;
    size_limit_as_error& operator=(const size_limit_as_error&) = delete;

private:
    bool taken_;
};

}  // namespace cli
