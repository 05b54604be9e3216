#include "cli/readings.h"

#include <cerrno>
#include <cstring>


namespace cli {

namespace {

// ==== reading CSV ========================================================================================
struct field {
    int begin, end;  // in the row's bytes
    bool quoted;
};

// Reads a CSV file one record at a time (RFC 4180): fields split by commas, a field in double quotes may
// hold commas, line ends and doubled quotes; a record ends at LF or CR LF outside quotes. The record's
// bytes are kept as they were read, without the line end, so that they can be written out unchanged.
class csv_reader {
public:
    explicit csv_reader(std::FILE* in) : in_(in) {}

    enum class got { record, end, read_error };
    got next();

    int line() const { return line_; }                  // where the record began, the first line being 1
    bool too_long() const { return overflow_; }          // more than max_row_bytes: its bytes are not kept
    bool open_quote() const { return open_quote_; }      // the file ended inside a quoted field
    bool blank() const { return count_ == 1 && used_ == 0; }
    int field_count() const { return count_; }          // only the first max_columns are kept
    const char* bytes() const { return row_; }
    int size() const { return used_; }
    // The field's value: without the quotes around it, a doubled quote as one. False when it does not
    // fit in size bytes with its terminator.
    bool value(int i, char* text, int size) const;
    // The field's bytes as they stood in the file.
    const char* raw(int i) const { return row_ + fields_[i].begin; }
    int raw_size(int i) const { return fields_[i].end - fields_[i].begin; }

private:
    static constexpr int buffer_bytes = 64 * 1024;

    int get() {
        if (pos_ == len_) {
            len_ = std::fread(buf_, 1, sizeof buf_, in_);
            pos_ = 0;
            if (len_ == 0) return EOF;
        }
        return buf_[pos_++];
    }
    void store(int c) {
        if (used_ < max_row_bytes)
            row_[used_++] = static_cast<char>(c);
        else
            overflow_ = true;
    }
    void end_field() {
        if (count_ < max_columns) fields_[count_] = {begin_, used_, quoted_};
        ++count_;
        begin_ = used_ + 1;  // after the comma that follows
        quoted_ = false;
    }
    void end_record();

    std::FILE* in_;
    unsigned char buf_[buffer_bytes];
    std::size_t pos_ = 0, len_ = 0;
    char row_[max_row_bytes];
    int used_ = 0;
    field fields_[max_columns];
    int count_ = 0;
    int begin_ = 0;
    bool quoted_ = false, overflow_ = false, open_quote_ = false;
    int next_line_ = 1, line_ = 0;
};

// The CR of a CR LF line end is not part of the last field.
void csv_reader::end_record() {
    if (used_ > 0 && row_[used_ - 1] == '\r') --used_;
    end_field();
}

csv_reader::got csv_reader::next() {
    used_ = count_ = begin_ = 0;
    quoted_ = overflow_ = open_quote_ = false;
    line_ = next_line_;
    enum class at { start, plain, quoted, closed } state = at::start;  // closed: a quote ended a quoted part
    for (bool empty = true;; empty = false) {
        int c = get();
        if (c == EOF) {
            if (std::ferror(in_)) return got::read_error;
            if (empty) return got::end;
            open_quote_ = state == at::quoted;
            end_record();
            return got::record;
        }
        if (c == '\n') ++next_line_;
        if (state != at::quoted) {
            if (c == '\n') {
                end_record();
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

bool csv_reader::value(int i, char* text, int size) const {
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
        if (n + 1 >= size) return false;
        text[n++] = c;
    }
    text[n] = '\0';
    return true;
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

// A record that cannot be read as a row of the file: reported, and false.
bool readable(const csv_reader& reader, std::FILE* err, int expected_fields) {
    int row = reader.line();
    if (reader.too_long())
        refuse(err, "row %d: longer than %d bytes", row, max_row_bytes);
    else if (reader.open_quote())
        refuse(err, "row %d: a quoted field is not closed", row);
    else if (expected_fields && reader.field_count() != expected_fields)
        refuse(err, "row %d: %d fields, the header has %d", row, reader.field_count(), expected_fields);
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
    if (got == csv_reader::got::end) return refuse(s.err, "%s: no header (the first line names the columns)", s.in_name);
    if (!readable(reader, s.err, 0)) return exit_status::refused;
    if (reader.blank()) return refuse(s.err, "row 1: the header is empty");
    if (reader.field_count() > max_columns) return refuse(s.err, "row 1: more than %d columns", max_columns);

    const char* m = name_of(s.c.how);
    for (int& column : s.column_of) column = -1;
    for (int j = 0; j < reader.field_count(); ++j) {
        char name[number_room];
        if (!reader.value(j, name, sizeof name)) continue;  // too long to be an input's name
        for (int i = 0; i < input_count; ++i) {
            input_info info = about(static_cast<input>(i));
            if (std::strcmp(name, info.column) != 0) continue;
            if (!takes(s.c.how, static_cast<input>(i)))
                return refuse(s.err, "row 1: column %s: not an input of --method %s", name, m);
            if (s.column_of[i] >= 0) return refuse(s.err, "row 1: column %s: given twice", name);
            if (s.c.text[i]) return refuse(s.err, "%s and column %s: give it one way", info.option, name);
            s.column_of[i] = j;
        }
    }
    for (input i : inputs_of(s.c.how)) {
        input_info info = about(i);
        if (s.c.text[index_of(i)] || s.column_of[index_of(i)] >= 0) continue;
        char what[64];
        std::snprintf(what, sizeof what, "%s or a column %s", info.option, info.column);
        return refuse_missing(s.err, s.c.how, what, info.range, info.unit);
    }
    s.header_fields = reader.field_count();

    out.bytes(reader.bytes(), reader.size());
    for (figure which : figures_of(s.c.how)) {
        out.text(",");
        out.text(info_of(which).key);
    }
    return 0;
}

// "row N", for a refusal's message.
struct row_name {
    explicit row_name(const csv_reader& reader) { std::snprintf(text, sizeof text, "row %d", reader.line()); }
    char text[32];
};

// One row's determination, written after its row; false when the row is refused (and reported).
bool determine_row(const csv_reader& reader, run_state& s, row_writer& out, figures& r) {
    determination d{s.c.how, s.c.nominal_kw, s.c.directional, {}};
    const char* names[input_count] = {};
    const char* texts[input_count] = {};
    char numbers[input_count][number_room];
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
        texts[k] = numbers[k];
        number_check why = number_check::not_a_number;
        if (reader.value(column, numbers[k], number_room))
            why = read_number(numbers[k], info.range, d.value[k]);
        else
            std::snprintf(numbers[k], number_room, "%.*s...", 40, reader.raw(column));
        if (why != number_check::ok) {
            print_refusal(s.err, row_name(reader).text, info.column, numbers[k], why, info.range, info.unit);
            return false;
        }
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
    csv_reader reader(in);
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
        if (!writer.end()) return write_failure(err);
        if (!r.within) s.outside = true;
    }
    if (s.refused) return exit_status::refused;
    return s.outside ? exit_status::outside : exit_status::within;
}

}  // namespace cli
