#include "cli/readings.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace cli {

namespace {

// ==== reading CSV ========================================================================================
struct field {
    int begin, end;  // in the row's bytes
    bool quoted;
};

// The bytes of the input as they come. A stream with a descriptor is read with read(2), which returns
// what is there rather than waiting for a whole buffer; before a read that would wait, the output is
// flushed, so that a row's line is out as soon as the row is in. Other streams (one in memory) are read
// through the C library.
class byte_source {
public:
    byte_source(std::FILE* in, std::FILE* out) : in_(in), out_(out), fd_(fileno(in)) {}

    // At least one more byte in buf[len..]; false at the end of the input or on an error (failed()).
    bool more(unsigned char* buf, std::size_t& len, std::size_t room) {
        if (fd_ < 0) {
            std::size_t n = std::fread(buf + len, 1, room - len, in_);
            len += n;
            if (n == 0) failed_ = std::ferror(in_) != 0;
            return n > 0;
        }
        if (!ready()) std::fflush(out_);
        for (;;) {
            ssize_t n = read(fd_, buf + len, room - len);
            if (n > 0) {
                len += static_cast<std::size_t>(n);
                return true;
            }
            if (n < 0 && errno == EINTR) continue;
            failed_ = n < 0;
            return false;
        }
    }
    bool failed() const { return failed_; }

private:
    bool ready() const {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 0) != 0;  // an error is left to the read to tell
    }

    std::FILE* in_;
    std::FILE* out_;
    int fd_;
    bool failed_ = false;
};

// Reads a CSV file one record at a time (RFC 4180): fields split by commas, a field in double quotes may
// hold commas, line ends and doubled quotes; a record ends at LF, CR LF or CR alone outside quotes. A
// UTF-8 byte order mark before the header is skipped. The record's bytes are kept as they were read,
// without the line end, so that they can be written out unchanged. Counters are bounded by what is
// kept: a record of more than max_row_bytes or max_columns keeps nothing more once it passes them.
class csv_reader {
public:
    csv_reader(std::FILE* in, std::FILE* out) : source_(in, out) {}

    enum class got { record, end, read_error };
    got next();

    long long line() const { return line_; }        // where the record began, the first line being 1
    bool too_long() const { return overflow_; }      // more than max_row_bytes: its bytes are not kept
    bool too_wide() const { return count_ > max_columns; }  // its fields past max_columns are not kept
    bool open_quote() const { return open_quote_; }  // the file ended inside a quoted field
    bool blank() const { return count_ == 1 && used_ == 0; }
    int field_count() const { return count_; }
    const char* bytes() const { return row_; }
    int size() const { return used_; }
    // The field's value: without the quotes around it, a doubled quote as one, in text. Its length, or -1
    // when it does not fit in size bytes.
    int value(int i, char* text, int size) const;
    // The field's bytes as they stood in the file.
    std::string_view raw(int i) const {
        return {row_ + fields_[i].begin, static_cast<std::size_t>(fields_[i].end - fields_[i].begin)};
    }

private:
    static constexpr int buffer_bytes = 64 * 1024;
    static constexpr unsigned char byte_order_mark[] = {0xef, 0xbb, 0xbf};

    int get() {
        if (pos_ == len_) {
            pos_ = len_ = 0;
            if (!source_.more(buf_, len_, sizeof buf_)) return EOF;
        }
        return buf_[pos_++];
    }
    void skip_byte_order_mark();
    void store(int c) {
        if (count_ > max_columns) return;
        if (used_ < max_row_bytes)
            row_[used_++] = static_cast<char>(c);
        else
            overflow_ = true;
    }
    void end_field() {
        if (count_ < max_columns) fields_[count_] = {begin_, used_, quoted_};
        if (count_ <= max_columns) ++count_;
        begin_ = used_ + 1;  // after the comma that follows
        quoted_ = false;
    }
    // A line end counts once, CR LF as one.
    void count_line(int c) {
        if (c == '\r' || (c == '\n' && !after_cr_)) ++next_line_;
        after_cr_ = c == '\r';
    }

    byte_source source_;
    unsigned char buf_[buffer_bytes];
    std::size_t pos_ = 0, len_ = 0;
    char row_[max_row_bytes];
    int used_ = 0;
    field fields_[max_columns];
    int count_ = 0;
    int begin_ = 0;
    bool quoted_ = false, overflow_ = false, open_quote_ = false;
    bool started_ = false, after_cr_ = false;
    long long next_line_ = 1, line_ = 0;
};

