// The time stamps of logs: read in the forms logs write them, and an instant written in ISO 8601.
#include "logs/time_stamps.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "logs/calendar.h"
#include "logs/same_bytes.h"
#include "logs/text_reader.h"
#include "text/escape.h"
#include "text/numbers.h"

namespace logs {

namespace {

// Turns the text of a log's time stamp into a wall time, and an instant back into ISO 8601 text.
// parse_time tries a given format, or else ISO 8601 and then the slashed form; the parts land in a
// stamp_fields, and only to_wall_time judges whether they name a real date and time. stamp_reader
// does the same work for a run of stamps in one format: it takes the format apart once, then
// reuses the date and the hour of the stamp before. Its steps and read_with_format must accept the
// same texts, so a change to one belongs in the other. The wall time keeps its offset beside it,
// not subtracted.
constexpr std::int64_t seconds_per_day = 86400;
// A format is cut after this many bytes in a message.
constexpr std::size_t shown_name_chars = 64;

// ==== the parts of a stamp ================================================================================
// The parts of a time stamp as read, before they are checked.
struct stamp_fields {
    // -1 means not read, and the range checks in real_date and time_of_day then refuse the stamp.
    // Seconds start at 0 instead, because a stamp may leave them out.
    int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = 0;
    bool twelve_hour = false;  // the hour was read with an AM/PM marker
    int pm = -1;               // -1 no marker, 0 AM, 1 PM
    bool has_offset = false;
    // Seconds east of UTC, so "-0330" gives -12600. It stays 0 for "Z", which has_offset tells
    // apart from a stamp with no zone at all.
    int offset = 0;
};

// Having no fraction is a success, but a separator with no digit after it is not. The digits are
// dropped, not rounded: "12.9" stays second 12. They are read one at a time so that a long
// fraction cannot overflow an int.
bool accept_fraction(text_reader& in) {
    if (!in.accept('.') && !in.accept(',')) return true;
    int ignored = 0;
    if (!in.number(1, 1, ignored)) return false;
    while (in.number(1, 1, ignored)) {}
    return true;
}

// Only sets pm; the caller sets twelve_hour. That keeps the two apart, so time_of_day can refuse a
// marker beside a 24-hour clock.
bool read_marker(text_reader& in, stamp_fields& fields) {
    const std::string_view rest = in.rest();
    if (rest.size() < 2 || (rest[1] != 'M' && rest[1] != 'm')) return false;
    if (rest[0] == 'A' || rest[0] == 'a')
        fields.pm = 0;
    else if (rest[0] == 'P' || rest[0] == 'p')
        fields.pm = 1;
    else
        return false;
    in.skip(2);
    return true;
}

// "Z", or +hh[:mm] / -hh[mm] east of UTC.
bool read_offset(text_reader& in, stamp_fields& fields) {
    fields.has_offset = true;
    if (in.accept('Z') || in.accept('z')) return true;
    const bool negative = in.accept('-');
    if (!negative && !in.accept('+')) return false;
    int hours = 0, minutes = 0;
    if (!in.number(2, 2, hours) || hours > 23) return false;
    // A colon or another digit commits the text to minutes: "+05", "+0530" and "+05:30" pass,
    // while "+05:" and "+053" fail.
    const bool minutes_follow = in.accept(':') || (in.peek() >= '0' && in.peek() <= '9');
    if (minutes_follow && (!in.number(2, 2, minutes) || minutes > 59)) return false;
    fields.offset = (negative ? -1 : 1) * (hours * 60 + minutes) * 60;
    return true;
}

// ISO 8601 asks for two hour digits, the slashed form for one. Minutes need two digits in both,
// and so do seconds where a second colon announces them.
bool read_clock_part(text_reader& in, stamp_fields& fields, int least_hour_digits) {
    if (!in.number(least_hour_digits, 2, fields.hour) || !in.accept(':') || !in.number(2, 2, fields.minute))
        return false;
    if (in.accept(':') && (!in.number(2, 2, fields.second) || !accept_fraction(in))) return false;
    return true;
}

// YYYY-MM-DD[T| ]HH:MM[:SS[.fff]][Z|+hh:mm]
bool read_iso8601(std::string_view text, stamp_fields& fields) {
    text_reader in(text);
    if (!in.number(4, 4, fields.year) || !in.accept('-') || !in.number(2, 2, fields.month) ||
        !in.accept('-') || !in.number(2, 2, fields.day))
        return false;
    if (!in.accept('T') && !in.accept('t') && !in.accept(' ')) return false;
    if (!read_clock_part(in, fields, 2)) return false;
    // An end right after the clock is a stamp without an offset. Anything else there must be an
    // offset that uses up the text.
    return in.done() || (read_offset(in, fields) && in.done());
}

// M[M]/D[D]/YYYY H[H]:MM[:SS][ AM| PM]
// "NN/NN/YYYY HH:MM": month or day first as `order` says. Unknown, a first number over 12 proves the
// day first and a second over 12 the month first, for this row and every row after it; two numbers
// that could change places leave the date `ambiguous`.
bool read_slashed_form(std::string_view text, stamp_fields& fields, date_order& order, bool& ambiguous) {
    text_reader in(text);
    int first = 0, second = 0;
    if (!in.number(1, 2, first) || !in.accept('/') || !in.number(1, 2, second) || !in.accept('/') ||
        !in.number(4, 4, fields.year) || !in.accept(' '))
        return false;
    constexpr int months = 12;
    // Worked out in a copy, so that a line failing further on teaches the caller nothing about the
    // order.
    date_order proved = order;
    if (order == date_order::unknown) {
        if (first > months && second <= months) proved = date_order::day_first;
        if (second > months && first <= months) proved = date_order::month_first;
        // Equal numbers such as 05/05 give the same date either way, so they are read although
        // they prove nothing and leave the order unknown. 03/04 stops here, while 25/04 has
        // already proved the day first.
        if (proved == date_order::unknown && first != second) {
            ambiguous = true;
            return false;
        }
    }
    fields.month = proved == date_order::day_first ? second : first;
    fields.day = proved == date_order::day_first ? first : second;
    if (!read_clock_part(in, fields, 1)) return false;
    if (in.accept(' ')) {
        if (!read_marker(in, fields)) return false;
        fields.twelve_hour = true;
    }
    if (!in.done()) return false;
    // Reached only when the whole text fits the form. The date itself is still unchecked, which is
    // why parse_time hands in its own copy of the order and passes it on only after to_wall_time.
    order = proved;
    return true;
}

constexpr std::array<std::string_view, 12> month_abbreviations{"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};

// Takes exactly three letters: of "March" it reads "Mar" and leaves "ch", which the rest of the
// format must then account for.
bool read_month_name(text_reader& in, int& month) {
    const std::string_view rest = in.rest();
    if (rest.size() < 3) return false;
    for (std::size_t i = 0; i < month_abbreviations.size(); ++i) {
        const std::string_view name = month_abbreviations[i];
        bool same = true;
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "MAR", "Mar" and "mar"
        // all match. No character other than the letter itself, small or capital, comes out as
        // that letter.
        for (std::size_t k = 0; k < 3; ++k) same = same && (rest[k] | 0x20) == name[k];
        if (same) {
            month = static_cast<int>(i) + 1;
            in.skip(3);
            return true;
        }
    }
    return false;
}

// The text read through a strftime-like format. Each conversion reads what it stands for; every other
// character must be there as written.
bool read_with_format(std::string_view text, std::string_view format, stamp_fields& fields) {
    text_reader in(text);
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            if (!in.accept(format[i])) return false;
            continue;
        }
        // A lone % at the end of the format names no conversion, so no text can match it.
        if (++i == format.size()) return false;
        bool read = false;
        switch (format[i]) {
        case 'Y': read = in.number(4, 4, fields.year); break;
        case 'y':
            // Two-digit years: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068, as strptime reads them.
            read = in.number(2, 2, fields.year);
            fields.year += fields.year < 69 ? 2000 : 1900;
            break;
        case 'm': read = in.number(1, 2, fields.month); break;
        case 'b': read = read_month_name(in, fields.month); break;
        case 'd': read = in.number(1, 2, fields.day); break;
        case 'H': read = in.number(1, 2, fields.hour); break;
        case 'I':
            read = in.number(1, 2, fields.hour);
            // Records that the hour is on the 12-hour clock. The marker may come before or after
            // it in the format, so the two are joined only in time_of_day.
            fields.twelve_hour = true;
            break;
        case 'M': read = in.number(2, 2, fields.minute); break;
        case 'S': read = in.number(2, 2, fields.second) && accept_fraction(in); break;
        case 'p': read = read_marker(in, fields); break;
        case 'z': read = read_offset(in, fields); break;
        case '%': read = in.accept('%'); break;
        default: return false;
        }
        if (!read) return false;
    }
    // Text left over after the last conversion makes the stamp fail, so a format for the date and
    // minutes does not quietly accept a stamp with seconds.
    return in.done();
}

// The month is checked before days_in_month is asked, so that function sees only 1 to 12. Fields
// never read are still -1 and fail here.
bool real_date(const stamp_fields& fields) {
    return fields.year >= 0 && fields.month >= 1 && fields.month <= 12 && fields.day >= 1 &&
           fields.day <= days_in_month(fields.year, fields.month);
}

// The seconds into its day of the time the fields name, when it is a real one.
bool time_of_day(const stamp_fields& fields, int& seconds) {
    int hour = fields.hour;
    if (fields.twelve_hour) {
        if (fields.pm < 0 || hour < 1 || hour > 12) return false;
        // 12 counts as 0 before the half day is added: 12 AM gives 0, 12 PM gives 12 and 1 PM
        // gives 13.
        hour = hour % 12 + (fields.pm == 1 ? 12 : 0);
    } else if (fields.pm >= 0 || hour < 0 || hour > 23) {
        return false;
    }
    // Second 60 is refused, so a stamp on a leap second does not read as a time.
    if (fields.minute < 0 || fields.minute > 59 || fields.second < 0 || fields.second > 59) return false;
    seconds = (hour * 60 + fields.minute) * 60 + fields.second;
    return true;
}

// The wall time the fields name, when they name a real one.
bool to_wall_time(const stamp_fields& fields, wall_time& out) {
    int seconds = 0;
    if (!real_date(fields) || !time_of_day(fields, seconds)) return false;
    // Day number times 86400 plus the seconds into the day: 01:02:03 adds (1 * 60 + 2) * 60 + 3 =
    // 3723. The offset is stored apart, and local_seconds stays what the clock on the wall showed.
    out.local_seconds = days_from_civil(fields.year, fields.month, fields.day) * seconds_per_day + seconds;
    out.has_offset = fields.has_offset;
    out.offset_seconds = fields.offset;
    return true;
}

// Up to `most` decimal digits at `at`, at least `least`, as text_reader::number reads them.
bool read_digits(const char*& at, const char* end, int least, int most, int& value) {
    int digits = 0;
    value = 0;
    // The cast makes characters below '0' wrap to large values, so one comparison tests both ends
    // of the digit range.
    while (digits < most && at != end && static_cast<unsigned char>(*at - '0') <= 9) {
        value = value * 10 + (*at++ - '0');
        ++digits;
    }
    return digits >= least;
}

// One of the rarer fields, read by the general reader's own function from `at` on.
template <typename Read>
bool read_through(const char*& at, const char* end, Read read) {
    text_reader in(std::string_view(at, static_cast<std::size_t>(end - at)));
    if (!read(in)) return false;
    // The new position is counted back from the end by what the reader left unread. On failure
    // `at` stays where it was.
    at = end - in.rest().size();
    return true;
}

}  // namespace

