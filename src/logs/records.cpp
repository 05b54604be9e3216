#include "logs/records.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace logs {

// A signal caught without restart (EINTR) is a failure like any other: the program was asked to end,
// and its command, not the reader, decides what is written before it does.
long fd_source::read(char* into, std::size_t room) { return static_cast<long>(::read(fd_, into, room)); }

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
        len_ = in_.read(buf_, buffer_bytes);
        pos_ = 0;
        if (len_ <= 0) {
            int status = len_ < 0 ? -2 : EOF;
            len_ = 0;
            buf_[0] = end_mark;
            return status;
        }
        buf_[len_] = end_mark;
        if (at_start_) {
            at_start_ = false;
            // A pipe written a byte at a time brings the mark over several reads: while what came is
            // the start of one, the rest is waited for. A failure is told by the read after it.
            while (static_cast<std::size_t>(len_) < byte_order_mark.size() &&
                   byte_order_mark.starts_with(std::string_view(buf_, static_cast<std::size_t>(len_)))) {
                long more = in_.read(buf_ + len_, buffer_bytes - static_cast<std::size_t>(len_));
                if (more <= 0) break;
                len_ += more;
                buf_[len_] = end_mark;
            }
            if (std::string_view(buf_, static_cast<std::size_t>(len_)).starts_with(byte_order_mark))
                pos_ = static_cast<long>(byte_order_mark.size());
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
    for (char c : {'\n', '\r', '"', '\0'}) stops_[static_cast<unsigned char>(c)] = stop::other;
    if (delimiter_ == any_delimiter)
        for (char d : delimiters) stops_[static_cast<unsigned char>(d)] = stop::field_end;
    else
        stops_[static_cast<unsigned char>(delimiter_)] = stop::field_end;
    stops_marked_ = true;
}

// Most lines of a log have no quote, no CR but the one before its LF, and no NUL. Such a line already in
// the buffer is read in one pass that finds its end and splits its fields, and is used where it stands;
// any other line, or one that runs past the buffer, is read byte by byte. Read in the reading of each
// record, without a call.
[[gnu::always_inline]] inline bool record_reader::plain_line() {
    if (after_cr_ && pos_ < len_ && buf_[pos_] == '\n') {
        ++pos_;
        after_cr_ = false;
    }
    if (!stops_marked_) mark_stops();
    const char* const start = buf_ + pos_;
    const char* const end = buf_ + len_;
    // The buffer holds no more than a record of the longest size, so a line found whole in it is never
    // too long: only the number of fields is checked here.
    static_assert(buffer_bytes <= max_record_bytes);
    // The fields are counted in a local until the line is done: a line read byte by byte counts again.
    span* out = fields_;
    span* const last = fields_ + (max_fields - 1);
    const char* field = start;
    enum class next_step { go_on, done, byte_by_byte };
    // What the byte a stop is marked on, at `at`, does to the line.
    const auto stop_at = [&](const char* at) {
        if (stops_[static_cast<unsigned char>(*at)] == stop::field_end) {
            if (out == last) return next_step::byte_by_byte;  // too many fields: told there
            *out++ = {static_cast<int>(field - start), static_cast<int>(at - field)};
            field = at + 1;
            return next_step::go_on;
        }
        const bool cr_lf = *at == '\r' && at + 1 < end && at[1] == '\n';
        if ((*at != '\n' && !cr_lf) || at == end)
            return next_step::byte_by_byte;  // a quote, a CR alone, a NUL
        const auto body = static_cast<int>(at - start);
        *out++ = {static_cast<int>(field - start), static_cast<int>(at - field)};
        count_ = static_cast<int>(out - fields_);
        record_ = base_ = start;
        used_ = body;
        line_ = next_line_++;
        pos_ += body + (cr_lf ? 2 : 1);
        after_cr_ = false;
        return next_step::done;
    };

    const char* p = start;
#if defined(__SSE2__)
    // Sixteen bytes at a time, where the delimiter is known: the stops among them found at once.
    if (delimiter_ != any_delimiter) {
        const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), quote = _mm_set1_epi8('"');
        const __m128i nul = _mm_setzero_si128(), delimiter = _mm_set1_epi8(delimiter_);
        // No block needs a check of where the bytes read end: the mark after them is a stop.
        for (;; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, nul)),
                             _mm_cmpeq_epi8(bytes, delimiter)));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
            for (; mask != 0; mask &= mask - 1) {
                const next_step step = stop_at(p + __builtin_ctz(mask));
                if (step != next_step::go_on) return step == next_step::done;
            }
        }
    }
#endif
    for (; p < end; ++p) {
        if (stops_[static_cast<unsigned char>(*p)] == stop::none) continue;
        const next_step step = stop_at(p);
        if (step != next_step::go_on) return step == next_step::done;
    }
    return false;
}

record_reader::got record_reader::next() {
    fault_ = fault::none;
    nul_ = false;
    if (plain_line()) return got::record;
    return byte_by_byte();
}

// A line the one-pass reading leaves: read a byte at a time, apart from that reading so that the
// registers this takes are not saved for every line.
record_reader::got record_reader::byte_by_byte() {
    used_ = 0;
    count_ = 0;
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
    if (delimiter_ != any_delimiter && !std::memchr(record_, '"', static_cast<std::size_t>(used_)) &&
        split_plain())
        return;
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
