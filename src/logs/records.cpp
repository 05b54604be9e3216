#include "logs/records.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace logs {

long fd_source::read(char* into, std::size_t room) {
    for (;;) {
        ssize_t n = ::read(fd_, into, room);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

long memory_source::read(char* into, std::size_t room) {
    std::size_t n = room < left_.size() ? room : left_.size();
    std::memcpy(into, left_.data(), n);
    left_.remove_prefix(n);
    return static_cast<long>(n);
}

namespace {
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
}

int record_reader::get() {
    if (pos_ == len_) {
        len_ = in_.read(buf_, sizeof buf_);
        pos_ = 0;
        if (len_ <= 0) {
            int status = len_ < 0 ? -2 : EOF;
            len_ = 0;
            return status;
        }
        if (at_start_) {
            at_start_ = false;
            // A pipe written a byte at a time brings the mark over several reads: while what came is
            // the start of one, the rest is waited for. A failure is told by the read after it.
            while (static_cast<std::size_t>(len_) < byte_order_mark.size() &&
                   byte_order_mark.starts_with(std::string_view(buf_, len_))) {
                long more = in_.read(buf_ + len_, sizeof buf_ - len_);
                if (more <= 0) break;
                len_ += more;
            }
            if (std::string_view(buf_, len_).starts_with(byte_order_mark)) pos_ = byte_order_mark.size();
            if (pos_ == len_) return get();
        }
    }
    return static_cast<unsigned char>(buf_[pos_++]);
}

void record_reader::store(int c) {
    if (c == '\0') nul_ = true;
    if (used_ < max_record_bytes) {
        row_[used_++] = static_cast<char>(c);
    } else {
        fault_ = fault::too_long;
    }
}

void record_reader::mark_stops() {
    for (stop& s : stops_) s = stop::none;
    for (unsigned char c : {'\n', '\r', '"', '\0'}) stops_[c] = stop::other;
    if (delimiter_ == any_delimiter)
        for (char d : delimiters) stops_[static_cast<unsigned char>(d)] = stop::field_end;
    else
        stops_[static_cast<unsigned char>(delimiter_)] = stop::field_end;
    stops_marked_ = true;
}

// Most lines of a log have no quote, no CR but the one before its LF, and no NUL. Such a line already in
// the buffer is read in one pass that finds its end and splits its fields, and is used where it stands;
// any other line, or one that runs past the buffer, is read byte by byte.
bool record_reader::plain_line() {
    if (after_cr_ && pos_ < len_ && buf_[pos_] == '\n') {
        ++pos_;
        after_cr_ = false;
    }
    if (!stops_marked_) mark_stops();
    const char* const start = buf_ + pos_;
    const char* const end = buf_ + len_;
    const char* const limit = start + max_record_bytes < end ? start + max_record_bytes + 2 : end;
    count_ = 0;
    const char* field = start;
    for (const char* p = start; p < limit; ++p) {
        const stop s = stops_[static_cast<unsigned char>(*p)];
        if (s == stop::none) continue;
        if (s == stop::field_end) {
            if (count_ == max_fields - 1) return false;  // told by the reading byte by byte
            fields_[count_++] = {static_cast<int>(field - start), static_cast<int>(p - field)};
            field = p + 1;
            continue;
        }
        const bool cr_lf = *p == '\r' && p + 1 < end && p[1] == '\n';
        if (*p != '\n' && !cr_lf) return false;
        const auto body = static_cast<std::size_t>(p - start);
        if (body > static_cast<std::size_t>(max_record_bytes)) return false;
        fields_[count_++] = {static_cast<int>(field - start), static_cast<int>(p - field)};
        record_ = base_ = start;
        used_ = static_cast<int>(body);
        line_ = next_line_++;
        pos_ += static_cast<long>(body) + (cr_lf ? 2 : 1);
        after_cr_ = false;
        return true;
    }
    return false;
}

record_reader::got record_reader::next() {
    used_ = 0;
    fault_ = fault::none;
    nul_ = false;
    if (plain_line()) return got::record;
    record_ = row_;
    enum class at { start, plain, quoted, closed } state = at::start;  // closed: a quote ended a quoted part
    bool empty = true;
    for (;;) {
        int c = get();
        if (c == -2) return got::read_error;
        if (c == EOF) {
            if (empty) return got::end;
            if (state == at::quoted && fault_ == fault::none) fault_ = fault::open_quote;
            break;
        }
        bool lf_of_cr_lf = c == '\n' && after_cr_;
        after_cr_ = c == '\r';
        if (lf_of_cr_lf && empty) continue;  // the second half of the line end before
        if (empty) {
            line_ = next_line_;
            empty = false;
        }
        bool line_end = c == '\n' || c == '\r';
        if (line_end && !lf_of_cr_lf) ++next_line_;
        if (state != at::quoted) {
            if (line_end) break;
            if (ends_field(static_cast<char>(c))) {
                store(c);
                state = at::start;
                continue;
            }
        }
        switch (state) {
        case at::start: state = c == '"' ? at::quoted : at::plain; break;
        case at::plain: break;
        case at::quoted:
            if (c == '"') state = at::closed;
            break;
        case at::closed: state = c == '"' ? at::quoted : at::plain; break;  // "" is a quote in the field
        }
        store(c);
    }
    split();
    return got::record;
}

void record_reader::use_delimiter(char delimiter) {
    delimiter_ = delimiter;
    stops_marked_ = false;
    split();
}

// The fields of the stored bytes, each value unquoted into values_.
void record_reader::split() {
    count_ = 0;
    if (fault_ == fault::too_long) return;
    if (delimiter_ != any_delimiter && !std::memchr(record_, '"', static_cast<std::size_t>(used_)) && split_plain()) return;
    base_ = values_;
    int n = 0;
    span current{0, 0};
    enum class at { start, plain, quoted, closed } state = at::start;
    auto end_field = [&] {
        if (count_ == max_fields) {
            if (fault_ == fault::none) fault_ = fault::too_many_fields;
            return false;
        }
        current.size = n - current.begin;
        fields_[count_++] = current;
        current.begin = n;
        state = at::start;
        return true;
    };
    for (int k = 0; k < used_; ++k) {
        char c = record_[k];
        if (state != at::quoted && ends_field(c)) {
            if (!end_field()) return;
            continue;
        }
        switch (state) {
        case at::start:
            if (c == '"') {
                state = at::quoted;
                continue;
            }
            state = at::plain;
            break;
        case at::plain: break;
        case at::quoted:
            if (c == '"') {
                state = at::closed;
                continue;
            }
            break;
        case at::closed:
            state = c == '"' ? at::quoted : at::plain;  // "" is a quote in the field
            break;
        }
        values_[n++] = c;
    }
    end_field();
}

// A record without quotes: its fields are its bytes between delimiters, taken where they stand.
bool record_reader::split_plain() {
    base_ = record_;
    int begin = 0;
    for (;;) {
        const auto* at = static_cast<const char*>(
            std::memchr(record_ + begin, delimiter_, static_cast<std::size_t>(used_ - begin)));
        int end = at ? static_cast<int>(at - record_) : used_;
        if (count_ == max_fields) {
            if (fault_ == fault::none) fault_ = fault::too_many_fields;
            return true;
        }
        fields_[count_++] = {begin, end - begin};
        if (!at) return true;
        begin = end + 1;
    }
}

}  // namespace logs