// The mark is looked for in the first bytes, which are waited for: a header is longer than it.
void csv_reader::skip_byte_order_mark() {
    started_ = true;
    while (len_ < sizeof byte_order_mark && source_.more(buf_, len_, sizeof buf_)) {}
    if (len_ >= sizeof byte_order_mark && std::memcmp(buf_, byte_order_mark, sizeof byte_order_mark) == 0)
        pos_ = sizeof byte_order_mark;
}

csv_reader::got csv_reader::next() {
    if (!started_) skip_byte_order_mark();
    used_ = count_ = begin_ = 0;
    quoted_ = overflow_ = open_quote_ = false;
    enum class at { start, plain, quoted, closed } state = at::start;  // closed: a quote ended a quoted part
    for (bool empty = true;; empty = false) {
        int c = get();
        if (c == '\n' && after_cr_ && empty) {  // the LF of a CR LF that ended the record before
            after_cr_ = false;
            c = get();
        }
        if (empty) line_ = next_line_;
        if (c == EOF) {
            if (source_.failed()) return got::read_error;
            if (empty) return got::end;
            open_quote_ = state == at::quoted;
            end_field();
            return got::record;
        }
        count_line(c);
        if (state != at::quoted) {
            if (c == '\n' || c == '\r') {
                end_field();
                return got::record;
            }
            if (c == ',') {
                end_field();
                store(c);
                state = at::start;
                continue;
            }
        }
        switch (state) {
        case at::start:
            state = c == '"' ? at::quoted : at::plain;
            quoted_ = state == at::quoted;
            break;
        case at::plain: break;
        case at::quoted:
            if (c == '"') state = at::closed;
            break;
        case at::closed: state = c == '"' ? at::quoted : at::plain; break;  // "" is a quote in the field
        }
        store(c);
    }
}

int csv_reader::value(int i, char* text, int size) const {
    const field& f = fields_[i];
    int n = 0;
    bool inside = false;
    for (int k = f.begin; k < f.end; ++k) {
        char c = row_[k];
        if (f.quoted && c == '"') {
            if (inside && k + 1 < f.end && row_[k + 1] == '"') {
                ++k;
            } else {
                inside = !inside;
                continue;
            }
        }
        if (n == size) return -1;
        text[n++] = c;
    }
    return n;
}

// ==== writing CSV ========================================================================================
// One output row: the input row as it was read, then the figures; written at once, and only when the
// whole row was determined.
class row_writer {
public:
    explicit row_writer(std::FILE* out) : out_(out) {}
    void bytes(const char* b, int n) {
        std::memcpy(line_ + used_, b, n);
        used_ += n;
    }
    void text(const char* t) { bytes(t, static_cast<int>(std::strlen(t))); }
    // False when the output stream refused it.
    bool end() {
        line_[used_++] = '\n';
        bool ok = std::fwrite(line_, 1, used_, out_) == static_cast<std::size_t>(used_);
        used_ = 0;
        return ok;
    }

private:
    static constexpr int figures_room = 1024;  // the figures of any method with their commas
    std::FILE* out_;
    char line_[max_row_bytes + figures_room];
    int used_ = 0;
};

// ==== the determinations =================================================================================
constexpr int number_room = 256;  // a longer field is no number

struct run_state {
    const row_constants& c;
    const char* in_name;
    std::FILE* err;
    int column_of[input_count];  // the header's column of each input, or -1
    int header_fields = 0;
    bool refused = false, outside = false;
};

// "row N", for a refusal's message.
struct row_name {
    explicit row_name(const csv_reader& reader) { std::snprintf(text, sizeof text, "row %lld", reader.line()); }
    char text[32];
};

// A record that cannot be read as a row of the file: reported, and false.
bool readable(const csv_reader& reader, std::FILE* err, int expected_fields) {
    row_name name(reader);
    const char* row = name.text;
    if (reader.too_long())
        refuse(err, "%s: longer than %d bytes", row, max_row_bytes);
    else if (reader.open_quote())
        refuse(err, "%s: a quoted field is not closed", row);
    else if (reader.too_wide())
        refuse(err, "%s: more than %d fields", row, max_columns);
    else if (expected_fields && reader.field_count() != expected_fields)
        refuse(err, "%s: %d fields, the header has %d", row, reader.field_count(), expected_fields);
    else
        return true;
    return false;
}

