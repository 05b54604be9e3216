// The zone database reader and the step from the wall clock to UTC.
#include "logs/local_time.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logs/text_reader.h"
#include "text/escape.h"
#include "text/numbers.h"

namespace logs {

namespace {

constexpr std::int64_t seconds_per_day = 86400;
constexpr int seconds_per_hour = 3600;
// No zone is, or was, 26 hours or more from UTC; a footer rule's offsets stay within 25.
constexpr int largest_offset = 26 * seconds_per_hour;
// A zone file is a few kilobytes; anything near this is not one.
constexpr std::size_t largest_zone_file = 1 << 20;
constexpr std::size_t longest_zone_name = 255;
constexpr char default_zone_dir[] = "/usr/share/zoneinfo";
// The changes of a zone file's footer rule are written into its table for the years station logs reach
// (some 400 more transitions at most), so that a lookup is one search; other instants are worked out
// from the rule. However far back the file's last transition lies, the table grows no larger.
constexpr int first_tabled_year = 1900;
constexpr int last_tabled_year = 2100;
// The calendar repeats every 400 years to the weekday, and so does every rule of a footer.
constexpr std::int64_t seconds_per_era = 146097 * seconds_per_day;

// ==== zone names ===========================================================================================
bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '+';
}

// A name is cut after this many bytes in a message.
constexpr std::size_t shown_name_chars = 64;

// The reason a name cannot be a zone's, or "" when it can.
std::string name_fault(std::string_view name) {
    if (name.empty()) return "empty time zone name";
    const std::string bad = "bad time zone name \"" + texts::escaped_cut(name, shown_name_chars) + "\": ";
    if (name.size() > longest_zone_name) return bad + "too long";
    if (name.front() == '/') return bad + "not a name under the zone directory";
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty()) return bad + "empty part";
        if (part == "." || part == "..") return bad + "a part is \"" + std::string(part) + "\"";
        if (!std::all_of(part.begin(), part.end(), is_name_char))
            return bad + "only letters, digits, '_', '-', '+' and '/' are allowed";
        if (slash == name.size()) return "";
        start = slash + 1;
    }
}

// ==== TZif =================================================================================================
class byte_reader {
public:
    explicit byte_reader(std::string_view data) : data_(data) {}
    bool has(std::size_t n) const { return data_.size() - at_ >= n; }
    std::size_t at() const { return at_; }
    void skip(std::size_t n) { at_ += n; }
    std::string_view take(std::size_t n) {
        const std::string_view part = data_.substr(at_, n);
        at_ += n;
        return part;
    }
    std::int64_t big_endian(int width) {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(data_[at_++]);
        if (width < 8 && (value >> (width * 8 - 1)) != 0) value |= ~std::uint64_t{0} << (width * 8);
        return static_cast<std::int64_t>(value);
    }

private:
    std::string_view data_;
    std::size_t at_ = 0;
};

struct tzif_header {
    char version;
    std::uint32_t isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt;

    // The size of the data block that follows, with times of `time_width` bytes.
    std::uint64_t data_size(int time_width) const {
        const auto width = static_cast<std::uint64_t>(time_width);
        return std::uint64_t{timecnt} * (width + 1) + std::uint64_t{typecnt} * 6 + charcnt +
               std::uint64_t{leapcnt} * (width + 4) + isstdcnt + isutcnt;
    }
};

bool read_header(byte_reader& in, tzif_header& header) {
    if (!in.has(44) || in.take(4) != "TZif") return false;
    header.version = in.take(1)[0];
    in.skip(15);
    std::uint32_t* counts[] = {&header.isutcnt, &header.isstdcnt, &header.leapcnt,
                               &header.timecnt, &header.typecnt,  &header.charcnt};
    for (std::uint32_t* count : counts) *count = static_cast<std::uint32_t>(in.big_endian(4));
    return true;
}

