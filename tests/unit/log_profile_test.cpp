/*
 * Tests that turn TOML text into a station profile, or a group file into its stations, and compare
 * the fields or the one-line refusal with what is expected. Most texts are built in the test and
 * go to parse_profile with "p.toml" as the name its messages begin with; read_profile and
 * read_group open files themselves. Success is checked by the profile's fields, failure by a false
 * return and an error of name, line, key and reason. The tests share no state: each fills its own
 * profile and error string, and the group test writes its files in a temporary directory.
 */
#include "logs/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "logs/group.h"
#include "temp_dir.h"

#ifndef TELVANIX_SOURCE_DIR
#error "the tests read the example profiles from the source tree"
#endif

namespace {

// Copies the whole file through its stream buffer, line ends and all. A file that does not open
// gives an empty string and no error of its own, so a wrong path shows up only in what the caller
// makes of the empty text.
std::string text_of(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

// Goes through read_profile, so opening the file is tested along with parsing it. The ASSERT lines
// stand before the fields that depend on them: a failed read or a short list of modes ends the
// test there instead of indexing past the end.
TEST(log_profile, TheExampleOfTheDocumentationReadsWhole) {
    logs::station_profile p;
    std::string error;
    // The path is joined by the compiler from two adjacent string literals, so TELVANIX_SOURCE_DIR
    // must be defined as a quoted string, not as bare text.
    ASSERT_TRUE(logs::read_profile(TELVANIX_SOURCE_DIR "/doc/profiles/wxyz.toml", p, error)) << error;
    EXPECT_EQ(p.station, "WXYZ");
    EXPECT_EQ(p.transmitter, "Main, serial 4421");
    EXPECT_EQ(p.time_zone_name, "America/Chicago");
    ASSERT_TRUE(p.has_method);
    EXPECT_EQ(p.how, rule::method::meter);
    ASSERT_EQ(p.modes.size(), 2u);
    EXPECT_EQ(p.modes[0].name, "day");
    EXPECT_EQ(p.modes[0].nominal_kw, 50);
    EXPECT_FALSE(p.modes[0].directional);
    EXPECT_EQ(p.modes[1].name, "night");
    EXPECT_TRUE(p.modes[1].directional);
    EXPECT_TRUE(p.modes[1].has_f);
    // Exact equality holds here because 0.72 in the profile and 0.72 in the source both round to
    // the same nearest double; no arithmetic comes between.
    EXPECT_EQ(p.modes[1].f, 0.72);
    EXPECT_EQ(p.modes[1].resistance_source, "bridge 2023-10-12");
    const logs::log_shape& log = p.log;
    EXPECT_EQ(log.delimiter, ';');
    EXPECT_EQ(log.decimal, ',');
    EXPECT_EQ(log.header_line, 3);
    // Two time columns, date and then time: index 1 below is the second of them.
    ASSERT_EQ(log.time_columns, 2);
    EXPECT_EQ(log.time[1].name, "Time");
    EXPECT_EQ(log.time_format, "%m/%d/%Y %I:%M:%S %p");
    EXPECT_EQ(log.mode.name, "Pattern");
    EXPECT_EQ(log.status.name, "TX");
    EXPECT_EQ(log.status_on, (std::vector<std::string>{"ON", "1"}));
    EXPECT_EQ(log.rows, logs::layout::wide);
    // The columns are kept in one slot per input, found by index_of and not by the order the
    // profile lists them in.
    const logs::input_column& voltage = log.columns[rule::index_of(rule::input::voltage)];
    EXPECT_EQ(voltage.column.name, "PA Volts");
    EXPECT_EQ(voltage.unit, "kV");
    EXPECT_FALSE(log.by_position);
}

// Reads the text first and hands it to parse_profile with the full path as its name, so a refusal
// says which example is at fault. EXPECT and not ASSERT, so that one bad example does not hide the
// next.
TEST(log_profile, EveryExampleProfileReads) {
    for (const char* name : {"wxyz.toml", "kabc-long.toml", "wqrs-positions.toml"}) {
        std::string path = std::string(TELVANIX_SOURCE_DIR "/doc/profiles/") + name;
        logs::station_profile p;
        std::string error;
        EXPECT_TRUE(logs::parse_profile(text_of(path), path.c_str(), p, error)) << error;
    }
}

// nominal_kw and antenna outside a [mode.NAME] table make a single mode whose name is empty.
// Numbers in place of column names set by_position, and has_method stays false when the profile
// has no method key.
TEST(log_profile, OneModeAtTheTopLevelAndColumnsByPosition) {
    logs::station_profile p;
    std::string error;
    ASSERT_TRUE(
        logs::parse_profile("nominal_kw = 5\nantenna = \"da\"\n[log]\ntime = [1, 2]\n"
                            "[log.columns]\nvoltage = { position = 3, unit = \"kV\" }\n",
                            "p.toml", p, error))
        << error;
    ASSERT_EQ(p.modes.size(), 1u);
    EXPECT_EQ(p.modes[0].name, "");
    EXPECT_FALSE(p.has_method);
    EXPECT_TRUE(p.log.by_position);
    // Index 1 is the second entry of time = [1, 2], and its position is 2: positions are kept as
    // the profile writes them, counted from 1, not shifted to an index from 0.
    EXPECT_EQ(p.log.time[1].position, 2);
    EXPECT_EQ(p.log.columns[rule::index_of(rule::input::voltage)].column.position, 3);
}

// The words for the method, the antenna, the layout and the elapsed clock are matched without
// regard to case. The texts mix capitals on purpose: "Nda" must give a mode that is not
// directional and "DA" one that is.
TEST(log_profile, ChoicesAreTakenInAnyCase) {
    logs::station_profile p;
    std::string error;
    ASSERT_TRUE(
        logs::parse_profile("method = \"INDIRECT\"\n[mode.day]\nnominal_kw = 5\nantenna = \"Nda\"\n"
                            "[mode.night]\nnominal_kw = 1\nantenna = \"DA\"\n[log]\nlayout = \"Wide\"\n",
                            "p.toml", p, error))
        << error;
    EXPECT_EQ(p.how, rule::method::indirect);
    ASSERT_EQ(p.modes.size(), 2u);
    EXPECT_FALSE(p.modes[0].directional);
    EXPECT_TRUE(p.modes[1].directional);
    // The one word of time_format that is no form.
    ASSERT_TRUE(
        logs::parse_profile("nominal_kw = 5\nantenna = \"nda\"\n[log]\ntime_format = \"Elapsed\"\n"
                            "start = \"2026-03-05T00:00\"\n",
                            "p.toml", p, error))
        << error;
    // Only the clock is checked after this second read into the same p; the modes of the first
    // text are not looked at again.
    EXPECT_EQ(p.log.counts, logs::log_shape::clock::elapsed);
}

// What makes a profile unusable, told with its line and key.
TEST(log_profile, RefusalsNameTheLineAndTheKey) {
    const std::string mode = "nominal_kw = 10\nantenna = \"da\"\n";
    struct case_ {
        std::string text;
        // The whole message expected, or null where only the refusal and the file's name at its
        // start are checked.
        const char* error;
    };
    const case_ cases[] = {
        {"method = \"direct\"\n" + mode, "p.toml:1: method: \"direct\" is none of meter, rf, indirect"},
        {mode + "antenna2 = 1\n", "p.toml:3: antenna2: unknown key"},
        {"nominal_kw = 10\n", "p.toml:1: antenna: missing (da or nda)"},
        {mode + "[mode.day]\nnominal_kw = 50\nantenna = \"nda\"\n",
         "p.toml:1: mode: the modes are in [mode.*] tables: no nominal_kw or antenna outside them"},
        {"[mode.day]\nnominal_kw = 50\nantenna = \"nda\"\npower = 3\n",
         "p.toml:4: mode.day.power: unknown key"},
        {mode + "f = 1.2\n", "p.toml:3: f: 1.2: outside 0.01 to 0.99"},
        {"[mode.day]\nnominal_kw = 5\nantenna = \"nda\"\nvoltage_v = 30000\n",
         "p.toml:4: mode.day.voltage_v: 30000: outside 1 to 25000 V"},
        {mode + "[log]\ndelimiter = \"|\"\n", "p.toml:4: log.delimiter: one of \",\", \";\", \"\\t\""},
        {mode + "[log]\ndelimiter = \",\"\ndecimal = \",\"\n",
         "p.toml:3: log.decimal: \",\" is the delimiter too"},
        {mode + "[log]\nheader_line = 0\n", "p.toml:4: log.header_line: a line number from 1"},
        {mode + "[log]\ntime = [\"D\", \"T\", \"Z\"]\n",
         "p.toml:4: log.time: one column, or date and time in two"},
        {mode + "[log]\ntime_format = \"%d.%m %H:%M\"\n", nullptr},
        {mode + "[log]\nmode = \"Pattern\"\n",
         "p.toml:3: log.mode: a mode column needs the [mode.NAME] tables it names"},
        {mode + "[log]\nstatus = { column = \"TX\" }\n", "p.toml:4: log.status.on: missing"},
        {mode + "[log]\nlayout = \"long\"\n",
         "p.toml:3: log.long.channel: missing: the long layout's channel column"},
        {mode + "[log.long]\nchannel = \"C\"\n", "p.toml:3: log.long: only with layout = \"long\""},
        {mode + "[log.columns]\nvolts = { name = \"V\" }\n",
         "p.toml:4: log.columns.volts: unknown input (power, rf_current, resistance, voltage, current, f)"},
        {mode + "[log.columns]\nvoltage = { unit = \"V\" }\n",
         "p.toml:4: log.columns.voltage: needs a name or a position"},
        {mode + "[log.columns]\nf = { name = \"F\", unit = \"V\" }\n",
         "p.toml:4: log.columns.f.unit: F has no unit"},
        {mode + "[log.columns]\npower = { name = \"P\", unit = \"kVA\" }\n",
         "p.toml:4: log.columns.power.unit: \"kVA\" is not a unit of power (W, kW, MW)"},
        {mode + "[log]\ntime = \"T\"\n[log.columns]\nvoltage = { position = 2 }\n",
         "p.toml:3: log: columns by name and by position mixed: a log without a header is read by positions "
         "only"},
        {mode + "[log]\nheader_line = 2\ntime = 1\n",
         "p.toml:3: log.header_line: a log read by positions has no header"},
        {mode + "[log]\nheader_line = 2\nunits_line = 2\n",
         "p.toml:3: log.units_line: at or above header_line"},
        {mode + "[log]\nunits_line = 3\ndata_line = 3\n", "p.toml:3: log.data_line: at or above units_line"},
        {mode + "[log]\nunits_line = 2\ntime = 1\n",
         "p.toml:3: log.units_line: a log read by positions has no header to stand under"},
        {mode + "[log]\nunits_line = 2.5\n", "p.toml:4: log.units_line: a line number from 1"},
        {mode + "[log]\nquality = { column = \"Q\" }\n", "p.toml:4: log.quality.good: missing"},
        {mode + "[log]\nerror = { ok = [\"0\"] }\n", "p.toml:4: log.error.column: missing"},
        {mode + "[log]\nstatus = { column = \"S\", on = [\"1\"], of = [\"0\"] }\n",
         "p.toml:4: log.status.of: unknown key"},
        {mode + "[log]\nstatus = { column = \"S\", on = [\"ON\", \"2\"], off = [\"0\", \"on\"] }\n",
         "p.toml:4: log.status.off: \"on\" is in on too"},
        {mode + "[log]\ntime_format = \"elapsed\"\n",
         "p.toml:4: log.time_format: \"elapsed\" counts from a start: start_from_name (the file's name gives "
         "it) or start"},
        {mode + "[log]\nstart = \"2026-03-05T00:00\"\n",
         "p.toml:4: log.start: only with time_format = \"elapsed\""},
        {mode + "[log]\nstart = \"yesterday\"\n",
         "p.toml:4: log.start: \"yesterday\": not an ISO 8601 time such as \"2026-03-05T00:00\""},
        {mode + "[log]\ndate_from_name = \"%Y_%m_%d_%H\"\n",
         "p.toml:4: log.date_from_name: \"%Y_%m_%d_%H\" reads the clock: the date alone is in the file's "
         "name"},
        {mode + "[log]\ndate_from_name = \"%m_%d\"\n",
         "p.toml:4: log.date_from_name: \"%m_%d\": a year, a month and a day are needed"},
        {mode + "[log]\ndate_from_name = \"%Y_%m_%d\"\ntime_format = \"%H\"\n",
         "p.toml:5: log.time_format: time_format \"%Y_%m_%d %H\" has no minute"},
        {mode + "[log]\ntime_zone = \"Mars/Olympus\"\n", nullptr},
        {mode + "[log]\noffset = { column = \"O\", unit = \"hours\" }\n",
         "p.toml:4: log.offset.unit: \"hours\" is none of s, min, h"},
        {mode + "[log]\nmissing = []\n",
         "p.toml:4: log.missing: a list of the words the log writes for a missing reading"},
        {mode + "[log]\nmissing = [\"ERR\", \" \"]\n",
         "p.toml:4: log.missing: an empty word: an empty field is missing already"},
        {"time_zone = \"../etc/passwd\"\n" + mode, nullptr},
    };
    for (const case_& c : cases) {
        logs::station_profile p;
        std::string error;
        EXPECT_FALSE(logs::parse_profile(c.text, "p.toml", p, error)) << c.text;
        // The null test must come before the comparison: comparing a std::string with a null char
        // pointer is undefined behaviour.
        if (c.error)
            EXPECT_EQ(error, c.error) << c.text;
        else
            EXPECT_TRUE(error.starts_with("p.toml:")) << error;
        // A refusal has to stay on one line, whichever way its text was checked above.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// A mode's figure written without the unit its key carries: the message names the key meant, in a
// mode's table and at the top level alike.
TEST(log_profile, AFigureWithoutItsUnitInTheKeyNamesTheKeyMeant) {
    // The unknown key is quoted as written, capitals included, while the key meant is given in its
    // proper form: "Resistance" leads to resistance_ohm. In the second case nominal_kw is absent
    // as well, and the message expected is the one for the mistyped key, not one for a missing
    // figure.
    const std::pair<std::string, std::string> cases[] = {
        {"[mode.day]\nnominal_kw = 5\nantenna = \"nda\"\nvoltage = 230\n",
         "p.toml:4: mode.day.voltage: unknown key (voltage_v is the plate voltage, in V)"},
        {"nominal = 10\nantenna = \"da\"\n",
         "p.toml:1: nominal: unknown key (nominal_kw is the nominal power, in kW)"},
        {"nominal_kw = 10\nantenna = \"da\"\nResistance = 50\n",
         "p.toml:3: Resistance: unknown key (resistance_ohm is the resistance, in ohms)"},
    };
    for (const auto& [text, want] : cases) {
        logs::station_profile p;
        std::string error;
        EXPECT_FALSE(logs::parse_profile(text, "p.toml", p, error)) << text;
        EXPECT_EQ(error, want) << text;
    }
}

// The message repeats the number's own characters, not a double printed again: underscores,
// hexadecimal and exponents stay as typed. 50.0000000001 shows why, since rounded to a few digits
// it would read as 50, which is inside the range it is said to be outside. A very long number is
// cut and ended with three dots.
TEST(log_profile, NumbersOutsideTheirRangeAreShownAsWritten) {
    const std::string antenna = "antenna = \"nda\"\n";
    struct case_ {
        std::string text;
        const char* error;
    };
    // Integers beyond 2^53 have no exact double; the message must show the integer, not a stray value.
    const case_ cases[] = {
        {"nominal_kw = 9007199254740993\n" + antenna,
         "p.toml:1: nominal_kw: 9007199254740993: outside 0.01 to 50 kW"},
        {"nominal_kw = -9223372036854775808\n" + antenna,
         "p.toml:1: nominal_kw: -9223372036854775808: outside 0.01 to 50 kW"},
        {"nominal_kw = 10\n" + antenna + "f = 9007199254740993\n",
         "p.toml:3: f: 9007199254740993: outside 0.01 to 0.99"},
        {"nominal_kw = 10\n" + antenna + "resistance_ohm = 9_007_199_254_740_993\n",
         "p.toml:3: resistance_ohm: 9_007_199_254_740_993: outside 0.01 to 1000 ohms"},
        {"nominal_kw = 50.0000000001\n" + antenna,
         "p.toml:1: nominal_kw: 50.0000000001: outside 0.01 to 50 kW"},
        {"nominal_kw = 5e1_0\n" + antenna, "p.toml:1: nominal_kw: 5e1_0: outside 0.01 to 50 kW"},
        {"nominal_kw = inf\n" + antenna, "p.toml:1: nominal_kw: inf: outside 0.01 to 50 kW"},
        {"nominal_kw = nan\n" + antenna, "p.toml:1: nominal_kw: nan: outside 0.01 to 50 kW"},
        {"[mode.\"nuit \xc3\xa9\"]\nnominal_kw = 0x7fffffffffffffff\n" + antenna,
         "p.toml:2: mode.nuit \xc3\xa9.nominal_kw: 0x7fffffffffffffff: outside 0.01 to 50 kW"},
        {"nominal_kw = 0." + std::string(60, '0') + "1\n" + antenna,
         "p.toml:1: nominal_kw: 0.00000000000000000000000000000000000000...: outside 0.01 to 50 kW"},
    };
    for (const case_& c : cases) {
        logs::station_profile p;
        std::string error;
        EXPECT_FALSE(logs::parse_profile(c.text, "p.toml", p, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// The sanitizer build runs these too: no such character may reach the TOML reader.
TEST(log_profile, CharactersBeyondAsciiOnlyInQuotesAndComments) {
    const std::string mode = "nominal_kw = 10\nantenna = \"nda\"\n";
    // Encodes one code point as UTF-8, in two bytes below 0x800 and in three from there on. It is
    // for code points from 0x80 to 0xffff: ASCII would come out as an overlong pair, and larger
    // ones need a fourth byte. For example 0x3f9 gives 0xc0 | 0xf = 0xcf and 0x80 | 0x39 = 0xb9,
    // the pair \xcf\xb9 in the texts further down.
    const auto utf8 = [](char32_t c) {
        std::string out;
        if (c < 0x800) {
            out += static_cast<char>(0xc0 | c >> 6);
        } else {
            out += static_cast<char>(0xe0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        }
        out += static_cast<char>(0x80 | (c & 0x3f));
        return out;
    };
    // Starts with the colon because each use puts the file's name and the line before it.
    const std::string refused =
        ": a character beyond ASCII outside a text in quotes or a comment "
        "(names such as a mode's are written in quotes: [mode.\"nuit\"])";
    // 857 characters, each tried in four places. The ASSERT in the loop ends the test at the first
    // text accepted, where an EXPECT could print thousands of failures.
    for (char32_t c = 0xa1; c <= 0x3f9; ++c) {
        const std::string letter = utf8(c);
        // The four places are a bare key, a bare table name, a bare value, and just after a
        // closing ''' on the same line. Only the first text begins with the character, which is
        // how the expected line below is chosen: 1 for that text, 3 for the others, after the two
        // lines of mode.
        for (const std::string& text :
             {letter + " = 1\n" + mode, mode + "[mode." + letter + "x]\nnominal_kw = 1\n",
              mode + "f = " + letter + "\n", mode + "station = '''x'''" + letter + "\n"}) {
            logs::station_profile p;
            std::string error;
            ASSERT_FALSE(logs::parse_profile(text, "p.toml", p, error)) << text;
            EXPECT_EQ(error, (text.starts_with(letter) ? "p.toml:1" : "p.toml:3") + refused) << text;
        }
    }
    // A quote right after a number or a date is read by the TOML reader as part of that value, so what
    // it encloses is outside any text.
    for (const char* value : {"1\"a\xcf\xb9\"", "1.\"\xcf\xb9\"", "[1\"\xcf\xb9\"]", "1979-05-27\"\xcf\xb9\"",
                              "+inf\"\xcf\xb9\"", "1'\xcf\xb9'", "{a=1\"\xcf\xb9\"}", "0x1F\"\xcf\xb9\""}) {
        const std::string text = mode + "f_source = " + value + "\n";
        logs::station_profile p;
        std::string error;
        ASSERT_FALSE(logs::parse_profile(text, "p.toml", p, error)) << text;
        EXPECT_EQ(error, "p.toml:3" + refused) << text;
    }
    // In quotes of every kind and in comments they are text like any other.
    const std::string quoted =
        "\xef\xbb\xbfstation = \"Radio \xc3\xa9t\xc3\xa9 \\\" \xc2\xa1\" # \xc3\xa9\n"
        "transmitter = '''\n\xc3\xa9'''\n"
        "[mode.\"nuit \xc3\xa9\"]  # \xcf\x80\n"
        "nominal_kw = 5\nantenna = \"nda\"\nf_source = \"\"\"\xc3\xa9\"\"\"\"\"\n"
        "[mode.'jour \xc3\xa9']\nnominal_kw = 5\nantenna = \"nda\"\n";
    logs::station_profile p;
    std::string error;
    // The text opens with a UTF-8 byte order mark, which must be accepted and kept out of the
    // first key.
    ASSERT_TRUE(logs::parse_profile(quoted, "p.toml", p, error)) << error;
    // The escaped quote does not end the text, so the character after it is still inside.
    EXPECT_EQ(p.station, "Radio \xc3\xa9t\xc3\xa9 \" \xc2\xa1");
    // TOML drops a line end that directly follows the opening quotes, so only the letter is left.
    EXPECT_EQ(p.transmitter, "\xc3\xa9");
    ASSERT_EQ(p.modes.size(), 2u);
    // Looked up by name, so the check does not depend on the order in which the two modes are
    // kept.
    const auto night = std::find_if(p.modes.begin(), p.modes.end(),
                                    [](const logs::mode_profile& m) { return m.name == "nuit \xc3\xa9"; });
    ASSERT_NE(night, p.modes.end());
    // Five quotes close this text: TOML lets up to two quotes stand just before the closing three,
    // so the first two belong to the value. A scan that stopped at the first three would see the
    // last two as the start of another text.
    EXPECT_EQ(night->f_source, "\xc3\xa9\"\"");
    EXPECT_EQ(error, "");
    // A character after a quoted text ends it is outside again; the line is the one it stands on.
    EXPECT_FALSE(logs::parse_profile(mode + "station = \"a\"\n\"b\" = \"\"\"x\n\"\"\" \xc3\xa9\n", "p.toml",
                                     p, error));
    EXPECT_EQ(error, "p.toml:5" + refused);
    // In a """ text the TOML reader asks whether the character after a backslash, or the first after
    // the blanks and line ends a line-ending backslash skips, is a blank: one beyond ASCII is refused
    // there, on the line it stands on. An escaped backslash or quote before it is no such case.
    const std::string after_backslash =
        ": a character beyond ASCII just after a backslash, or first after the "
        "blanks and line ends a line-ending backslash skips, in a text in \"\"\" quotes";
    struct backslash_case {
        const char* value;
        const char* error;  // "" where the profile reads
    };
    for (const backslash_case& c : {
             backslash_case{"\"\"\"\\\xc3\xa9\"\"\"", "p.toml:3"},
             backslash_case{"\"\"\"\\ \t\xcf\xb9\"\"\"", "p.toml:3"},
             backslash_case{"\"\"\"a\\\n   \xc3\xa9\"\"\"", "p.toml:4"},
             backslash_case{"\"\"\"a\\ \r\n\n\t\xe3\x80\x81\"\"\"", "p.toml:5"},
             backslash_case{"\"\"\"a\\\\\xc3\xa9 \\\"\xc3\xa9\"\"\"", ""},
             backslash_case{"\"\"\"a\\\n  b\xc3\xa9\\\n\"\"\"", ""},
             backslash_case{"'''a\\\n\xc3\xa9'''", ""},
         }) {
        const std::string text = mode + "f_source = " + c.value + "\n";
        logs::station_profile read;
        std::string why;
        // *c.error is the first character of the expected place, so an empty string means the
        // profile must read, and then the message must be empty as well.
        EXPECT_EQ(logs::parse_profile(text, "p.toml", read, why), !*c.error) << text;
        EXPECT_EQ(why, *c.error ? c.error + after_backslash : "") << text;
    }
}

// A group file goes through the TOML reader as a profile does, so it is kept from the same faults and
// held to the same size.
TEST(log_profile, AGroupFileIsGuardedAsAProfileIs) {
    // read_group takes a path and not a text, so each case is written to a real file, the same one
    // each time.
    temp_dir dir;
    const std::string path = dir.path + "/group.toml";
    // Each error is what follows the path. The last text is one byte over 1 MiB (1048576 + 1) and
    // consists of # alone, a single valid comment, so only its size can be the reason for refusing
    // it; that message carries no line number.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"\xc3\xa9 = 1\n",
         ":1: a character beyond ASCII outside a text in quotes or a comment (names such as a "
         "mode's are written in quotes: [mode.\"nuit\"])"},
        {"[[station]]\nprofile = \"\"\"a\\\n \xcf\xb9\"\"\"\n",
         ":3: a character beyond ASCII just after a backslash, or first after the blanks and line ends a "
         "line-ending backslash skips, in a text in \"\"\" quotes"},
        {std::string((1 << 20) + 1, '#'), ": larger than 1 MiB: not a group file"},
    };
    for (const auto& c : cases) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before read_group opens it. Opening it again for the next case empties it
        // first, and binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << c.text;
        std::vector<logs::group_station> stations;
        std::string error;
        // Only the first 40 bytes are shown on failure, or the oversized case would print its
        // whole mebibyte.
        EXPECT_FALSE(logs::read_group(path.c_str(), stations, error)) << c.text.substr(0, 40);
        EXPECT_EQ(error, path + c.error);
    }
}
