// Writing a file so that it is whole or not there: the record of a worksheet, saved at the screen or by
// the command line. Nothing here draws or asks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <sys/types.h>

enum class record_status { written, exists, cannot_open, write_failed };

struct write_outcome {
    record_status status;
    int written;  // the bytes the target took before a failure: the screen shows the failure at that cell
    int error;    // the errno of the failure, or 0 (see reason_of)
};

// Writes count bytes under name. An existing file is kept (exists) unless replace is true; and without
// replace no file is replaced even when one appears while the bytes are written: the final step itself
// refuses to replace. A regular file (a symbolic link is followed to it) is written beside its place and
// takes it only when whole and on the disk, so a failure leaves the old file as it was and no partial one;
// a file size limit makes the write fail rather than end the program, and an interrupt, a termination or a
// hang-up meanwhile removes the file beside before the program ends. A character device receives the
// bytes; a terminal, a FIFO, a directory or a block device is refused (cannot_open).
write_outcome write_durably(const char* name, const unsigned char* bytes, int count, bool replace);

// Why the write failed, as a message tells it: the system's reason ("Permission denied"), or what the
// name is when it is no file to write ("a terminal", "not a file or a printer").
const char* reason_of(const write_outcome& outcome);

// A file written as a stream, such as a page of unknown length, that is whole or not there as a record
// is: written beside its place and put there only when complete and on the disk; an existing file kept
// unless replace is true; a file size limit or a full disk a failed finish, with nothing left beside.
// Unlike a record, a symbolic link under the name is not followed: with replace the link itself gives
// way, and the file it names stays as it was. A character device (not a terminal) receives the bytes; a
// FIFO, a terminal, a directory is refused, also through a link.
class durable_stream {
public:
    durable_stream();
    ~durable_stream();  // a file beside that was never put in place is removed
    durable_stream(const durable_stream&) = delete;
    durable_stream& operator=(const durable_stream&) = delete;

    // What open would refuse, told without creating anything: written when it may go ahead.
    static write_outcome check(const char* name, bool replace);
    // The file the name stands for, when there is one (a link itself, not what it names).
    static bool identity(const char* name, dev_t& device, ino_t& inode);

    write_outcome open(const char* name, bool replace);
    std::FILE* stream() const;
    // The bytes written out, then the file in its place. written, or why it failed.
    write_outcome finish();

private:
    struct state;
    std::unique_ptr<state> state_;
};