// ==== POSIX TZ strings =====================================================================================
bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A zone abbreviation: three or more letters, or anything but '>' between '<' and '>'.
bool read_abbreviation(text_reader& in, std::string& name) {
    const std::string_view from = in.rest();
    if (in.accept('<')) {
        int length = 0;
        while (!in.done() && in.peek() != '>') {
            in.skip(1);
            ++length;
        }
        name = from.substr(1, static_cast<std::size_t>(length));
        return in.accept('>') && length >= 3;
    }
    int length = 0;
    while (is_alpha(in.peek())) {
        in.skip(1);
        ++length;
    }
    name = from.substr(0, static_cast<std::size_t>(length));
    return length >= 3;
}

// [+|-]hh[:mm[:ss]], in seconds; hours up to `most_hours`.
bool read_clock(text_reader& in, int most_hours, int& seconds) {
    const bool negative = in.accept('-');
    if (!negative) in.accept('+');
    int hours = 0, minutes = 0, secs = 0;
    if (!in.number(1, 3, hours) || hours > most_hours) return false;
    if (in.accept(':')) {
        if (!in.number(2, 2, minutes) || minutes > 59) return false;
        if (in.accept(':') && (!in.number(2, 2, secs) || secs > 59)) return false;
    }
    seconds = (hours * 60 + minutes) * 60 + secs;
    if (negative) seconds = -seconds;
    return true;
}

bool read_rule_date(text_reader& in, time_zone::rule_date& date) {
    using form = time_zone::rule_date::form;
    if (in.accept('M')) {
        date.how = form::month_week_day;
        if (!in.number(1, 2, date.month) || date.month < 1 || date.month > 12 || !in.accept('.'))
            return false;
        if (!in.number(1, 1, date.week) || date.week < 1 || date.week > 5 || !in.accept('.')) return false;
        if (!in.number(1, 1, date.weekday) || date.weekday > 6) return false;
    } else if (in.accept('J')) {
        date.how = form::julian_no_leap;
        if (!in.number(1, 3, date.day) || date.day < 1 || date.day > 365) return false;
    } else {
        date.how = form::julian_zero;
        if (!in.number(1, 3, date.day) || date.day > 365) return false;
    }
    date.time = 2 * seconds_per_hour;
    // Zone files may give rule times from -167 to 167 hours.
    return !in.accept('/') || read_clock(in, 167, date.time);
}

// The local midnight, in days since the epoch, on which the rule's change falls in `year`.
std::int64_t rule_day(const time_zone::rule_date& date, int year) {
    using form = time_zone::rule_date::form;
    const std::int64_t new_year = days_from_civil(year, 1, 1);
    switch (date.how) {
    case form::julian_no_leap:
        return new_year + date.day - 1 + (is_leap_year(year) && date.day >= 60 ? 1 : 0);
    case form::julian_zero: return new_year + date.day;
    case form::month_week_day: break;
    }
    const std::int64_t first = days_from_civil(year, date.month, 1);
    int day = 1 + (date.weekday - weekday_of(first) + 7) % 7 + 7 * (date.week - 1);
    while (day > days_in_month(year, date.month)) day -= 7;
    return first + day - 1;
}

using rule_change = time_zone::rule_change;

// The changes a rule makes from `first_year` to `last_year`, in order. The start is given in standard
// time and the end in daylight time; at one instant the end goes first, so that a zone on daylight time
// all year, whose end of one year is the start of the next, stays on it.
void rule_changes(const time_zone::posix_rule& rule, int first_year, int last_year,
                  std::vector<rule_change>& out) {
    out.clear();
    for (int year = first_year; year <= last_year; ++year) {
        out.push_back(
            {rule_day(rule.dst_start, year) * seconds_per_day + rule.dst_start.time - rule.std_offset, true});
        out.push_back(
            {rule_day(rule.dst_end, year) * seconds_per_day + rule.dst_end.time - rule.dst_offset, false});
    }
    std::sort(out.begin(), out.end(), [](const rule_change& a, const rule_change& b) {
        return a.at != b.at ? a.at < b.at : !a.to_dst && b.to_dst;
    });
}

}  // namespace

