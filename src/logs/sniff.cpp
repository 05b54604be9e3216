#include "logs/sniff.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "logs/local_time.h"
#include "logs/values.h"
#include "rule/units.h"

namespace logs {

namespace {

using rule::input;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string lowered(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = lower(c);
    return s;
}

// ==== the first lines ===================================================================================
// The log's beginning, cut after the last whole line when the log goes on.
bool first_bytes(byte_source& in, std::string& text, bool& failed) {
    char chunk[16384];
    int line_ends = 0;
    for (;;) {
        long n = in.read(chunk, sizeof chunk);
        if (n < 0) {
            failed = true;
            return false;
        }
        if (n == 0) return true;
        text.append(chunk, static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) line_ends += chunk[i] == '\n' || chunk[i] == '\r';
        if (text.size() >= sniffed_bytes || line_ends > 2 * sniffed_records) break;
    }
    std::size_t last = text.find_last_of("\r\n");
    if (last != std::string::npos) text.resize(last + 1);
    return true;
}

struct record {
    long long line;
    std::vector<std::string> fields;
};

// The records of the text as one delimiter splits them; records that cannot be read are left out.
std::vector<record> records_of(const std::string& text, char delimiter) {
    memory_source bytes(text);
    auto reader = std::make_unique<record_reader>(bytes);
    reader->use_delimiter(delimiter);
    std::vector<record> out;
    while (out.size() < static_cast<std::size_t>(sniffed_records) + 20 &&
           reader->next() == record_reader::got::record) {
        if (reader->blank() || reader->problem() != record_reader::fault::none) continue;
        record r{reader->line(), {}};
        for (int f = 0; f < reader->field_count(); ++f) r.fields.emplace_back(reader->field(f));
        out.push_back(std::move(r));
    }
    return out;
}

// The number of fields most records have, and how many have it: the rows of the log and its header.
// A title line above them, or a last line cut short, has another.
struct widest_run {
    std::size_t width = 0, records = 0;
};
widest_run usual_width(const std::vector<record>& records) {
    widest_run best;
    for (const record& r : records) {
        std::size_t width = r.fields.size(), n = 0;
        for (const record& o : records) n += o.fields.size() == width;
        if (n > best.records || (n == best.records && width > best.width)) best = {width, n};
    }
    return best;
}

bool is_number(std::string_view field, char decimal) {
    double number;
    std::string_view unit;
    return read_value(field, decimal, number, unit) == value_kind::number && !trimmed(field).empty();
}

// A header names columns: no field of it is a number or a time stamp, and one at least has a letter.
bool names_columns(const record& r) {
    bool letters = false;
    for (const std::string& f : r.fields) {
        std::string_view t = trimmed(f);
        if (!t.empty() && (is_digit(t.front()) || is_number(t, '.') || is_number(t, ','))) return false;
        for (char c : t) letters = letters || is_letter(c);
    }
    return letters;
}

// ==== the time stamp ====================================================================================
struct date_time_parts {
    std::string_view groups[3];  // the date's numbers
    char date_separator = 0;
    std::string rest_format;  // from the date's end: the separator, the time, AM/PM
};

// Reads "D?D?S?D?D?S?Y?Y?Y?Y [T ]H?H:MM[:SS][ AM|PM]" into its parts.
bool split_date_time(std::string_view text, date_time_parts& p) {
    std::size_t i = 0;
    auto digits = [&](std::string_view& group) {
        std::size_t from = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        group = text.substr(from, i - from);
        return !group.empty() && group.size() <= 4;
    };
    if (!digits(p.groups[0]) || i >= text.size()) return false;
    p.date_separator = text[i];
    if (std::string_view("/-.").find(p.date_separator) == std::string_view::npos) return false;
    ++i;
    if (!digits(p.groups[1]) || i >= text.size() || text[i] != p.date_separator) return false;
    ++i;
    if (!digits(p.groups[2]) || i >= text.size()) return false;
    std::string& f = p.rest_format;
    if (text[i] != ' ' && text[i] != 'T') return false;
    f += text[i++];
    std::string_view hour, minute, second;
    if (!digits(hour) || hour.size() > 2 || i >= text.size() || text[i] != ':') return false;
    ++i;
    if (!digits(minute) || minute.size() != 2) return false;
    bool twelve_hour = false;
    std::string clock = ":%M";
    if (i < text.size() && text[i] == ':') {
        ++i;
        if (!digits(second) || second.size() != 2) return false;
        clock += ":%S";
    }
    std::string_view after = text.substr(i);
    std::string suffix;
    if (!after.empty()) {
        std::string_view word = trimmed(after);
        std::string w = lowered(word);
        if (w != "am" && w != "pm") return false;
        twelve_hour = true;
        suffix = std::string(after.substr(0, after.size() - trimmed(after).size())) + "%p";
    }
    f += twelve_hour ? "%I" : "%H";
    f += clock + suffix;
    return true;
}

int number_of(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

bool all_read(const std::vector<std::string>& samples, std::string_view format) {
    for (const std::string& s : samples) {
        wall_time t{};
        if (!parse_time(s, format, t)) return false;
    }
    return true;
}

// ==== what a column is ==================================================================================
std::vector<std::string> words_of(std::string_view name) {
    std::vector<std::string> words;
    std::string word;
    for (char c : name) {
        if (is_letter(c) || is_digit(c)) {
            word += lower(c);
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

struct name_words {
    std::vector<std::string> words;
    bool has(std::string_view w) const {
        for (const std::string& x : words)
            if (x == w) return true;
        return false;
    }
    bool starts(std::string_view prefix) const {
        for (const std::string& x : words)
            if (x.starts_with(prefix)) return true;
        return false;
    }
    template <typename... T>
    bool any(T... w) const {
        return (has(w) || ...);
    }
};

constexpr std::string_view on_words[] = {"on", "1", "true", "yes", "on air", "onair", "up", "run"};
constexpr std::string_view off_words[] = {"off",    "0",    "false",   "no",  "off air",
                                          "offair", "down", "standby", "stby"};
constexpr std::string_view mode_words[] = {"day",     "night",     "critical",   "ch",        "pssa",
                                           "psra",    "da",        "nda",        "dir",       "nd",
                                           "daytime", "nighttime", "presunrise", "postsunset"};

template <std::size_t n>
bool one_of(const std::string& value, const std::string_view (&words)[n]) {
    for (std::string_view w : words)
        if (value == w) return true;
    return false;
}

// The values of a column over the rows, each once (letters in any case being the same), in the order seen.
std::vector<std::string> distinct(const std::vector<const record*>& rows, int column, std::size_t most) {
    std::vector<std::string> seen;
    for (const record* r : rows) {
        if (column >= static_cast<int>(r->fields.size())) continue;
        std::string v(trimmed(r->fields[static_cast<std::size_t>(column)]));
        if (v.empty()) continue;
        bool known = false;
        for (const std::string& s : seen) known = known || lowered(s) == lowered(v);
        if (!known) seen.push_back(v);
        if (seen.size() > most) break;
    }
    return seen;
}

bool all_numbers(const std::vector<const record*>& rows, int column, char decimal) {
    bool any = false;
    for (const record* r : rows) {
        std::string_view v = trimmed(r->fields[static_cast<std::size_t>(column)]);
        double number;
        std::string_view unit;
        value_kind kind = read_value(v, decimal, number, unit);
        if (kind == value_kind::not_a_number) return false;
        any = any || kind == value_kind::number;
    }
    return any;
}

// A column of words and no number ("High", "Low"): a name such as "Power Mode" says nothing of a reading
// then. A column with a number among error words, or with gaps alone, may still be an input's.
bool words_only(const std::vector<const record*>& rows, int column, char decimal) {
    bool word = false;
    for (const record* r : rows) {
        double number;
        std::string_view unit;
        value_kind kind =
            read_value(trimmed(r->fields[static_cast<std::size_t>(column)]), decimal, number, unit);
        if (kind == value_kind::number) return false;
        word = word || kind == value_kind::not_a_number;
    }
    return word;
}

// A units line, as a datalogger writes one under its header: names no number, and gives a unit of one
// of the quantities in a field at least ("", "", "kW", "V", "A").
bool gives_units(const record& r) {
    if (!names_columns(r)) return false;
    for (const std::string& f : r.fields) {
        std::string_view t = trimmed(f);
        for (rule::quantity q : {rule::quantity::power, rule::quantity::voltage, rule::quantity::current,
                                 rule::quantity::resistance})
            if (!t.empty() && rule::unit_scale(q, t) != 0) return true;
    }
    return false;
}

class sniffer {
public:
    // The rows begin at `first`; the header, when there is one, and a units line stand above them.
    sniffer(log_sniff& out, const std::vector<record>& records, std::size_t first, const record* header,
            const record* units)
        : out_(out), header_(header), units_(units) {
        for (std::size_t k = first; k < records.size() && rows_.size() < sniffed_records; ++k)
            if (!header_ || records[k].fields != header_->fields) rows_.push_back(&records[k]);
        width_ = static_cast<int>(records.front().fields.size());
        used_.assign(static_cast<std::size_t>(width_), false);
    }

    void run();

private:
    std::string name_of(int column) const { return out_.columns[static_cast<std::size_t>(column)].name; }
    void columns();
    void decimal_mark();
    void time_stamp();
    void long_layout();
    void wide_inputs();
    void status_and_mode();

    log_sniff& out_;
    const record* header_;
    const record* units_;
    std::vector<const record*> rows_;
    int width_ = 0;
    std::vector<bool> used_;  // a column already taken for the time, an input, the status or the mode
};

void sniffer::run() {
    out_.rows = static_cast<int>(rows_.size());
    if (!rows_.empty()) out_.first_row = rows_.front()->fields;
    columns();
    decimal_mark();
    time_stamp();
    long_layout();
    if (out_.rows_layout == layout::wide) wide_inputs();
    status_and_mode();
}

void sniffer::columns() {
    for (int c = 0; c < width_; ++c) {
        sniffed_column col;
        col.position = c + 1;
        if (header_) {
            std::string_view name, unit;
            split_unit(header_->fields[static_cast<std::size_t>(c)], name, unit);
            // Brackets that hold no unit are part of the name, as the reader takes them.
            bool a_unit = false;
            for (rule::quantity q : {rule::quantity::power, rule::quantity::voltage, rule::quantity::current,
                                     rule::quantity::resistance})
                a_unit = a_unit || (!unit.empty() && rule::unit_scale(q, unit) != 0);
            col.name = a_unit ? std::string(name)
                              : std::string(trimmed(header_->fields[static_cast<std::size_t>(c)]));
            if (a_unit) col.unit = unit;
        }
        // The units line's unit stands over the header's, as the reader takes it.
        std::string_view below = units_ ? trimmed(units_->fields[static_cast<std::size_t>(c)]) : "";
        if (!below.empty()) {
            col.unit = below;
            col.unit_below = true;
        }
        out_.columns.push_back(col);
    }
}

// A comma between digits with no point anywhere is a decimal comma, where the comma is no delimiter.
void sniffer::decimal_mark() {
    if (out_.delimiter == ',') return;
    bool comma = false, point = false;
    for (const record* r : rows_)
        for (const std::string& f : r->fields) {
            std::string_view t = trimmed(f);
            if (t.empty() || !(is_digit(t.front()) || t.front() == '-')) continue;
            std::size_t c = t.find(','), p = t.find('.');
            bool digits_around = [&](std::size_t at) {
                return at != std::string_view::npos && at > 0 && at + 1 < t.size() && is_digit(t[at - 1]) &&
                       is_digit(t[at + 1]);
            }(c);
            if (digits_around && t.find(',', c + 1) == std::string_view::npos && p == std::string_view::npos)
                comma = true;
            else if (p != std::string_view::npos && c == std::string_view::npos &&
                     t.find(':') == std::string_view::npos && t.find('/') == std::string_view::npos)
                point = point || is_number(t, '.');
        }
    if (comma && !point) {
        out_.decimal = ',';
        out_.decimal_from_rows = true;
    }
}

// The first column whose every value reads as a time stamp, or the first two that do when joined.
void sniffer::time_stamp() {
    auto samples_of = [&](int first, int count, std::vector<std::string>& samples) {
        samples.clear();
        for (const record* r : rows_) {
            std::string s(trimmed(r->fields[static_cast<std::size_t>(first)]));
            if (count == 2) s += " " + std::string(trimmed(r->fields[static_cast<std::size_t>(first + 1)]));
            if (!trimmed(s).empty()) samples.push_back(s);
        }
        return !samples.empty();
    };
    std::vector<std::string> samples;
    for (int count = 1; count <= 2 && !out_.time_columns; ++count)
        for (int c = 0; c + count <= width_ && !out_.time_columns; ++c) {
            if (!samples_of(c, count, samples) ||
                !time_form_of(samples, out_.time_format, out_.day_month_open))
                continue;
            out_.time_columns = count;
            out_.time_understood = true;
            for (int t = 0; t < count; ++t) {
                out_.time_at[t] = c + t;
                used_[static_cast<std::size_t>(c + t)] = true;
            }
            out_.time_sample = samples.front();
        }
}

// One row per channel: a header with a channel and a value column.
void sniffer::long_layout() {
    if (!header_) return;
    for (int c = 0; c < width_; ++c) {
        std::string n = lowered(name_of(c));
        if (out_.channel_at < 0 && (n == "channel" || n == "chan" || n == "tag" || n == "point" ||
                                    n == "parameter" || n == "signal" || n == "sensor" || n == "meter"))
            out_.channel_at = c;
        else if (out_.value_at < 0 && (n == "value" || n == "reading" || n == "val"))
            out_.value_at = c;
        else if (out_.unit_at < 0 && (n == "unit" || n == "units" || n == "uom"))
            out_.unit_at = c;
    }
    if (out_.channel_at < 0 || out_.value_at < 0) {
        out_.channel_at = out_.value_at = out_.unit_at = -1;
        return;
    }
    out_.rows_layout = layout::long_rows;
    // The long layout has its units in a column: a line that looked like units is one to skip.
    if (out_.units_line && !rows_.empty()) {
        out_.units_line = 0;
        out_.data_line = rows_.front()->line;
        for (sniffed_column& col : out_.columns)
            if (col.unit_below) {
                col.unit.clear();
                col.unit_below = false;
            }
    }
    for (int c : {out_.channel_at, out_.value_at, out_.unit_at})
        if (c >= 0) used_[static_cast<std::size_t>(c)] = true;
    for (const record* r : rows_) {
        std::string channel(trimmed(r->fields[static_cast<std::size_t>(out_.channel_at)]));
        std::string unit =
            out_.unit_at >= 0 ? std::string(trimmed(r->fields[static_cast<std::size_t>(out_.unit_at)])) : "";
        if (channel.empty()) continue;
        input which{};
        bool known = false;
        for (int k = 0; k < rule::input_count; ++k) known = known || out_.channel_of[k] == channel;
        for (const std::string& o : out_.other_channels) known = known || o == channel;
        if (known) continue;
        if (input_named(channel, unit, which) && out_.channel_of[rule::index_of(which)].empty()) {
            out_.channel_of[rule::index_of(which)] = channel;
            out_.unit_of[rule::index_of(which)] = unit;
        } else {
            out_.other_channels.push_back(channel);
        }
    }
}

void sniffer::wide_inputs() {
    if (!header_) return;
    for (int c = 0; c < width_; ++c) {
        input which{};
        const sniffed_column& col = out_.columns[static_cast<std::size_t>(c)];
        if (used_[static_cast<std::size_t>(c)] || !input_named(col.name, col.unit, which) ||
            words_only(rows_, c, out_.decimal))
            continue;
        int k = rule::index_of(which);
        if (out_.input_at[k] >= 0) continue;
        out_.input_at[k] = c;
        used_[static_cast<std::size_t>(c)] = true;
    }
}

void sniffer::status_and_mode() {
    for (int c = 0; c < width_; ++c) {
        if (used_[static_cast<std::size_t>(c)]) continue;
        name_words n{words_of(name_of(c))};
        std::vector<std::string> seen = distinct(rows_, c, 12);
        if (seen.empty() || seen.size() > 12) continue;
        bool on_off = true, any_word = false, modes = true;
        for (const std::string& v : seen) {
            std::string l = lowered(v);
            on_off = on_off && (one_of(l, on_words) || one_of(l, off_words));
            any_word = any_word || !is_digit(l.front());
            modes = modes && one_of(l, mode_words);
        }
        bool status_name = n.any("status", "tx", "xmtr", "carrier", "state", "onair") ||
                           n.starts("transmit") || (n.has("on") && n.has("air"));
        bool mode_name = n.any("mode", "pattern", "pat", "dn") || (n.has("day") && n.has("night"));
        // Without a header a column of 1 and 0 may be the status, or a reading: the profile asks.
        bool maybe_status = !header_ && on_off && !any_word;
        if (out_.status_at < 0 && !mode_name && (status_name || (on_off && any_word) || maybe_status)) {
            out_.status_at = c;
            out_.status_seen = seen;
            if (on_off && !maybe_status)
                for (const std::string& v : seen)
                    if (one_of(lowered(v), on_words)) out_.status_on.push_back(v);
            used_[static_cast<std::size_t>(c)] = true;
        } else if (out_.mode_at < 0 && (mode_name || modes) && !all_numbers(rows_, c, out_.decimal)) {
            out_.mode_at = c;
            out_.modes_seen = seen;
            used_[static_cast<std::size_t>(c)] = true;
        }
    }
}

}  // namespace

bool input_named(std::string_view name, std::string_view unit, rule::input& which) {
    name_words n{words_of(name)};
    auto is = [&](input i) {
        which = i;
        return true;
    };
    if (n.any("refl", "reflected", "rev", "reverse", "vswr", "swr")) return false;
    if ((n.starts("ant") || n.any("rf", "cp") || n.starts("common")) &&
        (n.starts("cur") || n.starts("amp") || n.any("i", "ia")))
        return is(input::rf_current);
    if (n.starts("resist") || n.starts("ohm") || n.starts("imped")) return is(input::resistance);
    if ((n.starts("pwr") || n.starts("power") || n.any("fwd", "po") || n.starts("forward")) &&
        !n.any("dc", "input", "in"))
        return is(input::power);
    if (n.starts("volt") || n.any("v", "ep", "vp", "vpa", "hv", "kv")) return is(input::voltage);
    if (n.starts("cur") || n.starts("amp") || n.any("ip", "i", "ia", "ipa", "ma")) return is(input::current);
    if (unit.empty()) return false;
    constexpr std::pair<rule::quantity, input> by_unit[] = {{rule::quantity::power, input::power},
                                                            {rule::quantity::voltage, input::voltage},
                                                            {rule::quantity::current, input::current},
                                                            {rule::quantity::resistance, input::resistance}};
    for (auto [q, i] : by_unit)
        if (rule::unit_scale(q, unit) != 0) return is(i);
    return false;
}

bool time_form_of(const std::vector<std::string>& samples, std::string& format, bool& day_month_open) {
    if (samples.empty()) return false;
    day_month_open = false;
    // ISO 8601, with or without an offset or a "Z", needs no form of its own.
    std::string_view head = samples.front();
    if (head.size() > 4 && is_digit(head[0]) && is_digit(head[3]) && head[4] == '-' &&
        all_read(samples, "")) {
        format.clear();
        return true;
    }
    date_time_parts first;
    if (!split_date_time(samples.front(), first)) return false;
    const std::string s(1, first.date_separator);
    std::string_view* g = first.groups;
    if (g[0].size() == 4) {
        format = "%Y" + s + "%m" + s + "%d" + first.rest_format;
        return all_read(samples, format);
    }
    if (g[2].size() != 4 && g[2].size() != 2) return false;
    // Day and month: a number over 12 shows which is which; without one, either could be first.
    bool day_first = false, month_first = false;
    for (const std::string& text : samples) {
        date_time_parts p;
        if (!split_date_time(text, p)) return false;
        day_first = day_first || number_of(p.groups[0]) > 12;
        month_first = month_first || number_of(p.groups[1]) > 12;
    }
    if (day_first && month_first) return false;
    day_month_open = !day_first && !month_first;
    const char* year = g[2].size() == 4 ? "%Y" : "%y";
    format = (day_first ? "%d" + s + "%m" : "%m" + s + "%d") + s + year + first.rest_format;
    return all_read(samples, format);
}

bool sniff_log(byte_source& in, log_sniff& out, std::string& why, bool& read_failed) {
    out = log_sniff{};
    read_failed = false;
    std::string text;
    if (!first_bytes(in, text, read_failed)) {
        why = std::strerror(errno ? errno : EIO);
        return false;
    }
    // The delimiter that gives the most records of one width, the widest on a tie.
    std::vector<record> best;
    widest_run chosen;
    for (char d : delimiters) {
        std::vector<record> records = records_of(text, d);
        widest_run run = usual_width(records);
        if (run.width < 2) continue;
        if (run.records > chosen.records || (run.records == chosen.records && run.width > chosen.width)) {
            best = std::move(records);
            chosen = run;
            out.delimiter = d;
        }
    }
    if (best.empty()) {
        why = text.empty() ? "empty: no line to look at"
                           : "no delimiter (comma, semicolon or tab) splits its lines into columns";
        return false;
    }
    // The records of another width go; the first of the rest may be the header.
    std::erase_if(best, [&](const record& r) { return r.fields.size() != chosen.width; });
    bool header = names_columns(best.front());
    if (header) out.header_line = best.front().line;
    if (header && best.size() == 1) {
        why = "a header and no row under it";
        return false;
    }
    // Under the header a datalogger may write a units line, then lines of its own (how each value was
    // taken: "Avg"), none of which names a number; the rows begin after them.
    std::size_t first_row = header ? 1 : 0;
    const record* units = nullptr;
    if (header && first_row < best.size() && gives_units(best[first_row])) units = &best[first_row++];
    std::size_t below = first_row;
    while (header && first_row < best.size() && names_columns(best[first_row]) &&
           best[first_row].fields != best.front().fields)
        ++first_row;
    if (first_row == best.size()) {
        why = "a header and no row under it";
        return false;
    }
    if (units) out.units_line = units->line;
    if (first_row > below) out.data_line = best[first_row].line;
    sniffer(out, best, first_row, header ? &best.front() : nullptr, units).run();
    return true;
}

}  // namespace logs
