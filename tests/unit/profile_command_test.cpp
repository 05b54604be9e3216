// A starting profile written from a log, and how a profile reads a log (--explain).
#include "cli/profile_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/review_command.h"
#include "command_run.h"
#include "logs/sniff.h"
#include "temp_dir.h"

namespace {

// Checks that a profile written from a log reads that log the way a hand-kept profile does. The
// profile command turns a log into text with open questions, answered() fills them in, and the
// result goes through determine and review beside the shipped profile, with output, messages and
// status compared. The station_cases table drives that path twice, once on the small logs held
// here and once on the logs under doc/examples. Later tests pin the wording of profiles, refusals
// and --explain, and call the time format and input name guesses directly.
const std::string profiles = std::string(TELVANIX_SOURCE_DIR) + "/doc/profiles/";
const std::string examples = std::string(TELVANIX_SOURCE_DIR) + "/doc/examples/";

// Gives the command no standard input; the one test that pipes a log calls run_command itself with
// the bytes as a third argument.
command_outcome profile(std::vector<std::string> args) {
    return run_command(profile_command, std::move(args));
}

std::string write(const temp_dir& dir, const std::string& name, const std::string& bytes) {
    std::string path = dir.path + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a command opens the path. Binary mode keeps the \r\n line ends and control bytes of the logs
    // as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// What the station answers to the profile's questions: each line that begins with `asked` in turn
// (the first one left) becomes `answer`, its comment kept.
std::string answered(std::string text, const std::vector<std::pair<std::string, std::string>>& answers) {
    // Order matters where a question repeats. In the WXYZ case the first "# nominal_kw =" turns
    // into "nominal_kw = 10", which no longer holds the text asked for, so the next such pair
    // finds the second mode and gives it 50. An answer that still contained its own question would
    // be found again. The match may also fall inside a line, as "{ name = \"Fwd Pwr\" }" does.
    for (const auto& [asked, answer] : answers) {
        std::size_t at = text.find(asked);
        EXPECT_NE(at, std::string::npos) << asked << " in\n" << text;
        // EXPECT_NE does not stop the function, and replace() at npos would throw
        // std::out_of_range, so a question not found is reported and skipped.
        if (at == std::string::npos) continue;
        text.replace(at, asked.size(), answer);
    }
    return text;
}

// The shapes of the example profiles, as small logs of their own.
const std::string wxyz_log =
    "WXYZ remote control;Main, serial 4421\r\n"
    "Export;03/09/2025 11:59:59 PM\r\n"
    "Date;Time;TX;Pattern;PA Volts;PA Current;Fwd Pwr\r\n"
    "03/09/2025;01:30:00 AM;ON;Night;5,000;3,00;10530\r\n"
    "03/09/2025;01:45:00 AM;ON;Night;5,010;3,00;9100\r\n"
    "03/09/2025;04:00:00 AM;OFF;Night;0,000;0,00;0\r\n"
    "03/09/2025;07:15:00 AM;ON;Day;15,000;4,10;52600\r\n"
    "03/09/2025;07:30:00 AM;ON;Day;14,950;4,05;--\r\n";

// The long shape: one row for each channel at each time, so three rows make up one reading. With
// the F of 0.72 answered below, the first is 1.389 kV x 1000 mA x 0.72, about 1.000 kW, and the
// second, at 850 mA, about 0.850 kW.
const std::string kabc_log =
    "Timestamp,Channel,Value,Units\n"
    "2025-01-19T15:30:00Z,PA Volts,1.389,kV\n"
    "2025-01-19T15:30:00Z,PA Current,1000,mA\n"
    "2025-01-19T15:30:00Z,Chan 3,31.5,C\n"
    "2025-01-19T15:45:00Z,PA Volts,1.389,kV\n"
    "2025-01-19T15:45:00Z,PA Current,850,mA\n"
    "2025-01-19T15:45:00Z,Chan 3,31.6,C\n";

// No header line, so inputs can be named by position alone: time, status, RF current, voltage,
// current. With 52 ohms, 10.2 A gives 10.2 x 10.2 x 52, about 5410 W. The last row has status 0,
// which the answered profile does not count as on.
const std::string wqrs_log =
    "2025-01-19 09:30\t1\t10.2\t4950\t1.35\n"
    "2025-01-19 09:45\t1\t9.6\t4940\t1.30\n"
    "2025-01-19 10:00\t0\t0\t0\t0\n";

// The struct borrows its small log by pointer, so `log` must point to a string that outlives the
// table. `example` is in reading order and its first entry is the one the profile is written from;
// `answers` are applied in the order listed.
struct station_case {
    const char* shipped;
    const char* call;
    const std::string* log;
    std::vector<std::string> example;  // the week of log shipped for it, under doc/examples/
    std::vector<std::string> written;  // lines the starting profile must hold as they are
    std::vector<std::pair<std::string, std::string>> answers;
};

const station_case station_cases[] = {
    {"wxyz.toml",
     "WXYZ",
     &wxyz_log,
     {"wxyz/2025-03-06.csv", "wxyz/2025-03-07.csv", "wxyz/2025-03-08.csv", "wxyz/2025-03-09.csv",
      "wxyz/2025-03-10.csv", "wxyz/2025-03-11.csv", "wxyz/2025-03-12.csv"},
     {"method = \"meter\"", "delimiter = \";\"", "decimal = \",\"", "header_line = 3",
      "time = [\"Date\", \"Time\"]", "time_format = \"%m/%d/%Y %I:%M:%S %p\"", "mode = \"Pattern\"",
      "status = { column = \"TX\", on = [\"ON\"] }", "[mode.night]", "[mode.day]",
      "# TODO: day and month could change places", "make it time_format = \"%d/%m/%Y %I:%M:%S %p\""},
     {{"# time_zone =", "time_zone = \"America/Chicago\""},
      {"# nominal_kw =", "nominal_kw = 10"},
      {"# antenna =", "antenna = \"da\""},
      {"# nominal_kw =", "nominal_kw = 50"},
      {"# antenna =", "antenna = \"nda\""},
      {"{ name = \"Fwd Pwr\" }", "{ name = \"Fwd Pwr\", unit = \"W\" }"},
      {"{ name = \"PA Volts\" }", "{ name = \"PA Volts\", unit = \"kV\" }"}}},
    {"kabc-long.toml",
     "KABC",
     &kabc_log,
     {"kabc/week.csv"},
     {"method = \"indirect\"", "layout = \"long\"", "time = \"Timestamp\"", "channel = \"Channel\"",
      "value = \"Value\"", "unit = \"Units\"", "voltage = { name = \"PA Volts\" }",
      "current = { name = \"PA Current\" }", "# not read: the channel Chan 3"},
     {{"# time_zone =", "time_zone = \"America/Chicago\""},
      {"# nominal_kw =", "nominal_kw = 1"},
      {"# antenna =", "antenna = \"nda\""},
      {"# f =", "f = 0.72"}}},
    {"wqrs-positions.toml",
     "WQRS",
     &wqrs_log,
     {"wqrs/week.tsv"},
     {"delimiter = \"\\t\"", "time = 1", "# TODO: column 2 may be the status (seen: ",
      "# TODO: the log has no header: give each input its column's position"},
     {{"# time_zone =", "time_zone = \"America/New_York\""},
      {"# method =", "method = \"rf\"\nresistance_ohm = 52"},
      {"# nominal_kw =", "nominal_kw = 5"},
      {"# antenna =", "antenna = \"da\""},
      {"# TODO: column 2 may be the status", "status = { column = 2, on = [\"1\"] } #"},
      {"# TODO: the log has no header",
       "rf_current = { position = 3 }\nvoltage = { position = 4 }\ncurrent = { position = 5 } #"}}},
};

// The review as the log alone gives it: its terms' first line names the transmitter, and the F table's
// last two columns the profile's F, which a profile written from a log cannot know.
std::string log_figures(const std::string& review) {
    std::istringstream lines(review);
    std::string line, kept;
    bool first = true, f_table = false;
    while (std::getline(lines, line)) {
        if (first) {
            first = false;
            continue;
        }
        // The table's heading line is dropped. The flag is not cleared afterwards, so each line
        // that is not blank from here to the end of the text is cut to its first fields.
        if (line.rfind("F ", 0) == 0) {
            f_table = true;
            continue;
        }
        if (f_table && !line.empty()) {
            std::istringstream fields(line);
            std::string field, row;
            // Keeps at most six fields, joined by single blanks, so column widths that differ with
            // the profile's F do not count as a difference. A row "a b c d e f g h" becomes "a b c
            // d e f"; a shorter row keeps what it has.
            for (int k = 0; k < 6 && fields >> field; ++k) row += (k ? " " : "") + field;
            line = row;
        }
        kept += line + "\n";
    }
    return kept;
}

// The starting profile written from the first of `logs`, with the station's own facts filled in as
// `answers` says: it reads every one of them with the very figures the shipped profile gives. Before
// they are filled in, it is refused, not read with guesses.
void reads_as_the_shipped_profile(const station_case& c, const std::vector<std::string>& logs,
                                  const temp_dir& dir) {
    // Needs at least one log. The profile is written from the first alone but must then read the
    // rest too.
    command_outcome made = profile({"--from", logs.front(), "--station", c.call});
    // A failed ASSERT returns from this helper only, so the caller's loop still goes on to the
    // next station.
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    for (const std::string& line : c.written)
        EXPECT_NE(made.out.find(line), std::string::npos) << line << " in\n" << made.out;

    // Both profiles get the same logs in the same order and by the same paths. Determination rows
    // carry the log's path and line number, so a different path would make the outputs differ.
    auto reading = [&](const std::string& profile_path) {
        std::vector<std::string> args{"--station-file", profile_path, "--readings"};
        args.insert(args.end(), logs.begin(), logs.end());
        return args;
    };
    std::string unanswered = write(dir, "unanswered.toml", made.out);
    command_outcome refused = run_determine(reading(unanswered));
    // The questions are still comments here, so their keys are not set. nominal_kw is the one
    // looked for in the message because each case in the table has to answer it.
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("nominal_kw"), std::string::npos) << refused.err;

    std::string ours = write(dir, "ours.toml", answered(made.out, c.answers));
    command_outcome mine = run_determine(reading(ours));
    command_outcome shipped = run_determine(reading(profiles + c.shipped));
    // The two runs name different profile paths, so these comparisons also require that neither
    // the rows nor the messages mention the profile they came from.
    EXPECT_EQ(mine.out, shipped.out) << mine.err;
    EXPECT_EQ(mine.err, shipped.err);
    EXPECT_EQ(mine.status, shipped.status);
    // Keeps two equal but empty outputs from passing. With no line end both searches give npos,
    // and with a header alone both find the same one, so the positions differ only when there are
    // at least two lines.
    EXPECT_NE(shipped.out.find('\n'), shipped.out.rfind('\n'))
        << "a header and rows: " << shipped.out << shipped.err;

    // The week's review, its excursions, gaps and refusals, is the same too.
    command_outcome my_review = run_command(review_command, reading(ours));
    command_outcome shipped_review = run_command(review_command, reading(profiles + c.shipped));
    EXPECT_EQ(log_figures(my_review.out), log_figures(shipped_review.out)) << my_review.err;
    EXPECT_EQ(my_review.err, shipped_review.err);
    EXPECT_EQ(my_review.status, shipped_review.status);
}

// Small logs of each shape, written here.
TEST(profile_from, ReadsEachExampleShapeAsItsShippedProfileDoes) {
    for (const station_case& c : station_cases) {
        SCOPED_TRACE(c.shipped);
        // A new directory for each station, since log.csv, unanswered.toml and ours.toml are
        // written under the same names each time.
        temp_dir dir;
        // The file is called log.csv even for the tab-separated WQRS log, so the delimiter has to
        // come from the content and not from the extension.
        reads_as_the_shipped_profile(c, {write(dir, "log.csv", *c.log)}, dir);
    }
}

// The week of log shipped beside each example profile, the profile written from its first file.
TEST(profile_from, ReadsEachExampleLogAsItsShippedProfileDoes) {
    for (const station_case& c : station_cases) {
        SCOPED_TRACE(c.shipped);
        temp_dir dir;
        std::vector<std::string> logs;
        for (const std::string& name : c.example) logs.push_back(examples + name);
        reads_as_the_shipped_profile(c, logs, dir);
    }
}

// The log of the engineer who wrote a profile from the docs alone: the unit in the header is taken.
TEST(profile_from, AUnitInTheHeaderIsWrittenAndAColumnWithoutOneAsked) {
    temp_dir dir;
    // The last line is cut short, as a log being written may be.
    const std::string bytes =
        "Date;Time;PA Volts;PA Amps;Fwd Pwr (kW);Refl Pwr (W);Mode\n"
        "2025-02-14;10:00;4980;1,32;5,02;12;Day\n"
        "2025-02-14;22:00;2010;0,61;1,01;3;Night\n"
        "2025-02-14;22:1";
    std::string log = write(dir, "log.csv", bytes);
    command_outcome made = profile({"--from", log});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out.find("header_line"), std::string::npos) << made.out;
    // The same from standard input.
    command_outcome piped = run_command(profile_command, {"--from", "-"}, bytes);
    EXPECT_EQ(piped.status, 0) << piped.err;
    // Compares from the first blank line on, which leaves the opening lines free to differ between
    // a path and standard input. A profile without a blank line would make substr throw.
    EXPECT_EQ(piped.out.substr(piped.out.find("\n\n")), made.out.substr(made.out.find("\n\n")));
    // The samples quoted in the comments, 4980 and 12, are the values of the first row. The
    // station line stays a question because no --station was given.
    for (const char* line :
         {"power = { name = \"Fwd Pwr\", unit = \"kW\" }", "current = { name = \"PA Amps\" }",
          "# TODO: no unit in the header (4980): read in V", "# not read: the column Refl Pwr (such as 12)",
          "mode = \"Mode\"", "# the time stamps are ISO 8601", "# station ="})
        EXPECT_NE(made.out.find(line), std::string::npos) << line << " in\n" << made.out;
    // Date and time joined by a blank already read as ISO 8601, so the profile needs no format.
    // The search includes " =" so that it looks for the key and not for a mere mention of the
    // word.
    EXPECT_EQ(made.out.find("time_format ="), std::string::npos) << made.out;
}