// ==== the zone =============================================================================================
time_zone time_zone::utc() {
    time_zone zone;
    zone.name_ = "UTC";
    zone.types_.push_back({0, false, "UTC"});
    return zone;
}

bool time_zone::load(std::string_view name, std::string& why) {
    why = name_fault(name);
    if (!why.empty()) return false;
    const char* dir = std::getenv("TZDIR");
    const std::string path =
        std::string(dir != nullptr && *dir != '\0' ? dir : default_zone_dir) + "/" + std::string(name);
    const std::string unknown = "unknown time zone " + std::string(name);

    // Not blocking, so that a FIFO under the zone's name is refused and not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = (errno == ENOENT || errno == ENOTDIR)
                  ? unknown
                  : "time zone " + std::string(name) + ": " + std::strerror(errno);
        return false;
    }
    std::string data;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = unknown;
    } else if (static_cast<std::uint64_t>(info.st_size) > largest_zone_file) {
        why = "time zone " + std::string(name) + ": file too large for a zone file";
    } else {
        data.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) why = "time zone " + std::string(name) + ": " + std::strerror(errno);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        data.resize(got);
    }
    ::close(fd);
    if (!why.empty()) return false;

    time_zone zone;
    zone.name_ = std::string(name);
    if (data.compare(0, 4, "TZif") != 0) {
        why = "time zone " + std::string(name) + ": not a zone file";
        return false;
    }
    switch (zone.read_tzif(data, why)) {
    case tzif_read::ok: break;
    case tzif_read::damaged:
        why = "time zone " + std::string(name) + ": damaged zone file (" + why + ")";
        return false;
    case tzif_read::leap_seconds:
        // Its instants count the leap seconds, which no station clock and no log does.
        why = "time zone " + std::string(name) + ": counts leap seconds, which station logs do not" +
              (name.starts_with("right/") ? " (use " + std::string(name.substr(6)) + ")" : "");
        return false;
    }
    *this = std::move(zone);
    return true;
}

