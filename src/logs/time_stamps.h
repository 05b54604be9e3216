// The time stamps logs are written with, read on the wall clock, and an instant written in ISO 8601.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace logs {

// A time stamp as a log writes it: the wall clock, and the offset when the stamp carries one.
struct wall_time {
    std::int64_t local_seconds;  // seconds since 1970-01-01T00:00 on the wall clock
    bool has_offset;
    int offset_seconds;  // east of UTC, when has_offset
};

// ISO 8601 ("2025-03-09T02:30:00", "2025-03-09 02:30", with "Z" or "-06:00"; fractional seconds are
// read and dropped, since logs are read to the second), "MM/DD/YYYY HH:MM[:SS]" (see below) with an optional
// " AM"/" PM", or, when `format` is not empty, that strftime-like form (%Y %m %d %H %I %M %S %p %y %b
// %z %% and literal characters, each matched as written). false when the text does not read whole or
// names no real date or time.
// A log that writes date and time in two columns is read by joining them with one blank.
bool parse_time(std::string_view text, std::string_view format, wall_time& out);
// The same for a log's rows, where "NN/NN/YYYY" may be month first (the US form) or day first, and
// nothing but a row says which: a first number over 12 proves day first, a second over 12 month first,
// and `order` keeps what a row proved for the rows after it. A date whose day and month could change
// places (02/06/2025) before anything proved the order is `ambiguous`: only `time_format` can say.
// The 3-argument form above reads the slashed form month first.
enum class date_order { unknown, month_first, day_first };
enum class time_reading { time, not_a_time, ambiguous };
time_reading parse_time(std::string_view text, std::string_view format, wall_time& out, date_order& order);
// A `time_format` taken apart once into the fields it reads, for the stamps of a whole log: read() gives
// what parse_time(text, format, out) gives, without going through the format's text again for every
// stamp, and the days of the last date read are kept for the stamps of the same day.
class stamp_reader {
public:
    explicit stamp_reader(std::string_view format);
    bool read(std::string_view text, wall_time& out);

private:
    bool read_steps(std::string_view text, wall_time& out);

    enum class part : unsigned char {
        literal,
        year,
        short_year,
        month,
        month_name,
        day,
        hour,
        twelve_hour,
        minute,
        second,
        marker,
        offset
    };
    struct step {
        part what;
        char literal;  // a literal's character
    };
    std::vector<step> steps_;
    bool known_ = true;  // false: a conversion no stamp reads with, so that no text reads
    // The steps before the time of day, up to a literal: what they read depends on their text alone,
    // so a stamp that begins with the last one's text of them has the same date, read no more.
    std::size_t date_steps_ = 0;
    std::string date_text_;  // the text the last stamp's date steps read, empty before one
    int date_year_ = -1, date_month_ = -1, date_day_ = -1;
    // The last date read and its days since 1970; no date is read as INT_MIN.
    int year_ = INT_MIN, month_ = INT_MIN, day_ = INT_MIN;
    std::int64_t days_ = 0;
    // A log's next stamp is most often its last one with other minute and second digits. Every step
    // reads the same bytes then, and tells a digit from a non-digit alone where it looks past its own:
    // such a stamp is the last one's time less its minute and second, with the new ones added. Kept for
    // a format with one minute and at most one second.
    bool one_minute_ = false;
    std::string last_text_;  // the last stamp read through the steps (its minute and second may differ)
    int minute_at_ = -1, second_at_ = -1;  // where its minute and second digits stand; -1 before one
    wall_time last_base_{};                // its wall time at minute 0, second 0 of its hour
};

// Whether a profile's `time_format` can name a time at all, so that it is refused once and not on every
// row: known conversions only, a year, month, day, hour and minute, and %p exactly when the hour is %I.
// false and `why` ("time_format \"%d.%m %H:%M\" has no year") when it cannot.
bool check_time_format(std::string_view format, std::string& why);

// "2025-03-09T03:30:00-05:00"; "+00:00" for UTC.
void format_iso8601(std::int64_t utc_seconds, int offset_seconds, char (&text)[32]);

// The same text for instant after instant, as a log's rows give them: the date is worked out once for
// each day and the offset once for each offset, only the time of day for every instant.
class iso8601_writer {
public:
    static constexpr int room = 32;  // what write may write: the longest text and more
    // format_iso8601's text written at `at`, which has room for `room` bytes, all of which may be
    // written over; returns the text's end (no terminator follows it). Inline: an instant of the day
    // and offset kept has only its time of day written over the kept text, which is copied out whole.
    char* write(std::int64_t utc_seconds, int offset_seconds, char* at) {
        const std::int64_t local = utc_seconds + offset_seconds;
        // An instant before the kept day's start wraps to far past a day.
        if (static_cast<std::uint64_t>(local - day_start_) >= seconds_a_day || offset_seconds != offset_ ||
            length_ == 0)
            start(local, offset_seconds);
        const auto seconds = static_cast<unsigned>(local - day_start_);
        char* const time = text_ + time_at_;
        digits_of(time, seconds / 3600);
        digits_of(time + 3, seconds / 60 % 60);
        digits_of(time + 6, seconds % 60);
        std::memcpy(at, text_, sizeof text_);
        return at + length_;
    }

private:
    void start(std::int64_t local, int offset_seconds);
    static constexpr std::int64_t seconds_a_day = 86400;
    static void digits_of(char* at, unsigned below_100) {
        at[0] = static_cast<char>('0' + below_100 / 10);
        at[1] = static_cast<char>('0' + below_100 % 10);
    }

    std::int64_t day_start_ = 0;  // the local instant the kept day begins
    int offset_ = 0;
    char text_[room] = {};  // "2025-03-09T01:59:00-05:00" of the day and offset kept
    int time_at_ = 0;       // where its time of day begins
    int length_ = 0;        // 0 until text_ is written
};

}  // namespace logs
