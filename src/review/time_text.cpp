/*
 * Turns instants and day numbers into text in a caller's buffer of time_chars, and writes the same
 * text to a stream. The put functions format into a local buffer and write just the length
 * returned, adding no line end.
 */
#include "review/time_text.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "logs/local_time.h"

namespace review {

namespace {

// snprintf gives a negative number on failure; 0 keeps the later casts to size_t from becoming
// huge.
int length_of(int printed) { return printed < 0 ? 0 : printed; }

}  // namespace

int format_date(std::int64_t date, char (&text)[time_chars]) {
    int year = 0, month = 0, day = 0;
    logs::civil_from_days(date, year, month, day);
    return length_of(std::snprintf(text, time_chars, "%04d-%02d-%02d", year, month, day));
}

int format_iso8601(moment m, char (&text)[time_chars]) {
    logs::format_iso8601(m.utc, m.offset, text);
    return static_cast<int>(std::strlen(text));
}

int format_local(moment m, char (&text)[time_chars]) {
    std::int64_t date = local_date(m);
    // Seconds since the station's own midnight: 03:30 is 12600, and 12600 / 3600 = 3, 12600 / 60 %
    // 60 = 30. Seconds past the minute are dropped.
    auto in_day = static_cast<int>(m.utc + m.offset - date * 86400);
    int year = 0, month = 0, day = 0;
    logs::civil_from_days(date, year, month, day);
    int n = length_of(std::snprintf(text, time_chars, "%04d-%02d-%02d %02d:%02d", year, month, day,
                                    in_day / 3600, in_day / 60 % 60));
    if (m.mark[0]) {
        // strnlen stops at the array's end, so a mark that fills it needs no terminator.
        std::string_view mark(m.mark.data(), strnlen(m.mark.data(), m.mark.size()));
        n += length_of(std::snprintf(text + n, static_cast<std::size_t>(time_chars - n), " %.*s",
                                     static_cast<int>(mark.size()), mark.data()));
    }
    return n;
}

void put_iso8601(std::FILE* out, moment m) {
    char text[time_chars];
    std::fwrite(text, 1, static_cast<std::size_t>(format_iso8601(m, text)), out);
}

void put_date(std::FILE* out, std::int64_t date) {
    char text[time_chars];
    std::fwrite(text, 1, static_cast<std::size_t>(format_date(date, text)), out);
}

void put_local(std::FILE* out, moment m) {
    char text[time_chars];
    std::fwrite(text, 1, static_cast<std::size_t>(format_local(m, text)), out);
}

void put_local_html(std::FILE* out, moment m) {
    char text[time_chars];
    std::string_view local(text, static_cast<std::size_t>(format_local(m, text)));
    // The first space parts the date from the rest, so "2025-11-02 01:30 CDT" keeps "01:30 CDT"
    // together in the second span.
    std::size_t space = local.find(' ');
    // Without a space the whole text goes into one span, and the second is not written.
    if (space == std::string_view::npos) space = local.size();
    std::fputs("<span class=\"stamp\">", out);
    std::fwrite(local.data(), 1, space, out);
    std::fputs("</span>", out);
    if (space == local.size()) return;
    std::fputs(" <span class=\"stamp\">", out);
    std::fwrite(local.data() + space + 1, 1, local.size() - space - 1, out);
    std::fputs("</span>", out);
}

}  // namespace review