time_zone::tzif_read time_zone::read_tzif(std::string_view data, std::string& why) {
    const auto fail = [&why](const char* reason) {
        why = reason;
        return tzif_read::damaged;
    };
    last_stretch_ = {};  // of the zone read before, if any
    single_ = {};
    byte_reader in(data);
    tzif_header header{};
    if (!read_header(in, header)) return fail("short header");
    int time_width = 4;
    if (header.version >= '2') {
        // The 32-bit block is for old readers; the 64-bit one after it is complete.
        if (!in.has(header.data_size(4))) return fail("short data");
        in.skip(header.data_size(4));
        if (!read_header(in, header)) return fail("short second header");
        time_width = 8;
    }
    if (header.typecnt == 0 || header.typecnt > 256 || header.charcnt == 0)
        return fail("no local time types");
    if (!in.has(header.data_size(time_width))) return fail("short data");
    if (header.leapcnt != 0) return tzif_read::leap_seconds;

    transitions_.resize(header.timecnt);
    for (std::int64_t& at : transitions_) at = in.big_endian(time_width);
    if (std::adjacent_find(transitions_.begin(), transitions_.end(), std::greater_equal<>()) !=
        transitions_.end())
        return fail("transitions out of order");
    type_after_.resize(header.timecnt);
    for (std::uint8_t& type : type_after_) {
        type = static_cast<std::uint8_t>(in.big_endian(1));
        if (type >= header.typecnt) return fail("bad local time type");
    }
    types_.resize(header.typecnt);
    std::vector<std::size_t> abbreviation_at(header.typecnt);
    for (std::size_t k = 0; k < types_.size(); ++k) {
        local_type& type = types_[k];
        const std::int64_t offset = in.big_endian(4);
        type.is_dst = in.big_endian(1) != 0;
        abbreviation_at[k] = static_cast<std::size_t>(in.big_endian(1));
        if (offset <= -largest_offset || offset >= largest_offset) return fail("offset out of range");
        type.offset = static_cast<int>(offset);
    }
    // Times before the first transition are in the first type.
    offset_before_first_ = types_[0].offset;
    // The abbreviations ("CST", "CDT"): each its type's, up to the NUL after it, within the table.
    const std::string_view abbreviations = data.substr(in.at(), header.charcnt);
    for (std::size_t k = 0; k < types_.size(); ++k) {
        if (abbreviation_at[k] >= abbreviations.size()) return fail("bad abbreviation");
        std::string_view name = abbreviations.substr(abbreviation_at[k]);
        types_[k].abbreviation = name.substr(0, name.find('\0'));
    }
    in.skip(header.charcnt + std::size_t{header.leapcnt} * static_cast<std::size_t>(time_width + 4) +
            header.isstdcnt + header.isutcnt);

    has_footer_ = false;
    footer_before_first_ = transitions_.empty();
    if (time_width == 8) {
        const std::string_view rest = data.substr(in.at());
        const std::size_t end = rest.size() > 1 ? rest.find('\n', 1) : std::string_view::npos;
        if (rest.empty() || rest[0] != '\n' || end == std::string_view::npos) return fail("no footer");
        const std::string_view footer = rest.substr(1, end - 1);
        if (!footer.empty()) {
            if (!parse_posix_rule(footer, footer_)) return fail("bad footer rule");
            has_footer_ = true;
        }
    }
    extend_with_footer();
    return tzif_read::ok;
}

bool time_zone::parse_posix_rule(std::string_view text, posix_rule& out) {
    text_reader in(text);
    posix_rule rule;
    int west = 0;
    if (!read_abbreviation(in, rule.std_name) || !read_clock(in, 24, west)) return false;
    rule.std_offset = -west;
    if (!in.done()) {
        if (!read_abbreviation(in, rule.dst_name)) return false;
        rule.has_dst = true;
        rule.dst_offset = rule.std_offset + seconds_per_hour;
        if (!in.done() && in.peek() != ',') {
            if (!read_clock(in, 24, west)) return false;
            rule.dst_offset = -west;
        }
        if (in.done()) {
            // No dates given: the rule of the United States since 2007, as the C library assumes.
            rule.dst_start = {rule_date::form::month_week_day, 3, 2, 0, 0, 2 * seconds_per_hour};
            rule.dst_end = {rule_date::form::month_week_day, 11, 1, 0, 0, 2 * seconds_per_hour};
        } else if (!in.accept(',') || !read_rule_date(in, rule.dst_start) || !in.accept(',') ||
                   !read_rule_date(in, rule.dst_end)) {
            return false;
        }
    }
    if (!in.done()) return false;
    out = rule;
    return true;
}

int time_zone::footer_offset_at(std::int64_t utc_seconds) const {
    if (!footer_.has_dst) return footer_.std_offset;
    // Moved into the era from 1970 on, whose years the calendar's int holds with room either side.
    utc_seconds -= texts::floor_div(utc_seconds, seconds_per_era) * seconds_per_era;
    int year = 0, month = 0, day = 0;
    civil_from_days(texts::floor_div(utc_seconds + footer_.std_offset, seconds_per_day), year, month, day);
    // The changes of the year before, this year and the next: the last one passed decides.
    std::vector<rule_change> changes;
    rule_changes(footer_, year - 1, year + 1, changes);
    bool dst = !changes.front().to_dst;
    for (const rule_change& change : changes) {
        if (change.at > utc_seconds) break;
        dst = change.to_dst;
    }
    return dst ? footer_.dst_offset : footer_.std_offset;
}