// A column of words is no input whatever its name: "Power Mode" holds the mode, and the power is the
// column of numbers; a column with an error word among its numbers is still the input's.
TEST(profile_from, AColumnOfWordsIsNoInputWhateverItsName) {
    temp_dir dir;
    std::string log = write(dir, "log.csv",
                            "Time,Power Mode,PA Volts (V),PA Current (A),Fwd Pwr (kW)\n"
                            "2026-01-01 06:00,High,5000,2,9.5\n"
                            "2026-01-01 20:00,Low,2500,1,ERR\n");
    command_outcome made = profile({"--from", log});
    ASSERT_EQ(made.status, 0) << made.err;
    for (const char* line :
         {"power = { name = \"Fwd Pwr\", unit = \"kW\" }", "mode = \"Power Mode\"", "[mode.high]"})
        EXPECT_NE(made.out.find(line), std::string::npos) << line << " in\n" << made.out;
    // Five columns and five uses: time, mode, power, voltage and current. If the ERR in the second
    // row cost Fwd Pwr its place as the power, the column would show up as not read.
    EXPECT_EQ(made.out.find("not read"), std::string::npos) << made.out;
}

// A datalogger's table file: its units on the line under the header, then a line of how each value was
// taken, then the rows. The profile written reads it as one written by hand does, and --explain says
// where each unit comes from.
TEST(profile_from, AUnitsLineUnderTheHeaderAndTheLinesBeforeTheFirstRow) {
    temp_dir dir;
    std::string log = write(dir, "table.dat",
                            "\"TOA5\",\"CR1000\",\"Station\"\n"
                            "\"TS\",\"RN\",\"Fwd\",\"PA_V\",\"PA_I\"\n"
                            "\"\",\"\",\"W\",\"kV\",\"A\"\n"
                            "\"\",\"\",\"Avg\",\"Avg\",\"Avg\"\n"
                            "\"2025-01-19 09:30:00\",1,5020,4.98,1.32\n"
                            "\"2025-01-19 09:45:00\",2,5010,4.97,1.31\n");
    command_outcome made = profile({"--from", log});
    ASSERT_EQ(made.status, 0) << made.err;
    for (const char* line : {"header_line = 2", "units_line = 3", "data_line = 5", "time = \"TS\"",
                             "power = { name = \"Fwd\", unit = \"W\" }   # the units line's unit",
                             "voltage = { name = \"PA_V\", unit = \"kV\" } # the units line's unit",
                             "# not read: the column RN (such as 1)"})
        EXPECT_NE(made.out.find(line), std::string::npos) << line << " in\n" << made.out;

    std::string ours = write(
        dir, "ours.toml",
        answered(made.out, {{"# nominal_kw =", "nominal_kw = 5"}, {"# antenna =", "antenna = \"nda\""}}));
    // This profile gives no unit for its columns, so W, kV and A can come only from the line that
    // units_line points to. The written profile spells the units out, and both must lead to the
    // same figures.
    std::string by_hand =
        write(dir, "by_hand.toml",
              "nominal_kw = 5\nantenna = \"nda\"\nmethod = \"meter\"\n[log]\nheader_line = 2\n"
              "units_line = 3\ndata_line = 5\ntime = \"TS\"\n[log.columns]\npower = { name = \"Fwd\" }\n"
              "voltage = { name = \"PA_V\" }\ncurrent = { name = \"PA_I\" }\n");
    command_outcome mine = run_determine({"--station-file", ours, "--readings", log});
    command_outcome theirs = run_determine({"--station-file", by_hand, "--readings", log});
    EXPECT_EQ(mine.status, 0) << mine.err;
    EXPECT_EQ(mine.out, theirs.out);
    // The 5 after the file name is the row's line in the log. 5020 W comes out as 5.02 kW and 4.98
    // kV as 4980 V. Neither profile sets a time zone, and the stamp is then given with the offset
    // +00:00.
    EXPECT_NE(mine.out.find("table.dat,5,2025-01-19 09:30:00,2025-01-19T09:30:00+00:00,,5.02,4980,1.32,"),
              std::string::npos)
        << mine.out;

    // Uses the profile without units on purpose: where a profile names a unit, the explanation
    // credits the profile, as the WXYZ test below shows, and not the units line.
    command_outcome told = run_determine({"--station-file", by_hand, "--readings", log, "--explain"});
    EXPECT_EQ(told.status, 0) << told.err;
    EXPECT_NE(told.out.find("power: column 3 \"Fwd\", in W (the units line's unit, line 3)"),
              std::string::npos)
        << told.out;
    EXPECT_NE(told.out.find("voltage: column 4 \"PA_V\", in kV (the units line's unit, line 3)"),
              std::string::npos)
        << told.out;
}

