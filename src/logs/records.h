// The first stage of reading a log: bytes into records. A record is one line of a delimited text file
// (RFC 4180 quoting: a field in double quotes may hold delimiters, line ends and doubled quotes), its
// line end being LF, CR LF or a CR alone. Records are read one at a time into fixed buffers, and the
// bytes are taken as they arrive, so that a live log is answered at once.
#pragma once

#include <cstddef>
#include <string_view>

namespace logs {

// The longest record kept, without its line end, and the most fields a record may have.
constexpr int max_record_bytes = 64 * 1024;
constexpr int max_fields = 1024;

// Where the bytes come from.
class byte_source {
public:
    virtual ~byte_source() = default;
    // Up to `room` bytes; 0 at the end; -1 on a failure, errno telling why. Returns what there is
    // rather than waiting for `room` bytes.
    virtual long read(char* into, std::size_t room) = 0;
};

// A file descriptor, read with read(2): a pipe gives each row as soon as it is written.
class fd_source final : public byte_source {
public:
    explicit fd_source(int fd) : fd_(fd) {}
    long read(char* into, std::size_t room) override;

private:
    int fd_;
};

class memory_source final : public byte_source {
public:
    explicit memory_source(std::string_view bytes) : left_(bytes) {}
    long read(char* into, std::size_t room) override;

private:
    std::string_view left_;
};

// The delimiters a log may use; before the log's own is known, any of them ends a field.
constexpr char any_delimiter = 0;
constexpr std::string_view delimiters = ",;\t";

class record_reader {
public:
    explicit record_reader(byte_source& in) : in_(in) { buf_[0] = end_mark; }
    record_reader(const record_reader&) = delete;
    record_reader& operator=(const record_reader&) = delete;

    enum class got { record, end, read_error };
    got next();

    // What makes the record unreadable, if anything. Its bytes are not kept past the limit. A NUL byte
    // is told only where nothing else is wrong: the record splits around it as around any other byte.
    enum class fault { none, too_long, too_many_fields, open_quote, nul };
    fault problem() const { return fault_ == fault::none && nul_ ? fault::nul : fault_; }

    long long line() const { return line_; }  // where the record began, the first line being 1
    std::string_view bytes() const { return {record_, static_cast<std::size_t>(used_)}; }
    bool blank() const { return used_ == 0; }

    // The delimiter that ends a field, any_delimiter while it is not yet known. The current record is
    // split again by it.
    void use_delimiter(char delimiter);
    char delimiter() const { return delimiter_; }
    int field_count() const { return count_; }
    // The field's value: without the quotes around it, a doubled quote as one.
    std::string_view field(int i) const {
        return {base_ + fields_[i].begin, static_cast<std::size_t>(fields_[i].size)};
    }

    // True when bytes already read wait to be taken: the next record then comes without waiting. The
    // LF of a CR LF whose CR ended the record is no such byte: a live log's row is answered before it.
    bool pending() const { return pos_ + (after_cr_ && pos_ < len_ && buf_[pos_] == '\n' ? 1 : 0) < len_; }

private:
    static constexpr int buffer_bytes = 64 * 1024;
    struct span {
        int begin, size;
    };

    int get();
    void store(int c);
    void mark_stops();
    bool plain_line();
    [[gnu::noinline]] got byte_by_byte();
    void split();
    bool split_plain();
    bool ends_field(char c) const {
        return delimiter_ == any_delimiter ? delimiters.find(c) != std::string_view::npos : c == delimiter_;
    }

    byte_source& in_;
    // Sixteen bytes more than are read into it: a block of sixteen loaded at any byte read lies within.
    // The byte after those read is always end_mark, a line end, so that the reading of a whole line
    // meets a stop there and no block is cut short at the end.
    static constexpr char end_mark = '\n';
    char buf_[buffer_bytes + 16];
    long pos_ = 0, len_ = 0;
    bool at_start_ = true;   // a byte order mark before the first record is skipped
    bool after_cr_ = false;  // a LF right after a CR is the same line end
    char row_[max_record_bytes];
    int used_ = 0;
    const char* record_ = row_;      // the record's bytes: row_, or where a plain line stands in buf_
    char values_[max_record_bytes];  // the fields unquoted, for a record with quotes
    const char* base_ = row_;        // where the fields are: record_, or values_
    // The bytes the one-pass reading of a plain line stops at: LF, CR, a quote, NUL, the delimiter
    // (every one of them while it is not known).
    enum class stop : unsigned char { none, field_end, other };
    stop stops_[256];
    bool stops_marked_ = false;
    span fields_[max_fields];
    int count_ = 0;
    fault fault_ = fault::none;
    bool nul_ = false;
    char delimiter_ = any_delimiter;
    long long next_line_ = 1, line_ = 0;
};

}  // namespace logs
