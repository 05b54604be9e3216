// The options of `telvanix determine`: read as they were given, then settled into the method, the
// nominal power, the antenna and the output, with everything the method or the way in does not take
// refused.
#pragma once

#include <cstdio>

#include "cli/command_text.h"

namespace cli {

// The texts an option gives; --source is the resistance's source for rf and F's for indirect.
enum class text_option { station, transmitter, device, source, count };
constexpr int text_option_count = static_cast<int>(text_option::count);
const char* name_of(text_option t);  // "--station"
rule::text text_of(method how, text_option t);
bool takes(method how, text_option t);
int width_of(text_option t);

enum class format { text, json };

// Every option as it was given: its value, or its own name for a flag; nullptr when it was not given.
struct request {
    const char* method = nullptr;
    const char* nominal = nullptr;
    const char* antenna = nullptr;
    const char* format = nullptr;
    const char* record = nullptr;
    const char* force = nullptr;
    const char* readings = nullptr;
    char* const* more_readings = nullptr;  // the files after the first that --readings names
    int more_readings_count = 0;
    const char* station_file = nullptr;
    const char* gap = nullptr;      // review: the shortest gap, minutes
    const char* html = nullptr;     // review: the page
    const char* from = nullptr;     // profile: the log a profile is written for
    const char* explain = nullptr;  // determine: how the profile reads the log, instead of the rows
    const char* paper = nullptr;    // review: the page's paper, letter or a4
    const char* group = nullptr;    // review: a group file of stations
    const char* number[input_count] = {};
    const char* text[text_option_count] = {};
};

// Options as --name VALUE or --name=VALUE, each at most once, in order: --help (or -h) where an option
// stands asks for the help and ends the reading; as an option's value it is that value. A usage error is
// reported, naming the command, with its usage line after it (determine's unless another is given).
enum class parsed { ok, help, refused };
parsed parse(int argc, char* const* argv, request& r, std::FILE* err, const char* command = "determine",
             const char* usage_line = nullptr);

struct settled {
    method how;
    double nominal_kw;
    bool directional;
    format output = format::text;
};

// The method, the nominal power and the antenna, and no option that the method or the way in does not
// take. Returns 0, or the exit status of the refusal it reported.
int settle(const request& r, settled& s, std::FILE* err);

// A text the screen's entry could have typed: printable ASCII, at most `width` characters.
bool valid_text(const char* text, int width);

// The texts of the request by the record's texts, nullptr for one not given.
void texts_of(const request& r, method how, const char* (&texts)[rule::text_count]);

}  // namespace cli