// ==== reading a stamp ======================================================================================
time_reading parse_time(std::string_view text, std::string_view format, wall_time& out, date_order& order) {
    stamp_fields fields;
    // A given format is the only form tried, and `order` plays no part in it.
    if (!format.empty())
        return read_with_format(text, format, fields) && to_wall_time(fields, out) ? time_reading::time
                                                                                   : time_reading::not_a_time;
    if (read_iso8601(text, fields) && to_wall_time(fields, out)) return time_reading::time;
    // The failed attempt leaves values behind: number() writes its result even when it fails, so
    // "03/04/2024" has already set the year to 3.
    fields = stamp_fields{};
    bool ambiguous = false;
    date_order proved = order;
    if (read_slashed_form(text, fields, proved, ambiguous) && to_wall_time(fields, out)) {
        // Only a stamp that is a real date settles the order for the rows after it.
        order = proved;
        return time_reading::time;
    }
    return ambiguous ? time_reading::ambiguous : time_reading::not_a_time;
}

bool parse_time(std::string_view text, std::string_view format, wall_time& out) {
    // Month first is fixed here, so no stamp comes back as ambiguous, and 13/02/2024 fails as
    // month 13. The variable is local, so nothing carries over to the next call.
    date_order month_first = date_order::month_first;
    return parse_time(text, format, out, month_first) == time_reading::time;
}

