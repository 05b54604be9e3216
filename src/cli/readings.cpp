#include "cli/readings.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cli/output.h"

namespace cli {

namespace {

// ==== reading CSV ========================================================================================
using logs::record_reader;

// The bytes of the input as they come. A stream with a descriptor is read with read(2), which returns
// what is there rather than waiting for a whole buffer; other streams (one made in memory) are read
// through the C library.
class stream_source final : public logs::byte_source {
public:
    explicit stream_source(std::FILE* in) : in_(in) {
        if (int fd = fileno(in); fd >= 0) fd_.emplace(fd);
    }
    long read(char* into, std::size_t room) override {
        if (fd_.has_value()) return fd_->read(into, room);
        std::size_t n = std::fread(into, 1, room, in_);
        if (n > 0 || !std::ferror(in_)) return static_cast<long>(n);
        if (errno == 0) errno = EIO;
        return -1;
    }

private:
    std::FILE* in_;
    std::optional<logs::fd_source> fd_;
};

// ==== writing CSV ========================================================================================
// One output row: the input row as it was read, then the figures; written at once, and only when the
// whole row was determined.
class row_writer {
public:
    explicit row_writer(answer_blocks& out) : out_(out) {}
    void bytes(std::string_view b) {
        std::memcpy(line_ + used_, b.data(), b.size());
        used_ += static_cast<int>(b.size());
    }
    // False when the output stream refused it.
    bool end() {
        line_[used_++] = '\n';
        bool ok = out_.add({line_, static_cast<std::size_t>(used_)});
        used_ = 0;
        return ok;
    }

private:
    static constexpr int figures_room = 1024;  // the figures of any method with their commas
    answer_blocks& out_;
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
    explicit row_name(const record_reader& reader) { std::snprintf(text, sizeof text, "row %lld", reader.line()); }
    char text[32];
};

// A record that cannot be read as a row of the file: reported, and false. A NUL byte is refused where it
// stands, in a column's name or in a number.
bool readable(const record_reader& reader, std::FILE* err, int expected_fields) {
    const record_reader::fault fault = reader.problem();
    const bool fields_differ = expected_fields && reader.field_count() != expected_fields;
    if ((fault == record_reader::fault::none || fault == record_reader::fault::nul) && !fields_differ) return true;
    // Only a refused row is named.
    row_name name(reader);
    const char* row = name.text;
    switch (fault) {
    case record_reader::fault::too_long: refuse(err, "%s: longer than %d bytes", row, max_row_bytes); return false;
    case record_reader::fault::open_quote: refuse(err, "%s: a quoted field is not closed", row); return false;
    case record_reader::fault::too_many_fields: refuse(err, "%s: more than %d fields", row, max_columns); return false;
    case record_reader::fault::none:
    case record_reader::fault::nul: break;
    }
    refuse(err, "%s: %d fields, the header has %d", row, reader.field_count(), expected_fields);
    return false;
}

// The header: which column gives which input. Returns 0, or the exit status of the usage error.
int read_header(record_reader& reader, run_state& s, row_writer& out) {
    record_reader::got got = reader.next();
    if (got == record_reader::got::read_error) {
        refuse(s.err, "%s: %s", s.in_name, std::strerror(errno ? errno : EIO));
        return exit_status::io_failure;
    }
    if (got == record_reader::got::end)
        return refuse(s.err, "%s: no header (the first line names the columns)", s.in_name);
    if (!readable(reader, s.err, 0)) return exit_status::refused;
    if (reader.blank()) return refuse(s.err, "row 1: the header is empty");

    const char* m = name_of(s.c.how);
    for (int& column : s.column_of) column = -1;
    for (int j = 0; j < reader.field_count(); ++j) {
        std::string_view name = reader.field(j);
        if (name.size() > number_room) continue;  // too long to be an input's name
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

    out.bytes(reader.bytes());
    for (figure which : figures_of(s.c.how)) {
        out.bytes(",");
        out.bytes(info_of(which).key);
    }
    return 0;
}

// One row's determination, written after its row; false when the row is refused (and reported).
bool determine_row(const record_reader& reader, run_state& s, row_writer& out, figures& r) {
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
        std::string_view text = reader.field(column);
        bool too_long = text.size() > number_room;
        number_check why = too_long ? number_check::not_a_number : read_number(text, info, d.value[k]);
        if (why != number_check::ok) {
            // A field too long for a number is shown by its start.
            std::string shown_text = too_long ? std::string(text.substr(0, 40)) + "..." : std::string(text);
            print_refusal(s.err, row_name(reader).text, info.column, shown_text, why, info);
            return false;
        }
        std::memcpy(numbers[k], text.data(), text.size());
        numbers[k][text.size()] = '\0';
        texts[k] = numbers[k];
    }
    r = determine(d);
    if (r.missing != no_result::none) {
        print_no_result(s.err, row_name(reader).text, r, names, texts);
        return false;
    }
    out.bytes(reader.bytes());
    for (figure which : figures_of(s.c.how)) {
        char value[figure_chars];
        int n = format_figure(which, r, value);
        out.bytes(",");
        out.bytes({value, static_cast<std::size_t>(n)});
    }
    return true;
}

}  // namespace

int run_readings(const row_constants& constants, std::FILE* in, const char* in_name, std::FILE* out,
                 std::FILE* err) {
    stream_source source(in);
    record_reader reader(source);
    reader.use_delimiter(',');
    answer_blocks answers(out, only_regular_files({"-"}, in));
    row_writer writer(answers);
    run_state s{constants, in_name, err, {}};
    if (int status = read_header(reader, s, writer)) return status;
    if (!writer.end()) return write_failure(err);
    for (;;) {
        // What is written is out before a read that may wait: a row's line follows its row at once.
        if (!answers.before_read(reader.pending())) return write_failure(err);
        record_reader::got got = reader.next();
        if (got == record_reader::got::end) break;
        if (got == record_reader::got::read_error) {
            int why = errno ? errno : EIO;
            if (!answers.send()) return write_failure(err);  // the rows answered before it stand
            refuse(err, "%s: %s", in_name, std::strerror(why));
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
    if (!answers.send()) return write_failure(err);
    if (s.refused) return exit_status::refused;
    return s.outside ? exit_status::outside : exit_status::within;
}

}  // namespace cli