// Status 2 stands for a wrong option or a log that cannot be used, status 1 for a file that cannot
// be opened. Two cases pair a bad option with the empty log and expect the option's message, so
// the options must be checked before the log is looked at. WAYTOOLONGCALL has 14 characters, two
// over the limit.
TEST(profile_from, RefusalsAreOneLine) {
    temp_dir dir;
    std::string empty = write(dir, "empty.csv", "");
    std::string one_column = write(dir, "one.csv", "time\n09:30\n");
    struct {
        std::vector<std::string> args;
        int status;
        std::string line;
    } const cases[] = {
        {{}, 2, "telvanix: profile needs --from LOG (the station's log)\n"},
        {{"--from", empty, "--method", "meter"},
         2,
         "telvanix: --method: not an option of profile (telvanix profile --help)\n"},
        {{"--from", empty}, 2, "telvanix: --from " + empty + ": empty: no line to look at\n"},
        {{"--from", one_column},
         2,
         "telvanix: --from " + one_column +
             ": no delimiter (comma, semicolon or tab) splits its lines into columns\n"},
        {{"--from", dir.path + "/none.csv"},
         1,
         "telvanix: --from " + dir.path + "/none.csv: No such file or directory\n"},
        {{"--from", empty, "--station", "WAYTOOLONGCALL"},
         2,
         "telvanix: --station WAYTOOLONGCALL: at most 12 printable ASCII characters\n"},
    };
    for (const auto& c : cases) {
        command_outcome o = profile(c.args);
        EXPECT_EQ(o.status, c.status) << c.line;
        EXPECT_EQ(o.err, c.line);
        // A refusal must leave standard output empty, so no part of a profile is written before
        // the error is found.
        EXPECT_EQ(o.out, "");
    }
}