// ==== a format taken apart once ===========================================================================
stamp_reader::stamp_reader(std::string_view format) {
    // Each conversion or literal character becomes one step, in the order of the format.
    // read_steps walks these without looking at the format again.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            steps_.push_back({part::literal, format[i]});
            continue;
        }
        if (++i == format.size()) {
            known_ = false;
            return;
        }
        switch (format[i]) {
        case 'Y': steps_.push_back({part::year, 0}); break;
        case 'y': steps_.push_back({part::short_year, 0}); break;
        case 'm': steps_.push_back({part::month, 0}); break;
        case 'b': steps_.push_back({part::month_name, 0}); break;
        case 'd': steps_.push_back({part::day, 0}); break;
        case 'H': steps_.push_back({part::hour, 0}); break;
        case 'I': steps_.push_back({part::twelve_hour, 0}); break;
        case 'M': steps_.push_back({part::minute, 0}); break;
        case 'S': steps_.push_back({part::second, 0}); break;
        case 'p': steps_.push_back({part::marker, 0}); break;
        case 'z': steps_.push_back({part::offset, 0}); break;
        case '%': steps_.push_back({part::literal, '%'}); break;
        default:
            // The general reader refuses every text at such a conversion, whatever comes before it.
            known_ = false;
            return;
        }
    }
    // Finds how many leading steps make up the part of the text that stays the same through a day.
    // It ends just after the last literal before the first time part: for "%Y-%m-%d %H:%M" that is
    // 6 steps, up to and including the blank. Ending on a literal matters because a one- or
    // two-digit day could otherwise run on into the next digits. A format that opens with the time
    // gives 0, and no date is kept.
    for (std::size_t k = 0; k < steps_.size(); ++k) {
        const part what = steps_[k].what;
        if (what == part::literal) date_steps_ = k + 1;
        if (what == part::hour || what == part::twelve_hour || what == part::minute || what == part::second ||
            what == part::marker || what == part::offset)
            break;
    }
    const auto count = [this](part what) {
        return std::count_if(steps_.begin(), steps_.end(), [what](const step& s) { return s.what == what; });
    };
    // read() replaces one minute and at most one second in the kept text. With either of them
    // twice in the format, one place would not be enough to tell the new value, so such formats
    // take the full path each time.
    one_minute_ = count(part::minute) == 1 && count(part::second) <= 1;
}

