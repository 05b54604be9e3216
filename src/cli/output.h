// The figures of one determination as the command prints them: one a line, or one JSON object.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_text.h"

namespace cli {

void print_text(std::FILE* out, const figures& r, method how);
void print_json(std::FILE* out, const figures& r, method how);
// Whatever the output stream still holds goes out now, so that a failure to write it is seen. Returns
// 0, or exit_status::io_failure after the one line that tells it.
int finish_output(std::FILE* out, std::FILE* err);
// The one line a failed write to standard output gives; returns exit_status::io_failure.
int write_failure(std::FILE* err);

// The lines a run over a log answers, on their way to the output. Read from regular files only, whose
// reads never wait, they go out in blocks of `block_bytes`; read from a pipe, a FIFO or a terminal, what
// has been answered goes out before each read that may wait, so that a live log's row is answered at
// once.
class answer_blocks {
public:
    static constexpr std::size_t block_bytes = 64 * 1024;
    answer_blocks(std::FILE* out, bool regular_input);
    answer_blocks(const answer_blocks&) = delete;
    answer_blocks& operator=(const answer_blocks&) = delete;
    // Each returns false when the output refused what was due to go out.
    bool add(std::string_view line) {
        std::memcpy(room(line.size()), line.data(), line.size());
        return took(line.size());
    }
    // Room for a line of up to `size` bytes after what is held, for it to be written in place; took()
    // then takes its `length` bytes, before anything else is added.
    char* room(std::size_t size) {
        if (room_ - used_ < size) grow(size);
        return held_.get() + used_;
    }
    bool took(std::size_t length) {
        used_ += length;
        return used_ < block_bytes || send();
    }
    // Before the next read: with no bytes read and waiting to be taken, a live input may make it wait.
    bool before_read(bool bytes_waiting) { return bytes_waiting || regular_input_ || send(); }
    // Everything held goes out, and the stream is flushed.
    bool send();

private:
    void grow(std::size_t size);

    std::FILE* out_;
    bool regular_input_;
    std::size_t room_ = block_bytes + 8 * 1024;  // a block and the line that fills it, mostly
    std::unique_ptr<char[]> held_;
    std::size_t used_ = 0;
};

// Whether every file named is a regular file ("-": the standard input `in`); false when one cannot be
// looked at (its open tells why).
bool only_regular_files(const std::vector<std::string>& files, std::FILE* in);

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
