// libFuzzer target: any bytes as a station's log, read through one of six profiles (the first byte
// picks it) from memory. Every row must come out as a reading with figures, a gap, an off-air row or a
// refusal whose message is one line of printable text naming the log and the row.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "logs/log_reader.h"
#include "text/escape.h"

namespace {

constexpr const char* profiles[] = {
    // wide, units in the header, US date and time in two columns
    "time_zone = \"America/Chicago\"\nmethod = \"meter\"\nnominal_kw = 10\nantenna = \"da\"\n"
    "[log]\ntime = [\"Date\", \"Time\"]\n[log.columns]\nvoltage = { name = \"PA Volts\" }\n"
    "current = { name = \"PA Current\" }\npower = { name = \"Fwd Pwr\" }\n",
    // semicolons and a decimal comma, F from the profile
    "time_zone = \"America/Chicago\"\nmethod = \"indirect\"\nnominal_kw = 1\nantenna = \"nda\"\nf = 0.72\n"
    "[log]\ndecimal = \",\"\ntime = \"Zeit\"\n[log.columns]\nvoltage = { name = \"Ep\" }\ncurrent = { name = "
    "\"Ip\" }\n",
    // one row per channel with a unit column
    "time_zone = \"America/Chicago\"\nmethod = \"meter\"\nnominal_kw = 50\nantenna = \"da\"\n"
    "[log]\nlayout = \"long\"\ntime = [\"Date\", \"Time\"]\n[log.long]\nchannel = \"Channel\"\nvalue = "
    "\"Value\"\n"
    "unit = \"Units\"\n[log.columns]\nvoltage = { name = \"PA Volts\" }\ncurrent = { name = \"PA Current\" "
    "}\n"
    "power = { name = \"Fwd Pwr\", unit = \"kW\" }\n",
    // two modes, a status column, 12-hour times; no header: by positions
    "time_zone = \"America/Chicago\"\nmethod = \"meter\"\n[mode.day]\nnominal_kw = 50\nantenna = \"nda\"\n"
    "[mode.night]\nnominal_kw = 10\nantenna = \"da\"\n[log]\ntime = [1, 2]\nmode = 4\n"
    "status = { column = 3, on = [\"ON\", \"1\"] }\n[log.columns]\nvoltage = { position = 5 }\n"
    "current = { position = 6 }\npower = { position = 7 }\n",
    // a logger's own clock in UTC with an offset column, a units line, another transmitter's rows,
    // states neither on nor off, quality and error marks, its own missing word, the power alone
    "time_zone = \"America/Chicago\"\nmethod = \"meter\"\nnominal_kw = 1\nantenna = \"nda\"\n"
    "[log]\ntime = \"T\"\ntime_zone = \"UTC\"\nheader_line = 1\nunits_line = 2\ndata_line = 4\nmissing = "
    "[\"-9999\"]\n"
    "select = { column = \"Tx\", values = [\"main\"] }\nstatus = { column = \"S\", on = [\"1\"], off = "
    "[\"0\"] }\n"
    "quality = { column = \"Q\", good = [\"G\"] }\nerror = { column = \"E\", ok = [\"0\"] }\n"
    "offset = { column = \"O\", unit = \"min\" }\n[log.columns]\npower = { name = \"P\" }\n",
    // seconds since a start given by the profile
    "time_zone = \"America/Chicago\"\nmethod = \"meter\"\nnominal_kw = 1\nantenna = \"nda\"\n"
    "[log]\ntime = 1\ntime_format = \"elapsed\"\nstart = \"2026-03-08T01:00\"\n[log.columns]\npower = { "
    "position = 2 }\n",
};
constexpr int profile_count = sizeof profiles / sizeof profiles[0];
logs::station_profile loaded[profile_count];

[[noreturn]] void broken(const char* rule, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", rule, message.c_str());
    std::abort();
}

// Nothing left that the escaper would change: no line end, no control of any kind, no byte outside UTF-8.
bool one_printable_line(const std::string& text) { return !text.empty() && texts::escaped(text) == text; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (int p = 0; p < profile_count; ++p) {
        std::string error;
        if (!logs::parse_profile(profiles[p], "station.toml", loaded[p], error)) broken("profile", error);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const logs::station_profile& profile = loaded[data[0] % profile_count];
    // The log comes from memory through a file descriptor, as standard input would give it.
    int fd = memfd_create("log", 0);
    if (fd < 0 || write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1) ||
        lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    logs::run_inputs in;
    in.how = profile.how;
    logs::log_reader reader(profile, in, {"-"}, fd);
    std::string message;
    if (!reader.check(message)) broken("check", message);
    logs::log_row row;
    for (;;) {
        logs::log_reader::got got = reader.next(row);
        if (got == logs::log_reader::got::end) break;
        if (got == logs::log_reader::got::failed) {
            if (!one_printable_line(row.message)) broken("a failure is one line", row.message);
            break;
        }
        switch (row.what) {
        case logs::log_row::kind::reading:
            if (row.r.missing != rule::no_result::none)
                broken("a reading has its figures", std::to_string(row.line));
            // A logged value is a reading, whatever its size, but never below 0; F rests on a DC input.
            for (double v : row.value)
                if (!(v >= 0)) broken("a logged value is 0 or more", std::to_string(row.line));
            if (row.r.f_known && profile.how != rule::method::indirect && !(row.r.dc_input_kw > 0))
                broken("F is known only from a DC input", std::to_string(row.line));
            break;
        case logs::log_row::kind::missing:
            if (row.missing_input < 0 && !row.missing_mark)
                broken("a gap names its input or its mark", std::to_string(row.line));
            break;
        case logs::log_row::kind::off: break;
        case logs::log_row::kind::other: break;
        case logs::log_row::kind::refused:
            if (!one_printable_line(row.message) || row.message.rfind("standard input:", 0) != 0)
                broken("a refusal is one line naming the row", row.message);
            break;
        }
    }
    close(fd);
    return 0;
}