namespace {

// Two digits at `at` as a number below `limit`, or -1.
int two_digits_below(const char* at, int limit) {
    // As in read_digits, the cast to unsigned char sends characters below '0' above 9, so one test
    // per character is enough.
    const auto tens = static_cast<unsigned char>(at[0] - '0'), ones = static_cast<unsigned char>(at[1] - '0');
    if (tens > 9 || ones > 9) return -1;
    const int value = tens * 10 + ones;
    return value < limit ? value : -1;
}

}  // namespace

bool stamp_reader::read(std::string_view text, wall_time& out) {
    // minute_at_ is negative until a stamp has been read in full. Equal lengths keep the positions
    // found in the kept text inside the new one.
    if (minute_at_ >= 0 && text.size() == last_text_.size()) {
        // The last stamp's text takes this one's minute and second digits; if it then is this one, only
        // they are new. What stands there in the kept text never matters: it is overwritten each time.
        char* kept = last_text_.data();
        const auto take = [&](int at) {
            // The format has no seconds, so there is nothing to copy.
            if (at < 0) return;
            kept[at] = text[static_cast<std::size_t>(at)];
            kept[at + 1] = text[static_cast<std::size_t>(at) + 1];
        };
        take(minute_at_);
        take(second_at_);
        // Equal now means that date, hour, marker, fraction and offset are all unchanged. After
        // 10:15:59, a stamp of 10:16:00 passes, while 11:00:00 differs in the hour and goes to
        // read_steps.
        if (same_bytes(kept, text.data(), text.size())) {
            const int minute = two_digits_below(text.data() + minute_at_, 60);
            const int second = second_at_ < 0 ? 0 : two_digits_below(text.data() + second_at_, 60);
            // Digits that are no minute or second, such as "75", are not refused here but left to
            // read_steps, which gives the one verdict on a bad stamp.
            if (minute >= 0 && second >= 0) {
                out = last_base_;
                out.local_seconds += minute * 60 + second;
                return true;
            }
        }
    }
    return read_steps(text, out);
}