// Text from the log reaches the profile only as TOML strings and printable comments.
TEST(profile_from, NamesFromTheLogAreQuotedAndCommentsStayOneLine) {
    temp_dir dir;
    std::string log = write(dir, "log.csv",
                            "time,\"PA \"\"Volts\"\" \\\",\"Mode\"\n"
                            "2025-01-19 09:30,4950,\"day\x1b[2J\nx\"\n");
    command_outcome made = profile({"--from", log});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("voltage = { name = \"PA \\\"Volts\\\" \\\\\" }"), std::string::npos) << made.out;
    // The mode is written in lower case, which is why the J of the log appears as j, while ESC and
    // the line end become TOML escapes inside the quoted key.
    EXPECT_NE(made.out.find("[mode.\"day\\u001b[2j\\u000ax\"]"), std::string::npos) << made.out;
    EXPECT_EQ(made.out.find('\x1b'), std::string::npos);
}

// A number above 12 settles the order: 13/09 must be day first and 03/19 month first, while 03/09
// alone fits both and is taken as month first but left open. Samples that contradict each other,
// or that hold no date, are not read. ISO 8601 stamps are read with an empty format, even when T
// and a blank are mixed.
TEST(time_form, FromTheSamplesAndOpenWhereDayAndMonthCouldChangePlaces) {
    struct {
        std::vector<std::string> samples;
        bool read;
        const char* format;
        bool open;
    } const cases[] = {
        {{"03/09/2025 01:30:00 AM"}, true, "%m/%d/%Y %I:%M:%S %p", true},
        {{"03/09/2025 01:30", "13/09/2025 02:00"}, true, "%d/%m/%Y %H:%M", false},
        {{"03/09/2025 01:30", "03/19/2025 02:00"}, true, "%m/%d/%Y %H:%M", false},
        {{"13/09/2025 01:30", "03/19/2025 02:00"}, false, "", false},
        {{"19.01.2025 09:30:00"}, true, "%d.%m.%Y %H:%M:%S", false},
        {{"2025/01/19 09:30"}, true, "%Y/%m/%d %H:%M", false},
        {{"2025-01-19T15:30:00Z", "2025-01-19 15:45:00-06:00"}, true, "", false},
        {{"09:30"}, false, "", false},
        {{"hello"}, false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples.front());
        // Both results start out wrong on purpose, so a call that returns true without setting
        // them fails. This matters most for ISO stamps, where the expected format is the empty
        // string.
        std::string format = "unchanged";
        bool open = !c.open;
        ASSERT_EQ(logs::time_form_of(c.samples, format, open), c.read);
        // When the samples cannot be read, only the return value is checked; a caller should not
        // rely on format or open then.
        if (!c.read) continue;
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(open, c.open);
    }
}

