// Writing a file so that it is whole or not there: the record of a worksheet, saved at the screen or by
// the command line. Nothing here draws or asks.
#pragma once

#include <cstddef>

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
