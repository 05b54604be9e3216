#include "cli/log_output.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "rule/figure_text.h"
#include "text/csv.h"
#include "text/json.h"

namespace cli {

namespace {

// An input in our units: the shortest text that reads back as the same number.
// Readings are mostly whole thousandths (15000 V, 4.1 A, 52.65 kW): such a value is written from its
// thousandths, which gives the same text as the shortest form at a fraction of its cost.
constexpr double thousandths = 1000;
constexpr double largest_counted = 1e12;

constexpr int number_chars = 32;  // room for any input's text

// The text of a whole count of thousandths, or nullptr when the value is none.
char* as_thousandths(char* text, double value) {
    if (!(value >= 0 && value < largest_counted)) return nullptr;
    // Rounded by adding a half: a count it puts one off is no exact count of thousandths, and the test
    // after it sends the value to the shortest form, which gives the same text.
    const auto count = static_cast<std::uint64_t>(static_cast<std::int64_t>(value * thousandths + 0.5));
    if (static_cast<double>(count) / thousandths != value) return nullptr;
    const std::uint64_t whole = count / 1000;
    const std::uint64_t fraction = count - whole * 1000;
    char* end = decimal_digits::whole(text, whole);
    if (fraction == 0) return end;
    // The point and three digits of the thousandths, less the zeros they end in.
    std::memcpy(end, decimal_digits::thousandths.data() + 4 * fraction, 4);
    return end + (fraction % 100 == 0 ? 2 : fraction % 10 == 0 ? 3 : 4);
}

[[gnu::noinline]] char* shortest_text(char* text, double value) {
    auto [end, ec] = std::to_chars(text, text + number_chars, value);
    return ec == std::errc() ? end : text;
}

// Writes at most number_chars; returns the end.
inline char* number_text(char* text, double value) {
    if (char* end = as_thousandths(text, value)) return end;
    return shortest_text(text, value);
}

void number(std::string& line, double value) {
    char text[number_chars];
    line.append(text, number_text(text, value));
}

// An empty text may have no bytes at all (a null pointer), which memcpy must not be given.
char* put(char* at, std::string_view text) {
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// An input the row has: read from the log, or given for it (an option, the mode's F); not one the
// log left without a reading.
bool shows_input(const logs::log_row& row, int k) {
    if (row.what == logs::log_row::kind::missing) return row.from_log[k];
    return !row.d.absent[k];
}

constexpr const char* time_columns[] = {"file", "line", "time", "time_iso", "mode"};

}  // namespace

char* log_writer::figures_into(char* at, const figures& r, bool gap) {
    if (!gap) return figures_.write_after_commas(figures_of(how_), r, at);
    for (std::size_t k = 0; k < figures_of(how_).size(); ++k) *at++ = ',';
    return at;
}

log_writer::log_writer(log_format format, method how, const logs::station_profile& profile)
    : format_(format), how_(how), profile_(profile) {
    for (const logs::mode_profile& m : profile_.modes)
        texts::append_csv_field(mode_fields_.emplace_back(), m.name);
}

void log_writer::header(std::string& line, std::string_view log_header) const {
    line.clear();
    if (format_ == log_format::json) return;
    if (format_ == log_format::as_read) {
        line += log_header;
        for (figure which : figures_of(how_)) {
            line += ',';
            line += info_of(which).key;
        }
        line += '\n';
        return;
    }
    for (const char* c : time_columns) {
        line += line.empty() ? "" : ",";
        line += c;
    }
    for (input i : inputs_of(how_)) {
        line += ',';
        line += rule::info_of(i).name;
    }
    line += ",gap";
    for (figure which : figures_of(how_)) {
        line += ',';
        line += info_of(which).key;
    }
    line += '\n';
}

namespace {

// A row the logger marked unread, or whose state is unknown, names no mode: its field was not read.
const char* missing_of(const logs::log_row& row) {
    if (row.what != logs::log_row::kind::missing) return "";
    return row.missing_mark ? row.missing_mark : rule::info_of(static_cast<input>(row.missing_input)).name;
}

}  // namespace

std::string_view log_writer::row(const logs::log_row& row) {
    if (format_ == log_format::json) return json_row(row);
    char* first = nullptr;
    char* const end = csv_row(row, [&](std::size_t size) {
        if (text_.size() < size) text_.resize(size);
        return first = text_.data();
    });
    return {first, static_cast<std::size_t>(end - first)};
}

bool log_writer::answer(const logs::log_row& row, answer_blocks& answers) {
    if (format_ == log_format::json) return answers.add(json_row(row));
    char* first = nullptr;
    char* const end = csv_row(row, [&](std::size_t size) { return first = answers.room(size); });
    return answers.took(static_cast<std::size_t>(end - first));
}

template <typename room_for>
char* log_writer::csv_row(const logs::log_row& row, room_for room) {
    const bool gap = row.what == logs::log_row::kind::missing;
    // What comes from outside (the row as read, the file's name, the time as read, the mode's name) is
    // given room by its length, the rest within a fixed room.
    static_assert(tail_room >= input_count * (number_chars + 1) + 1);
    if (format_ == log_format::as_read) {
        char* end = put(room(row.bytes.size() + tail_room), row.bytes);
        end = figures_into(end, row.r, gap);
        *end++ = '\n';
        return end;
    }
    // The file is the same for many rows: its field is made once for each.
    if (std::strcmp(file_.c_str(), row.file) != 0) {
        file_ = row.file;
        file_field_.clear();
        texts::append_csv_field(file_field_, row.file);
    }
    std::string_view time_field = row.time_text;
    if (!texts::stands_as_csv_field(time_field)) {
        time_field_.clear();
        texts::append_csv_field(time_field_, row.time_text);
        time_field = time_field_;
    }
    const std::string_view mode =
        row.missing_mark ? std::string_view() : mode_fields_[static_cast<std::size_t>(row.mode)];
    const std::string_view missing = missing_of(row);
    constexpr std::size_t line_number_chars = 20;
    char* end = room(file_field_.size() + time_field.size() + mode.size() + missing.size() +
                     line_number_chars + logs::iso8601_writer::room + 2 * tail_room);
    end = put(end, file_field_);
    *end++ = ',';
    end = decimal_digits::whole(end, static_cast<std::uint64_t>(row.line));
    *end++ = ',';
    end = put(end, time_field);
    *end++ = ',';
    if (row.has_time) end = iso_.write(row.utc, row.offset, end);
    *end++ = ',';
    end = put(end, mode);
    for (input i : inputs_of(how_)) {
        *end++ = ',';
        int k = index_of(i);
        if (shows_input(row, k)) end = number_text(end, row.value[k]);
    }
    *end++ = ',';
    if (gap) end = put(end, missing);  // a reading names nothing missing
    end = figures_into(end, row.r, gap);
    *end++ = '\n';
    return end;
}

std::string_view log_writer::json_row(const logs::log_row& row) {
    const bool gap = row.what == logs::log_row::kind::missing;
    const char* missing = missing_of(row);
    std::string& line = text_;
    line.clear();
    char iso[logs::iso8601_writer::room];
    const std::size_t iso_length =
        row.has_time ? static_cast<std::size_t>(iso_.write(row.utc, row.offset, iso) - iso) : 0;
    static const std::string unread;
    const std::string& mode =
        row.missing_mark ? unread : profile_.modes[static_cast<std::size_t>(row.mode)].name;
    char line_number[24];
    *std::to_chars(line_number, line_number + sizeof line_number - 1, row.line).ptr = '\0';
    line += "{\"file\": ";
    texts::append_json_string(line, row.file);
    line += ", \"line\": ";
    line += line_number;
    if (row.has_time) {
        line += ", \"time\": ";
        texts::append_json_string(line, row.time_text);
        line += ", \"time_iso\": \"";
        line.append(iso, iso_length);
        line += '"';
    } else if (!row.time_text.empty()) {
        line += ", \"time\": ";  // a readings file's own, passed on
        texts::append_json_string(line, row.time_text);
    }
    if (!mode.empty()) {  // a station of one mode has no name for it
        line += ", \"mode\": ";
        texts::append_json_string(line, mode);
    }
    for (input i : inputs_of(how_)) {
        int k = index_of(i);
        if (!shows_input(row, k)) continue;
        line += ", \"";
        line += rule::info_of(i).name;
        line += "\": ";
        number(line, row.value[k]);
    }
    if (gap) {
        line += ", \"gap\": \"";
        line += missing;
        line += "\"}\n";
        return line;
    }
    for (figure which : figures_of(how_)) {
        const figure_info& info = info_of(which);
        std::string_view value = figures_.text(which, row.r);
        line += ", \"";
        line += info.key;
        line += "\": ";
        if (value.empty())
            line += "null";  // F without Ep or Ip
        else if (info.yes_no)
            line += value[0] == 'y' ? "true" : "false";
        else
            line += value;
    }
    line += "}\n";
    return line;
}

}  // namespace cli