// Words in the name outrank the unit: "Refl Pwr" is turned down although its W would suggest
// power. The unit decides only where the name says nothing, as with "Output" in kW or "Chan 1" in
// kV. In rows that expect false, the last column is a filler and is not compared.
TEST(input_named, ByTheWordsOfTheNameThenByTheUnit) {
    using rule::input;
    struct {
        const char* name;
        const char* unit;
        bool known;
        input which;
    } const cases[] = {
        {"PA Volts", "", true, input::voltage},
        {"Plate Voltage", "", true, input::voltage},
        {"Ep", "", true, input::voltage},
        {"PA Current", "", true, input::current},
        {"PA Amps", "", true, input::current},
        {"Ip", "", true, input::current},
        {"Fwd Pwr", "", true, input::power},
        {"Power Out", "", true, input::power},
        {"Antenna Current", "", true, input::rf_current},
        {"RF Amps", "", true, input::rf_current},
        {"Output", "kW", true, input::power},
        {"Chan 1", "kV", true, input::voltage},
        {"Refl Pwr", "W", false, input::power},
        {"DC Input Power", "kW", true, input::power},
        {"Chan 3", "", false, input::power},
        {"Pattern", "", false, input::power},
    };
    for (const auto& c : cases) {
        // Starts at a value that no row expects, so a match reported without setting `which` is
        // caught.
        input which = input::count;
        EXPECT_EQ(logs::input_named(c.name, c.unit, which), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(which, c.which) << c.name;
        }
    }
}