void time_zone::extend_with_footer() {
    if (!has_footer_ || !footer_.has_dst || types_.size() > 254) return;
    const auto type_of = [this](int offset, bool is_dst) {
        for (std::size_t i = 0; i < types_.size(); ++i)
            if (types_[i].offset == offset && types_[i].is_dst == is_dst) return static_cast<std::uint8_t>(i);
        types_.push_back({offset, is_dst, std::string()});
        return static_cast<std::uint8_t>(types_.size() - 1);
    };
    const std::uint8_t standard = type_of(footer_.std_offset, false);
    const std::uint8_t daylight = type_of(footer_.dst_offset, true);
    if (types_[standard].abbreviation.empty()) types_[standard].abbreviation = footer_.std_name;
    if (types_[daylight].abbreviation.empty()) types_[daylight].abbreviation = footer_.dst_name;

    // From the year before the last transition (its changes may fall after it), but never before the
    // tabled years; past them there is nothing to table.
    int first_year = first_tabled_year;
    const std::int64_t tabled_from = days_from_civil(first_tabled_year, 1, 1) * seconds_per_day;
    if (!transitions_.empty() && transitions_.back() >= tabled_from) {
        if (transitions_.back() >= days_from_civil(last_tabled_year + 1, 1, 1) * seconds_per_day) return;
        int month = 0, day = 0;
        civil_from_days(texts::floor_div(transitions_.back(), seconds_per_day), first_year, month, day);
        first_year = std::max(first_year - 1, first_tabled_year);
    }
    const bool leaves_a_stretch = !transitions_.empty() && transitions_.back() < tabled_from;
    const std::size_t file_transitions = transitions_.size();
    std::vector<rule_change> changes;
    rule_changes(footer_, first_year, last_tabled_year, changes);
    int offset =
        transitions_.empty() ? footer_offset_at(changes.front().at - 1) : types_[type_after_.back()].offset;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const rule_change& change = changes[i];
        // Of changes at one instant the last holds; one that changes nothing is no transition.
        if (!transitions_.empty() && change.at <= transitions_.back()) continue;
        if (i + 1 < changes.size() && changes[i + 1].at == change.at) continue;
        const std::uint8_t type = change.to_dst ? daylight : standard;
        if (types_[type].offset == offset) continue;
        offset = types_[type].offset;
        transitions_.push_back(change.at);
        type_after_.push_back(type);
    }
    if (leaves_a_stretch && transitions_.size() > file_transitions) {
        untabled_after_ = transitions_[file_transitions - 1];
        untabled_before_ = transitions_[file_transitions];
    }
}

bool time_zone::untabled(std::int64_t from_utc, std::int64_t to_utc) const {
    return has_footer_ && to_utc > untabled_after_ && from_utc < untabled_before_;
}

std::string_view time_zone::abbreviation_at(std::int64_t utc_seconds) const {
    const bool before_first = transitions_.empty() || utc_seconds < transitions_.front();
    if (has_footer_ && (before_first ? footer_before_first_ : utc_seconds >= transitions_.back())) {
        const bool dst = footer_.has_dst && footer_offset_at(utc_seconds) == footer_.dst_offset &&
                         footer_.dst_offset != footer_.std_offset;
        return dst ? footer_.dst_name : footer_.std_name;
    }
    if (before_first) return types_.empty() ? std::string_view() : std::string_view(types_[0].abbreviation);
    const auto after = std::upper_bound(transitions_.begin(), transitions_.end(), utc_seconds);
    return types_[type_after_[static_cast<std::size_t>(after - transitions_.begin() - 1)]].abbreviation;
}

bool time_zone::clock_repeated(std::int64_t local_seconds) const {
    std::int64_t utc[2];
    return instants(local_seconds, utc) == 2;
}