bool stamp_reader::read_steps(std::string_view text, wall_time& out) {
    if (!known_) return false;
    stamp_fields fields;
    const char* at = text.data();
    const char* const end = at + text.size();
    std::size_t first = 0;
    int minute_at = -1, second_at = -1;
    // The same leading text gives the same fields, so its steps are skipped and reading goes on
    // just behind it. Date parts that stand later in the format were kept as -1 and are read by
    // their own steps.
    if (!date_text_.empty() && text.substr(0, date_text_.size()) == date_text_) {
        fields.year = date_year_;
        fields.month = date_month_;
        fields.day = date_day_;
        at += date_text_.size();
        first = date_steps_;
    }
    for (std::size_t k = first; k < steps_.size(); ++k) {
        const step& s = steps_[k];
        // The leading steps have just been read afresh, so their text and fields replace the kept
        // ones. The date is not checked yet; an impossible one is kept too, but is refused below
        // each time it comes.
        if (k == date_steps_ && first == 0 && k > 0) {
            date_text_.assign(text.data(), static_cast<std::size_t>(at - text.data()));
            date_year_ = fields.year;
            date_month_ = fields.month;
            date_day_ = fields.day;
        }
        bool read = false;
        switch (s.what) {
        case part::literal:
            read = at != end && *at == s.literal;
            at += read;
            break;
        case part::year: read = read_digits(at, end, 4, 4, fields.year); break;
        case part::short_year:
            read = read_digits(at, end, 2, 2, fields.year);
            fields.year += fields.year < 69 ? 2000 : 1900;
            break;
        case part::month: read = read_digits(at, end, 1, 2, fields.month); break;
        case part::month_name:
            read = read_through(at, end,
                                [&fields](text_reader& in) { return read_month_name(in, fields.month); });
            break;
        case part::day: read = read_digits(at, end, 1, 2, fields.day); break;
        case part::hour: read = read_digits(at, end, 1, 2, fields.hour); break;
        case part::twelve_hour:
            read = read_digits(at, end, 1, 2, fields.hour);
            fields.twelve_hour = true;
            break;
        case part::minute:
            // The position is noted for read(), which finds the minute there in the next stamp.
            // Hours of one or two digits can shift it, so it belongs to this text and not to the
            // format.
            minute_at = static_cast<int>(at - text.data());
            read = read_digits(at, end, 2, 2, fields.minute);
            break;
        case part::second:
            second_at = static_cast<int>(at - text.data());
            // The general reader is brought in only when a separator follows, so plain seconds
            // cost no more than two digits.
            read = read_digits(at, end, 2, 2, fields.second) &&
                   (at == end || (*at != '.' && *at != ',') ||
                    read_through(at, end, [](text_reader& in) { return accept_fraction(in); }));
            break;
        case part::marker:
            read = read_through(at, end, [&fields](text_reader& in) { return read_marker(in, fields); });
            break;
        case part::offset:
            read = read_through(at, end, [&fields](text_reader& in) { return read_offset(in, fields); });
            break;
        }
        if (!read) return false;
    }
    int seconds = 0;
    if (at != end || !time_of_day(fields, seconds)) return false;
    // The day number is worked out only when the date changes. The kept date is written after
    // real_date has passed it, so a match with it needs no second check.
    if (fields.year != year_ || fields.month != month_ || fields.day != day_) {
        if (!real_date(fields)) return false;
        days_ = days_from_civil(fields.year, fields.month, fields.day);
        year_ = fields.year;
        month_ = fields.month;
        day_ = fields.day;
    }
    out.local_seconds = days_ * seconds_per_day + seconds;
    out.has_offset = fields.has_offset;
    out.offset_seconds = fields.offset;
    // Kept only after a complete success, so read() builds on a stamp known to be real.
    if (one_minute_) {
        last_text_.assign(text);
        minute_at_ = minute_at;
        second_at_ = second_at;
        last_base_ = out;
        // Taken back to the start of the hour, so read() only adds the new minute and second. For
        // 10:15:30 this subtracts 15 * 60 + 30 = 930.
        last_base_.local_seconds -= fields.minute * 60 + fields.second;
    }
    return true;
}