// ==== --explain ==========================================================================================
TEST(explain, TellsHowTheProfileReadsTheLog) {
    temp_dir dir;
    std::string log = write(dir, "log.csv", wxyz_log);
    command_outcome o =
        run_determine({"--station-file", profiles + "wxyz.toml", "--readings", log, "--explain"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(
        o.out,
        "profile " + profiles +
            "wxyz.toml: method meter\n"
            "log " +
            log +
            ": delimiter \";\", decimal mark \",\"\n"
            "header: line 3, 7 columns: Date;Time;TX;Pattern;PA Volts;PA Current;Fwd Pwr\n"
            "time: column 1 \"Date\" and column 2 \"Time\", joined by a blank, read as time_format "
            "\"%m/%d/%Y %I:%M:%S %p\", in America/Chicago\n"
            "power: column 7 \"Fwd Pwr\", in W (the profile's unit), or a unit written after the value\n"
            "voltage: column 5 \"PA Volts\", in kV (the profile's unit), or a unit written after the value\n"
            "current: column 6 \"PA Current\", in A (the profile's unit), or a unit written after the value\n"
            "mode: column 4 \"Pattern\"; in the first 5 rows: night (3), day (2)\n"
            "status: column 3 \"TX\", on: ON, 1; in the first 5 rows: ON (4), OFF (1); 4 on, 1 off\n"
            "first reading: line 4, 03/09/2025 01:30:00 AM = 2025-03-09T01:30:00-06:00, mode night\n"
            "  power 10.53 kW, voltage 5000 V, current 3 A\n"
            "  DC input power: 15.000 kW\n"
            "  F: 0.702\n"
            "  F above 0.99: no\n"
            "  authorized power: 10.530 kW\n"
            "  percent of authorized power: 100.0 %\n"
            "  within 90 to 105 % (47 CFR 73.1560): yes\n");
}

// A profile that reads nothing of the log: one line says why, and the status is 2.
TEST(explain, AProfileThatReadsNothingSaysWhyInOneLine) {
    temp_dir dir;
    std::string log = write(dir, "log.csv", wxyz_log);
    std::ifstream shipped(profiles + "wxyz.toml");
    std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    // Each variant starts from a copy of the intact shipped text and changes the first match only.
    // The text to change must occur in the shipped profile; otherwise replace() is called at npos
    // and throws.
    auto broken = [&](const std::string& name, const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return write(dir, name, t);
    };
    std::string misnamed = broken("misnamed.toml", "name = \"Fwd Pwr\"", "name = \"Fwd Power\"");
    command_outcome o = run_determine({"--station-file", misnamed, "--readings", log, "--explain"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "telvanix: " + log +
                         ":3: the header names \"Date\", \"Time\", \"Pattern\", \"TX\", \"PA Volts\", \"PA "
                         "Current\" but no column "
                         "for power \"Fwd Power\"\n");

    // Every number refused: the explanation shows the rows refused with the key that would read them,
    // and the one line ends it.
    std::string point = broken("point.toml", "decimal = \",\"", "decimal = \".\"");
    o = run_determine({"--station-file", point, "--readings", log, "--explain"});
    EXPECT_EQ(o.status, 2);
    const std::string fix = " (decimal = \",\" in [log] would read it)";
    EXPECT_NE(o.out.find("refused: " + log + ":4: PA Volts 5,000: not a number" + fix + "\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("first reading: none in the first 5 rows\n"), std::string::npos) << o.out;
    EXPECT_EQ(o.err, "telvanix: " + point + " reads no reading in the first 5 rows: " + log +
                         ":4: PA Volts 5,000: not a number" + fix + "\n");

    // A log of one row is told as one, not as "the first 1 rows".
    std::string one = write(dir, "one.csv", wxyz_log.substr(0, wxyz_log.find("03/09/2025;01:45")));
    o = run_determine({"--station-file", profiles + "wxyz.toml", "--readings", one, "--explain"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("mode: column 4 \"Pattern\"; in the first row: night (1)\n"), std::string::npos)
        << o.out;
    o = run_determine({"--station-file", point, "--readings", one, "--explain"});
    EXPECT_NE(o.out.find("first reading: none in the first row\n"), std::string::npos) << o.out;
    // Position 0 means the message must open standard error, with no other line before it.
    EXPECT_EQ(o.err.find("telvanix: " + point + " reads no reading in the first row: "), 0u) << o.err;
    // The line break is part of the expected text: the sentence wraps inside the profile's opening
    // comment, so the next line starts with "# ".
    EXPECT_NE(profile({"--from", one}).out.find(" from its first\n# row. Answer each TODO"),
              std::string::npos);

    o = run_determine({"--readings", log, "--explain", "--method", "meter"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "telvanix: --explain: only with --station-file (how a station's profile reads its log)\n");
}

}  // namespace