// The table's stretch around an instant that is not in the footer's region.
void time_zone::find_stretch(std::int64_t utc_seconds) const {
    const auto after = static_cast<std::size_t>(
        std::upper_bound(transitions_.begin(), transitions_.end(), utc_seconds) - transitions_.begin());
    last_stretch_.from = after == 0 ? INT64_MIN : transitions_[after - 1];
    last_stretch_.to = after == transitions_.size() ? INT64_MAX : transitions_[after];
    last_stretch_.offset = after == 0 ? offset_before_first_ : types_[type_after_[after - 1]].offset;
}

int time_zone::offset_at(std::int64_t utc_seconds) const {
    if (untabled(utc_seconds, utc_seconds)) return footer_offset_at(utc_seconds);
    if (last_stretch_.holds(utc_seconds)) return last_stretch_.offset;
    const bool before_first = transitions_.empty() || utc_seconds < transitions_.front();
    if (has_footer_ && (before_first ? footer_before_first_ : utc_seconds >= transitions_.back()))
        return footer_offset_at(utc_seconds);
    find_stretch(utc_seconds);
    return last_stretch_.offset;
}

bool time_zone::one_offset_within(std::int64_t from_utc, std::int64_t to_utc) const {
    if (transitions_.empty()) return !has_footer_;
    if (untabled(from_utc, to_utc)) return false;
    if (has_footer_ &&
        ((footer_before_first_ && from_utc < transitions_.front()) || to_utc >= transitions_.back()))
        return false;
    if (!last_stretch_.holds(from_utc)) find_stretch(from_utc);
    return to_utc < last_stretch_.to;
}

int time_zone::searched_instants(std::int64_t local_seconds, std::int64_t (&utc)[2]) const {
    // Every instant a wall time names lies within the largest offset of it. Mostly no change falls in
    // that span, and then the one offset in force names one instant.
    if (one_offset_within(local_seconds - largest_offset, local_seconds + largest_offset)) {
        const int offset = offset_at(local_seconds);
        utc[0] = local_seconds - offset;
        // The stretch the span lay in is one of the table's, not the rule's: the same holds for every
        // wall time whose span lies in it.
        single_ = {last_stretch_.from + largest_offset, last_stretch_.to - largest_offset, offset};
        return 1;
    }
    // An instant u is named by the wall time when u + offset_at(u) equals it. The offsets that can be in
    // force are those within a day either side, and those they lead to; each is tried.
    std::array<int, 8> offsets{};
    std::size_t offset_count = 0;
    const auto add_offset = [&](int offset) {
        if (offset_count < offsets.size() &&
            std::find(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(offset_count), offset) ==
                offsets.begin() + static_cast<std::ptrdiff_t>(offset_count))
            offsets[offset_count++] = offset;
    };
    for (const std::int64_t shift : {-seconds_per_day, std::int64_t{0}, seconds_per_day})
        add_offset(offset_at(local_seconds + shift));
    for (std::size_t i = 0; i < offset_count; ++i) add_offset(offset_at(local_seconds - offsets[i]));

    // Distinct offsets give distinct instants; the two earliest are kept, in order.
    int count = 0;
    for (std::size_t i = 0; i < offset_count; ++i) {
        std::int64_t candidate = local_seconds - offsets[i];
        if (offset_at(candidate) != offsets[i]) continue;
        for (int k = 0; k < count; ++k)
            if (candidate < utc[k]) std::swap(candidate, utc[k]);
        if (count < 2) utc[count++] = candidate;
    }
    return count;
}

bool to_utc(const wall_time& t, const time_zone& zone, std::int64_t previous_utc, std::int64_t& utc) {
    if (t.has_offset) {
        utc = t.local_seconds - t.offset_seconds;
        return true;
    }
    std::int64_t named[2];
    const int count = zone.instants(t.local_seconds, named);
    if (count == 0) return false;
    utc = (count == 1 || named[0] >= previous_utc) ? named[0] : named[1];
    return true;
}

}  // namespace logs