// Checks a format before any stamp is read with it, and puts the first problem found into `why`.
// The format is escaped and cut before it is quoted, so control characters or great length do not
// reach the message.
bool check_time_format(std::string_view format, std::string& why) {
    const std::string quoted = "time_format \"" + texts::escaped_cut(format, shown_name_chars) + "\"";
    std::string seen;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (++i == format.size()) {
            why = quoted + " ends in %";
            return false;
        }
        // These letters must match the conversions in read_with_format and in the stamp_reader
        // constructor. One added only here would pass the check and then fail on every stamp.
        if (std::string_view("YymbdHIMSpz%").find(format[i]) == std::string_view::npos) {
            why = quoted + " has an unknown conversion %" + texts::escaped(format.substr(i, 1));
            return false;
        }
        seen += format[i];
    }
    const auto has = [&seen](std::string_view any_of) {
        return seen.find_first_of(any_of) != std::string::npos;
    };
    struct part {
        std::string_view conversions, name;
    };
    // Either letter of a pair will do: %b names the month as well as %m. Seconds are not needed,
    // since a stamp without them reads as second 0.
    static constexpr std::array<part, 5> needed{
        {{"Yy", "year"}, {"mb", "month"}, {"d", "day"}, {"HI", "hour"}, {"M", "minute"}}};
    for (const part& p : needed) {
        if (!has(p.conversions)) {
            why = quoted + " has no " + std::string(p.name);
            return false;
        }
    }
    // time_of_day refuses a 12-hour clock without a marker and a marker without a 12-hour clock,
    // so a format with only one of the two could never read a time.
    if (has("I") != has("p")) {
        why = quoted + (has("I") ? " has %I without %p" : " has %p without %I");
        return false;
    }
    return true;
}

// ==== writing ============================================================================================
void format_iso8601(std::int64_t utc_seconds, int offset_seconds, char (&text)[32]) {
    iso8601_writer().write(utc_seconds, offset_seconds, text);
}

namespace {

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 0 to 99 as two digits.
char* two_digits(char* at, int value) {
    // The value must be 0 to 99, as it indexes the table directly: 7 copies the two characters at
    // 14, "07". No terminating zero is written.
    std::memcpy(at, digit_pairs + 2 * value, 2);
    return at + 2;
}

}  // namespace

// The date and the offset of a new day or offset written, with the time of day left for write().
void iso8601_writer::start(std::int64_t local, int offset_seconds) {
    // Rounding must go down, not towards zero: one second before day 0 belongs to day -1, at
    // 23:59:59.
    const std::int64_t days = texts::floor_div(local, seconds_per_day);
    int year = 0, month = 0, day = 0;
    civil_from_days(days, year, month, day);
    char* w = text_;
    if (year < 0) *w++ = '-';
    const int digits = std::abs(year) > 9999 ? 6 : 4;  // the calendar's range stays within six
    // Filled from the last digit back, which pads with zeros: 987 becomes "0987" and 12345 becomes
    // "012345".
    for (int i = digits - 1, y = std::abs(year) % 1000000; i >= 0; --i, y /= 10)
        w[i] = static_cast<char>('0' + y % 10);
    w += digits;
    *w++ = '-';
    w = two_digits(w, month);
    *w++ = '-';
    w = two_digits(w, day);
    *w++ = 'T';
    // Marks where the hour begins. The zeros put there hold the place, so the offset can be
    // written once behind them and stay while only the time of day changes.
    time_at_ = static_cast<int>(w - text_);
    std::memcpy(w, "00:00:00", 8);
    w += 8;
    const int magnitude = std::abs(offset_seconds);
    *w++ = offset_seconds < 0 ? '-' : '+';
    // Keeps the hours within the two digits the table covers. An offset of -12600 gives the sign,
    // then 3 and 30: "-03:30".
    w = two_digits(w, magnitude / 3600 % 100);
    *w++ = ':';
    w = two_digits(w, magnitude / 60 % 60);
    // Offsets of local mean time, before zones were standard, carry seconds too.
    if (magnitude % 60 != 0) {
        *w++ = ':';
        // An offset of 1172 seconds comes out as "+00:19:32". With a sign, a six-digit year and
        // these seconds the text reaches its greatest length, 31 characters.
        w = two_digits(w, magnitude % 60);
    }
    length_ = static_cast<int>(w - text_);
    // The day and offset this text was built for. They hold only together with text_, so all are
    // set in the same call.
    day_start_ = days * seconds_per_day;
    offset_ = offset_seconds;
}

}  // namespace logs
