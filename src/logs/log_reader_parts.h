// What the log reader's files share: the open file, the long layout's group of one time stamp, and
// the few helpers each of them uses. For the log reader's own files alone.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include "logs/log_reader.h"
#include "logs/same_bytes.h"

namespace logs {

struct log_reader::open_file {
    open_file(std::string shown_name, int descriptor, bool owned)
        : name(std::move(shown_name)), fd(descriptor), close_it(owned), bytes(descriptor), reader(bytes) {}
    ~open_file() {
        if (close_it) ::close(fd);
    }
    std::string name;
    int fd;
    bool close_it;
    fd_source bytes;
    record_reader reader;
};

namespace reader_parts {

using logs::same_bytes;  // the reader's files name it among their parts

}  // namespace reader_parts

// The long layout: the readings of one time stamp, gathered from its rows.
struct log_reader::group {
    bool active = false;
    std::string time_text, mode_text, status_text, offset_text;
    long long line = 0;
    enum class state { none, number, gap } got[rule::input_count] = {};
    double value[rule::input_count] = {};
    std::string refusal;  // the first row of it that was refused: its whole message
    const char* fix = nullptr;
    std::vector<tower_reading> towers;
    // The time fields of its first row as they stand in it: a row that carries them byte for byte is
    // of this time stamp, without joining and trimming them again.
    std::string time_fields;
    std::size_t first_time_field = 0;  // the first field's bytes of time_fields
    // Its stamp, once read with time_format: where the next time stamp begins, and for its row.
    bool stamp_read = false, stamp_ok = false;
    wall_time stamp{};
    void start(long long first_line) {
        active = true;
        stamp_read = false;
        for (tower_reading& t : towers) t = {};
        line = first_line;
        mode_text.clear();
        status_text.clear();
        offset_text.clear();
        for (auto& g : got) g = state::none;
        refusal.clear();
        fix = nullptr;
    }
    void keep_time_fields(const record_reader& r, const int (&at)[2]) {
        time_fields.clear();
        first_time_field = 0;
        if (at[0] < 0) return;
        time_fields = r.field(at[0]);
        first_time_field = time_fields.size();
        if (at[1] >= 0) time_fields += r.field(at[1]);
    }
    bool has_time_fields(const record_reader& r, const int (&at)[2]) const {
        if (at[0] < 0) return false;
        const std::string_view first = r.field(at[0]);
        if (first.size() != first_time_field) return false;
        // The time of day first: it is what changes from one time stamp to the next.
        if (at[1] >= 0) {
            const std::string_view second = r.field(at[1]);
            if (second.size() != time_fields.size() - first_time_field ||
                !reader_parts::same_bytes(second.data(), time_fields.data() + first_time_field,
                                          second.size()))
                return false;
        }
        return reader_parts::same_bytes(first.data(), time_fields.data(), first.size());
    }
};

namespace reader_parts {

// A field as a message shows it: escaped, and cut when long.
std::string shown(std::string_view field);

// The option that gives an input: --rf-current for rf_current.
std::string option_of(rule::input i);

// What a record's fault is, as a message says it.
const char* fault_text(record_reader::fault f);

// The row made empty, for the record at `line` of `file`.
void clear(log_row& row, const char* file, long long line);

// `size` bytes from `from` to `to`, the two runs apart. A date, a time of day or the two joined are 4 to
// 32 bytes, copied here as two words or two blocks of sixteen (the second overlapping the first) without
// a call to memcpy; longer or shorter runs are memcpy's.
inline void copy_bytes(char* to, const char* from, std::size_t size) {
    struct sixteen {
        char bytes[16];
    };
    const auto two_words = [&](auto w) {
        auto last = w;
        std::memcpy(&w, from, sizeof w);
        std::memcpy(&last, from + size - sizeof w, sizeof w);
        std::memcpy(to, &w, sizeof w);
        std::memcpy(to + size - sizeof w, &last, sizeof w);
    };
    if (size >= 8 && size <= 16)
        two_words(std::uint64_t{});
    else if (size > 16 && size <= 32)
        two_words(sixteen{});
    else if (size >= 4 && size < 8)
        two_words(std::uint32_t{});
    else
        std::memcpy(to, from, size);
}

// `text` written over what `into` held, in its own buffer (`text` lying elsewhere): assign() takes a
// general path that costs more than the copy itself for the short texts a row keeps.
inline void copy_over(std::string& into, std::string_view text) {
    into.resize(text.size());
    copy_bytes(into.data(), text.data(), text.size());
}

// A record that cannot be a row of the log: why, or "".
std::string why_unreadable(const record_reader& r, int header_fields, int needed_fields);
// Nearly every record is whole and has its fields: that is told where it is read, and no text is made.
inline std::string unreadable(const record_reader& r, int header_fields, int needed_fields) {
    if (r.problem() == record_reader::fault::none && (!header_fields || r.field_count() == header_fields) &&
        r.field_count() >= needed_fields)
        return {};
    return why_unreadable(r, header_fields, needed_fields);
}

// A log without a header and without a delimiter in the profile: the one that splits its first row
// into the most fields.
void choose_delimiter(record_reader& r);

}  // namespace reader_parts

}  // namespace logs