// The header: which column gives which input. Returns 0, or the exit status of the usage error.
int read_header(csv_reader& reader, run_state& s, row_writer& out) {
    csv_reader::got got = reader.next();
    if (got == csv_reader::got::read_error) {
        refuse(s.err, "%s: %s", s.in_name, std::strerror(errno ? errno : EIO));
        return exit_status::io_failure;
    }
    if (got == csv_reader::got::end)
        return refuse(s.err, "%s: no header (the first line names the columns)", s.in_name);
    if (!readable(reader, s.err, 0)) return exit_status::refused;
    if (reader.blank()) return refuse(s.err, "row 1: the header is empty");

    const char* m = name_of(s.c.how);
    for (int& column : s.column_of) column = -1;
    for (int j = 0; j < reader.field_count(); ++j) {
        char text[number_room];
        int length = reader.value(j, text, sizeof text);
        if (length < 0) continue;  // too long to be an input's name
        std::string_view name(text, length);
        if (name.find('\0') != std::string_view::npos)
            return refuse(s.err, "row 1: column %s: a NUL byte in its name", shown(name).c_str());
        for (int i = 0; i < input_count; ++i) {
            input_info info = about(static_cast<input>(i));
            if (name != info.column) continue;
            if (!takes(s.c.how, static_cast<input>(i)))
                return refuse(s.err, "row 1: column %s: not an input of --method %s", info.column, m);
            if (s.column_of[i] >= 0) return refuse(s.err, "row 1: column %s: given twice", info.column);
            if (s.c.text[i]) return refuse(s.err, "%s and column %s: give it one way", info.option, info.column);
            s.column_of[i] = j;
        }
    }
    for (input i : inputs_of(s.c.how)) {
        input_info info = about(i);
        if (s.c.text[index_of(i)] || s.column_of[index_of(i)] >= 0) continue;
        std::string what = std::string(info.option) + " or a column " + info.column;
        return refuse_missing(s.err, s.c.how, what.c_str(), info);
    }
    s.header_fields = reader.field_count();

    out.bytes(reader.bytes(), reader.size());
    for (figure which : figures_of(s.c.how)) {
        out.text(",");
        out.text(info_of(which).key);
    }
    return 0;
}

// One row's determination, written after its row; false when the row is refused (and reported).
bool determine_row(const csv_reader& reader, run_state& s, row_writer& out, figures& r) {
    determination d{s.c.how, s.c.nominal_kw, s.c.directional, {}};
    const char* names[input_count] = {};
    const char* texts[input_count] = {};
    char numbers[input_count][number_room + 1];
    for (input i : inputs_of(s.c.how)) {
        int k = index_of(i);
        input_info info = about(i);
        if (s.c.text[k]) {
            names[k] = info.option;
            texts[k] = s.c.text[k];
            d.value[k] = s.c.value[k];
            continue;
        }
        int column = s.column_of[k];
        names[k] = info.column;
        int length = reader.value(column, numbers[k], number_room);
        std::string_view text(numbers[k], length < 0 ? 0 : length);
        number_check why = length < 0 ? number_check::not_a_number : read_number(text, info, d.value[k]);
        if (why != number_check::ok) {
            // A field too long for a number is shown by its start.
            std::string shown_text =
                length < 0 ? std::string(reader.raw(column).substr(0, 40)) + "..." : std::string(text);
            print_refusal(s.err, row_name(reader).text, info.column, shown_text, why, info);
            return false;
        }
        numbers[k][length] = '\0';
        texts[k] = numbers[k];
    }
    r = determine(d);
    if (r.missing != no_result::none) {
        print_no_result(s.err, row_name(reader).text, r, names, texts);
        return false;
    }
    out.bytes(reader.bytes(), reader.size());
    for (figure which : figures_of(s.c.how)) {
        char value[figure_chars];
        int n = format_figure(which, r, value);
        out.text(",");
        out.bytes(value, n);
    }
    return true;
}

int write_failure(std::FILE* err) {
    refuse(err, "standard output: %s", std::strerror(errno ? errno : EIO));
    return exit_status::io_failure;
}

}  // namespace

int run_readings(const row_constants& constants, std::FILE* in, const char* in_name, std::FILE* out,
                 std::FILE* err) {
    csv_reader reader(in, out);
    row_writer writer(out);
    run_state s{constants, in_name, err, {}};
    if (int status = read_header(reader, s, writer)) return status;
    if (!writer.end()) return write_failure(err);
    for (;;) {
        csv_reader::got got = reader.next();
        if (got == csv_reader::got::end) break;
        if (got == csv_reader::got::read_error) {
            refuse(err, "%s: %s", in_name, std::strerror(errno ? errno : EIO));
            return exit_status::io_failure;
        }
        if (reader.blank()) continue;
        figures r;
        if (!readable(reader, err, s.header_fields) || !determine_row(reader, s, writer, r)) {
            s.refused = true;
            continue;
        }
        // A flush while the input waited may have failed: the next row is not read for an output gone.
        if (!writer.end() || std::ferror(out)) return write_failure(err);
        if (!r.within) s.outside = true;
    }
    if (s.refused) return exit_status::refused;
    return s.outside ? exit_status::outside : exit_status::within;
}

}  // namespace cli
