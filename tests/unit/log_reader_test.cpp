#include "logs/log_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "logs/log_reader_parts.h"
#include "temp_dir.h"

using logs::log_row;
using kind = log_row::kind;

namespace {

// A row as the tests compare it.
struct seen {
    kind what;
    long long line;
    std::string iso;  // the time as ISO 8601, "" without one
    std::string mode;
    double percent;  // reading: the percentage of the authorized power
    std::string message;
    bool f_known;     // reading: whether F was determined
    std::string fix;  // refused: the profile's key that would read the row, "" for none
};

struct outcome {
    std::vector<seen> rows;
    logs::log_reader::failure failure = logs::log_reader::failure::none;
    std::string failure_message;
};

class log_reader : public ::testing::Test {
protected:
    temp_dir dir;
    std::vector<int> pipes;

    std::string file(const std::string& name, const std::string& bytes) {
        std::string path = dir.path + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    logs::station_profile profile_of(const std::string& text) {
        logs::station_profile p;
        std::string error;
        EXPECT_TRUE(logs::parse_profile(text, "station.toml", p, error)) << error;
        return p;
    }

    // The profile's method, and nothing from the command line.
    outcome read(const logs::station_profile& p, std::vector<std::string> files) {
        logs::run_inputs in;
        in.how = p.how;
        return read(p, std::move(files), in);
    }
    outcome read(const logs::station_profile& p, std::vector<std::string> files, const logs::run_inputs& in) {
        logs::log_reader reader(p, in, std::move(files));
        std::string message;
        EXPECT_TRUE(reader.check(message)) << message;
        outcome o;
        log_row row;
        for (;;) {
            logs::log_reader::got got = reader.next(row);
            if (got == logs::log_reader::got::end) break;
            if (got == logs::log_reader::got::failed) {
                o.failure = reader.why_failed();
                o.failure_message = row.message;
                break;
            }
            char iso[32] = "";
            if (row.has_time) logs::format_iso8601(row.utc, row.offset, iso);
            o.rows.push_back({row.what, row.line, iso, p.modes[row.mode].name,
                              row.what == kind::reading ? row.r.percent : 0, row.message, row.r.f_known,
                              row.fix ? row.fix : ""});
        }
        return o;
    }
};

// A station of one mode, 10 kW on a directional antenna: 10.53 kW authorized.
const std::string meter_station =
    "time_zone = \"America/Chicago\"\nmethod = \"meter\"\nnominal_kw = 10\nantenna = \"da\"\n";
const std::string plain_columns =
    "[log.columns]\nvoltage = { name = \"V\" }\ncurrent = { name = \"I\" }\npower = { name = \"P\" }\n";

}  // namespace

TEST_F(log_reader, TheHeaderIsTheFirstLineNamingTheColumnsWithItsDelimiter) {
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    for (char d : {',', ';', '\t'}) {
        std::string s(1, d);
        std::string log = "Export of station WXYZ" + s + "V and I\n\nTime" + s + "V" + s + "I" + s +
                          "P (W)\n" + "2025-01-19T09:30" + s + "5000" + s + "2" + s + "9500\n";
        outcome o = read(p, {file("log.csv", log)});
        ASSERT_EQ(o.rows.size(), 1u) << d << o.failure_message;
        EXPECT_EQ(o.rows[0].what, kind::reading);
        EXPECT_EQ(o.rows[0].line, 4);
        EXPECT_NEAR(o.rows[0].percent, 9.5 / 10.53 * 100, 1e-9);
        EXPECT_EQ(o.rows[0].iso, "2025-01-19T09:30:00-06:00");
    }
}

TEST_F(log_reader, ALogWithoutTheColumnsOrWithAUnitOfAnotherQuantityIsRefusedWhole) {
    struct case_ {
        const char* profile_extra;
        const char* header;
        const char* message;
    };
    const case_ cases[] = {
        {"", "Time,V,I,Power",
         "no line names the columns of station.toml: line 1 names \"Time\", \"V\", \"I\" but no column for "
         "power \"P\""},
        {"", "Time,V,I,p (kW)",
         "no line names the columns of station.toml: line 1 names \"Time\", \"V\", \"I\" but no column for "
         "power \"P\" (\"p (kW)\" "
         "differs in case)"},
        {"", "Time,V (kA),I,P", "1: column \"V (kA)\": kA is not a unit of voltage (mV, V, kV)"},
        {"header_line = 2\n", "Time,V,I,P", "no header at line 2: the file ends before it"},
        {"", "Time,V (\x01V),I,P", "1: column \"V (\\x01V)\": \\x01V is not a unit of voltage (mV, V, kV)"},
    };
    for (const case_& c : cases) {
        auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + c.profile_extra + plain_columns);
        std::string path = file("log.csv", std::string(c.header) + "\n");
        outcome o = read(p, {path});
        EXPECT_EQ(o.failure, logs::log_reader::failure::unusable_log) << c.header;
        EXPECT_EQ(o.failure_message, path + ":" + (c.message[0] == '1' ? "" : " ") + c.message) << c.header;
    }
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" +
                        "[log.columns]\nvoltage = { name = \"V\", unit = \"V\" }\ncurrent = { name = \"I\" "
                        "}\npower = { name = \"P\" }\n");
    std::string path = file("log.csv", "Time,V (kV),I,P\n");
    EXPECT_EQ(read(p, {path}).failure_message,
              path + ":1: column \"V (kV)\": the header says kV, station.toml says V");
    // A unit in brackets is the column's unit even when the profile names the whole header text.
    auto whole = profile_of(meter_station + "[log]\ntime = \"Time\"\n" +
                            "[log.columns]\nvoltage = { name = \"V (Chan 1)\" }\ncurrent = { name = \"I\" }\n"
                            "power = { name = \"Fwd Pwr [W]\" }\n");
    outcome in_watts =
        read(whole, {file("log.csv", "Time,V (Chan 1),I,Fwd Pwr [W]\n2025-01-19 09:30,5000,2,9500\n")});
    ASSERT_EQ(in_watts.rows.size(), 1u) << in_watts.failure_message;
    EXPECT_NEAR(in_watts.rows[0].percent, 9.5 / 10.53 * 100, 1e-9);
    outcome none = read(p, {dir.path + "/none.csv"});
    EXPECT_EQ(none.failure, logs::log_reader::failure::read);
    EXPECT_EQ(none.failure_message, dir.path + "/none.csv: No such file or directory");
}

TEST_F(log_reader, RowsRefusedOneByOneWithTheirLine) {
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    std::string log =
        "Time,V,I,P\n"
        "2025-01-19T09:30,5000,2,9.5\n"           // 2: a reading
        "2025-01-19T09:31,-5 kV,2,9.5\n"          // 3: negative
        "2025-01-19T09:32,5000,2,9.5 kVA\n"       // 4: a unit of no power
        "2025-01-19T09:33,5000,2\n"               // 5: a field short
        "2025-01-19T09:34,5 000,2,9.5\n"          // 6: no number
        "19.01.2025 09:35,5000,2,9.5\n"           // 7: no time stamp
        "2025-01-19T09:36,5000,2,9.5\x1b[2J\n"    // 8: ESC in it
        "2025-01-19T09:29,5000,2,9.5\n"           // 9: back in time
        "2025-01-19T09:40,5000,2,1e999\n"         // 10: beyond the doubles
        "2025-01-19T09:41,5000,2,1000000001 W\n"  // 11: beyond any meter
        "2025-01-19T09:42,1e30,2,9.5\n";          // 12: whose figures no text holds
    std::string path = file("log.csv", log);
    outcome o = read(p, {path});
    ASSERT_EQ(o.rows.size(), 11u);
    EXPECT_EQ(o.rows[0].what, kind::reading);
    const char* messages[] = {
        "3: V -5 kV: negative",
        "4: P 9.5 kVA: kVA is not a unit of power (W, kW, MW)",
        "5: 3 fields, the header has 4",
        "6: V 5 000: not a number",
        "7: time 19.01.2025 09:35: not a time stamp "
        "(ISO 8601, or MM/DD/YYYY or DD/MM/YYYY HH:MM[:SS] with or without AM/PM)",
        "8: P 9.5\\x1b[2J: not a number",
        "9: time 2025-01-19T09:29 (2025-01-19T09:29:00-06:00) goes back, after log.csv:8 2025-01-19T09:36 "
        "(2025-01-19T09:36:00-06:00)",
        "10: P 1e999: beyond any reading (more than 1000000 kW)",
        "11: P 1000000001 W: beyond any reading (more than 1000000 kW)",
        "12: V 1e30: beyond any reading (more than 1000000 V)",
    };
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(o.rows[k + 1].what, kind::refused) << k;
        std::string expected = path + ":" + messages[k];
        // The step back names the row before by the file's name as the reader was given it.
        if (k == 6)
            expected = path + ":9: time 2025-01-19T09:29 (2025-01-19T09:29:00-06:00) goes back, after " +
                       path + ":8 2025-01-19T09:36 (2025-01-19T09:36:00-06:00)";
        EXPECT_EQ(o.rows[k + 1].message, expected) << k;
    }
}

// A logged value is a measurement: however far beyond what the worksheet lets a person type, it is
// judged against the band. 50 kW ND is 50 kW authorized; with the meter the power is judged without
// Ep or Ip, F then unknown; with indirect, Ep and Ip are the power and a gap in one is a missing reading.
TEST_F(log_reader, EveryLoggedReadingIsJudged) {
    auto meter = profile_of(
        "time_zone = \"America/Chicago\"\nmethod = \"meter\"\nnominal_kw = 50\nantenna = \"nda\"\n"
        "[log]\ntime = \"Time\"\n" +
        plain_columns);
    struct {
        const char* row;
        kind what;
        double percent;
        bool f_known;
    } const cases[] = {
        {"2025-01-19T09:30,20000,3.5,61", kind::reading, 122, true},  // above the 60 kW entry limit
        {"2025-01-19T09:31,20000,3.5,130 kW", kind::reading, 260, true},
        {"2025-01-19T09:32,30 kV,2000,50", kind::reading, 100, true},  // 60000 kW of DC input: F 0.0008
        {"2025-01-19T09:33,20000,--.---,65", kind::reading, 130,
         false},  // Ip missing: the power still judged
        {"2025-01-19T09:34,,,45", kind::reading, 90, false},
        {"2025-01-19T09:35,20000,0,50", kind::reading, 100, false},  // no DC input: no F
        {"2025-01-19T09:36,20000,3.5,0", kind::reading, 0, true},    // a logged 0 kW is a reading
        {"2025-01-19T09:37,20000,3.5,NULL", kind::missing, 0, true},
    };
    std::string log = "Time,V,I,P\n";
    for (const auto& c : cases) log += std::string(c.row) + "\n";
    outcome o = read(meter, {file("log.csv", log)});
    ASSERT_EQ(o.rows.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].row);
        EXPECT_EQ(o.rows[k].what, cases[k].what) << o.rows[k].message;
        EXPECT_NEAR(o.rows[k].percent, cases[k].percent, 1e-9);
        if (cases[k].what == kind::reading) {
            EXPECT_EQ(o.rows[k].f_known, cases[k].f_known);
        }
    }

    // Indirect, F 0.7, 50 kW ND: 30000 V x 3 A x 0.7 = 63 kW, 126 %.
    auto indirect = profile_of(
        "time_zone = \"America/Chicago\"\nmethod = \"indirect\"\nnominal_kw = 50\nantenna = \"nda\"\n"
        "f = 0.7\n[log]\ntime = \"Time\"\n[log.columns]\nvoltage = { name = \"V\" }\n"
        "current = { name = \"I\" }\n");
    outcome in =
        read(indirect, {file("ind.csv", "Time,V,I\n2025-01-19T09:30,30000,3\n2025-01-19T09:31,30000,\n")});
    ASSERT_EQ(in.rows.size(), 2u);
    EXPECT_EQ(in.rows[0].what, kind::reading) << in.rows[0].message;
    EXPECT_NEAR(in.rows[0].percent, 126, 1e-9);
    EXPECT_EQ(in.rows[1].what, kind::missing);
}

// A stamp written in UTC or another offset keeps its instant and is shown on the station's clock: an
// evening in Chicago logged as the next day in UTC falls on Chicago's day.
TEST_F(log_reader, AStampWithAnOffsetIsShownOnTheStationsClock) {
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    outcome o = read(p, {file("log.csv",
                              "Time,V,I,P\n2025-01-20T02:00:00Z,5000,2,9.5\n"
                              "2025-01-20T10:00:00+02:00,5000,2,9.5\n2025-07-20T02:00:00Z,5000,2,9.5\n")});
    ASSERT_EQ(o.rows.size(), 3u);
    EXPECT_EQ(o.rows[0].iso, "2025-01-19T20:00:00-06:00");
    EXPECT_EQ(o.rows[1].iso, "2025-01-20T02:00:00-06:00");
    EXPECT_EQ(o.rows[2].iso, "2025-07-19T21:00:00-05:00");
}

// 02/06/2025 is 2 June to one station and 6 February to another. Without time_format the slashed
// form is read only once a row proves its order (a first number over 12: day first; a second: month
// first) or where day and month are the same; a date that could be either stops the run with one line.
TEST_F(log_reader, NoSilentDayMonthSwap) {
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    auto times = [&](const std::string& stamps) {
        std::string log = "Time,V,I,P\n";
        std::size_t from = 0;
        while (from < stamps.size()) {
            std::size_t end = stamps.find('|', from);
            if (end == std::string::npos) end = stamps.size();
            log += stamps.substr(from, end - from) + ",5000,2,9.5\n";
            from = end + 1;
        }
        return read(p, {file("log.csv", log)});
    };
    struct {
        const char* stamps;
        std::vector<std::string> iso;  // the rows read, before any failure
        bool fails;
    } const cases[] = {
        {"13/06/2025 09:30|02/06/2025 09:30",
         {"2025-06-13T09:30:00-05:00", "2025-06-02T09:30:00-05:00"},
         false},
        {"06/13/2025 09:30|06/02/2025 09:30",
         {"2025-06-13T09:30:00-05:00", "2025-06-02T09:30:00-05:00"},
         false},
        {"06/06/2025 09:30|13/06/2025 09:30",
         {"2025-06-06T09:30:00-05:00", "2025-06-13T09:30:00-05:00"},
         false},
        {"06/06/2025 09:30|02/06/2025 09:30|13/06/2025 09:30", {"2025-06-06T09:30:00-05:00"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamps);
        outcome o = times(c.stamps);
        std::vector<std::string> iso;
        for (const seen& row : o.rows) iso.push_back(row.iso);
        EXPECT_EQ(iso, c.iso);
        EXPECT_EQ(o.failure,
                  c.fails ? logs::log_reader::failure::unusable_log : logs::log_reader::failure::none);
        if (c.fails) {
            EXPECT_EQ(
                o.failure_message,
                dir.path +
                    "/log.csv:3: time 02/06/2025 09:30: day and month could change places, and no row "
                    "says which; set time_format in [log] of station.toml (\"%m/%d/%Y %H:%M\" month first, "
                    "\"%d/%m/%Y %H:%M\" day first)");
        }
    }
    // time_format says which, and no row needs to.
    auto day_first = profile_of(meter_station + "[log]\ntime = \"Time\"\ntime_format = \"%d/%m/%Y %H:%M\"\n" +
                                plain_columns);
    outcome o = read(day_first, {file("log.csv", "Time,V,I,P\n02/06/2025 09:30,5000,2,9.5\n")});
    ASSERT_EQ(o.rows.size(), 1u);
    EXPECT_EQ(o.rows[0].iso, "2025-06-02T09:30:00-05:00");
}

// Spring forward: 02:00 CST is 03:00 CDT, so 02:30 never happened. Fall back: 01:30 comes twice, first
// in daylight time, then in standard time, and a log that runs on takes the second as the later.
TEST_F(log_reader, TheChangesToAndFromDaylightTime) {
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    std::string path = file("log.csv",
                            "Time,V,I,P\n"
                            "2025-03-09 01:59,5000,2,9.5\n"
                            "2025-03-09 02:30,5000,2,9.5\n"
                            "2025-03-09 03:00,5000,2,9.5\n"
                            "2025-11-02 01:30,5000,2,9.5\n"
                            "2025-11-02 01:30,5000,2,9.5\n"
                            "2025-11-02 01:00,5000,2,9.5\n");
    outcome o = read(p, {path});
    ASSERT_EQ(o.rows.size(), 6u);
    EXPECT_EQ(o.rows[0].iso, "2025-03-09T01:59:00-06:00");
    EXPECT_EQ(o.rows[1].what, kind::refused);
    EXPECT_EQ(o.rows[1].message,
              path + ":3: time 2025-03-09 02:30: skipped at the change to daylight time in America/Chicago");
    EXPECT_EQ(o.rows[2].iso, "2025-03-09T03:00:00-05:00");
    EXPECT_EQ(o.rows[3].iso, "2025-11-02T01:30:00-05:00");
    EXPECT_EQ(o.rows[4].iso, "2025-11-02T01:30:00-05:00");  // the same instant again: not back
    // 01:00 after 01:30 CDT is 01:00 CST, an hour on in the repeated hour.
    EXPECT_EQ(o.rows[5].what, kind::reading);
    EXPECT_EQ(o.rows[5].iso, "2025-11-02T01:00:00-06:00");
}

TEST_F(log_reader, StatusAndModeColumns) {
    auto p = profile_of(
        "time_zone = \"America/Chicago\"\nmethod = \"meter\"\n"
        "[mode.day]\nnominal_kw = 50\nantenna = \"nda\"\n[mode.night]\nnominal_kw = 10\nantenna = \"da\"\n"
        "[log]\ntime = \"Time\"\nmode = \"Pattern\"\nstatus = { column = \"TX\", on = [\"ON\", \"1\"] }\n" +
        plain_columns);
    std::string path = file("log.csv",
                            "Time,TX,Pattern,V,I,P\n"
                            "2025-01-19 05:00,1,NIGHT,5000,3,10.53\n"
                            "2025-01-19 06:00,off,Night,0,0,0\n"
                            "2025-01-19 06:30,off,,0,0,0\n"
                            "2025-01-19 07:00,ON,day,20000,3.5,50\n"
                            "2025-01-19 08:00,ON,DA-2,20000,3.5,50\n");
    outcome o = read(p, {path});
    ASSERT_EQ(o.rows.size(), 5u);
    EXPECT_EQ(o.rows[0].mode, "night");
    EXPECT_NEAR(o.rows[0].percent, 100, 1e-9);
    EXPECT_EQ(o.rows[1].what, kind::off);
    EXPECT_EQ(o.rows[1].iso, "2025-01-19T06:00:00-06:00");
    EXPECT_EQ(o.rows[1].mode, "night");
    EXPECT_EQ(o.rows[2].what, kind::off);  // off the air, a pattern naming no mode is no fault
    EXPECT_EQ(o.rows[3].mode, "day");
    EXPECT_NEAR(o.rows[3].percent, 100, 1e-9);  // 50 kW against the day's 50, not the night's 10.53
    EXPECT_EQ(o.rows[4].what, kind::refused);
    EXPECT_EQ(o.rows[4].message, path + ":6: mode DA-2: none of day, night");
}

// Two modes named alike but for case: a log's name for them is the first of them in the profile.
TEST_F(log_reader, OfModesNamedAlikeButForCaseTheLogNamesTheFirst) {
    auto p = profile_of(
        "time_zone = \"America/Chicago\"\nmethod = \"meter\"\n"
        "[mode.Day]\nnominal_kw = 50\nantenna = \"nda\"\n[mode.DAY]\nnominal_kw = 10\nantenna = \"da\"\n"
        "[log]\ntime = \"Time\"\nmode = \"Pattern\"\n" +
        plain_columns);
    ASSERT_EQ(p.modes.size(), 2u);
    outcome o = read(p, {file("log.csv", "Time,Pattern,V,I,P\n2025-01-19 07:00,day,20000,3.5,50\n")});
    ASSERT_EQ(o.rows.size(), 1u);
    EXPECT_EQ(o.rows[0].what, kind::reading) << o.rows[0].message;
    EXPECT_EQ(o.rows[0].mode, p.modes[0].name);
}

// A datalogger's table file: a line about the logger, the header, a units line and a line of how each
// value was taken, then the rows.
TEST_F(log_reader, AUnitsLineAndTheLinesBeforeTheDataUnderTheHeader) {
    auto p = profile_of(meter_station +
                        "[log]\ntime = \"TS\"\nheader_line = 2\nunits_line = 3\ndata_line = 5\n"
                        "missing = [\"-9999\", \"ERR\"]\n" +
                        plain_columns);
    std::string path = file("table.dat",
                            "\"TOA5\",\"site\",\"CR1000\"\n"
                            "\"TS\",\"RN\",\"P\",\"V\",\"I\"\n"
                            "\"TS\",\"RN\",\"kW\",\"kV\",\"\"\n"
                            "\"\",\"\",\"Avg\",\"Avg\",\"Avg\"\n"
                            "\"2025-01-19 09:30:00\",1,9.5,5,2\n"
                            "\"2025-01-19 09:31:00\",2,\"NAN\",5,2\n"
                            "\"2025-01-19 09:32:00\",3,-9999,5,2\n"
                            "\"2025-01-19 09:33:00\",4,err,5,2\n"
                            "\"2025-01-19 09:34:00\",5,9.5,#N/A,2\n");
    outcome o = read(p, {path});
    ASSERT_EQ(o.rows.size(), 5u) << o.failure_message;
    EXPECT_EQ(o.rows[0].what, kind::reading);
    EXPECT_EQ(o.rows[0].line, 5);
    EXPECT_NEAR(o.rows[0].percent, 9.5 / 10.53 * 100, 1e-9);  // kW from the units line, not W
    EXPECT_TRUE(o.rows[0].f_known);                           // 5 kV x 2 A: 10 kW DC input
    for (int r = 1; r < 4; ++r) EXPECT_EQ(o.rows[r].what, kind::missing) << r;
    EXPECT_EQ(o.rows[4].what, kind::reading);  // a plate voltage of #N/A leaves F unknown only
    EXPECT_FALSE(o.rows[4].f_known);

    // A unit on the units line is checked as one in the header is.
    std::string wrong = file("wrong.dat", "x\nTS,P,V,I\nTS,kA,kV,A\n,,,\n2025-01-19 09:30:00,9.5,5,2\n");
    o = read(p, {wrong});
    EXPECT_EQ(o.failure, logs::log_reader::failure::unusable_log);
    EXPECT_EQ(o.failure_message, wrong + ":3: column \"P\": kA is not a unit of power (W, kW, MW)");
    // A meter log of the power alone: the units line has no field to give Ep and Ip.
    auto power_only = profile_of(
        meter_station + "[log]\ntime = \"TS\"\nunits_line = 2\n[log.columns]\npower = { name = \"P\" }\n");
    o = read(power_only, {file("power.dat", "TS,P\nTS,W\n2025-01-19 09:30:00,9500\n")});
    ASSERT_EQ(o.rows.size(), 1u) << o.failure_message;
    EXPECT_NEAR(o.rows[0].percent, 9.5 / 10.53 * 100, 1e-9);
    std::string short_file = file("short.dat", "x\nTS,P,V,I\n");
    o = read(p, {short_file});
    EXPECT_EQ(o.failure_message, short_file + ": no units line at line 3: the file ends before it");

    // Without the keys, the lines of words under the header are refused as rows, and name the keys
    // that skip them; a row of the log refused later keeps its own.
    const std::string table = "TS,P,V,I\nTS,kW,kV,A\n,Avg,Avg,Avg\n2025-01-19 09:30:00,9.5,5,2\nx,9.5,5,2\n";
    struct case_ {
        const char* keys;
        std::vector<std::string> fixes;  // of lines 2, 3 and 5, as far as they are refused
    };
    const case_ cases[] = {
        {"",
         {"units_line or data_line in [log]", "units_line or data_line in [log]", "time_format in [log]"}},
        {"units_line = 2\n", {"data_line in [log]", "time_format in [log]"}},
        {"units_line = 2\ndata_line = 4\n", {"time_format in [log]"}},
    };
    for (const case_& c : cases) {
        auto keyed = profile_of(meter_station + "[log]\ntime = \"TS\"\n" + c.keys + plain_columns);
        o = read(keyed, {file("keys.dat", table)});
        std::vector<std::string> fixes;
        for (const seen& s : o.rows)
            if (s.what == kind::refused) fixes.push_back(s.fix);
        EXPECT_EQ(fixes, c.fixes) << c.keys << o.failure_message;
    }
}

TEST_F(log_reader, OptionsOverrideTheProfileAndGiveInputsTheLogHasNot) {
    auto p = profile_of(meter_station +
                        "[log]\ntime = \"Time\"\n[log.columns]\npower = { name = \"P\", unit = \"W\" }\n");
    logs::run_inputs in;
    in.how = rule::method::meter;
    in.given[rule::index_of(rule::input::voltage)] = in.given[rule::index_of(rule::input::current)] = true;
    in.value[rule::index_of(rule::input::voltage)] = 5000;
    in.value[rule::index_of(rule::input::current)] = 2;
    in.nominal_given = true;
    in.nominal_kw = 9.5;
    in.antenna_given = true;
    in.directional = false;
    outcome o = read(p, {file("log.csv", "Time,P\n2025-01-19 05:00,9500\n")}, in);
    ASSERT_EQ(o.rows.size(), 1u);
    EXPECT_NEAR(o.rows[0].percent, 100, 1e-9);

    // A log without a header must place every input the options do not give, but for Ep and Ip with
    // the meter method: a meter log of the power alone is read, its F empty.
    auto by_position =
        profile_of(meter_station + "[log]\ntime = 1\n[log.columns]\nvoltage = { position = 2 }\n");
    logs::run_inputs only_method;
    only_method.how = rule::method::meter;
    logs::log_reader reader(by_position, only_method, {});
    std::string message;
    EXPECT_FALSE(reader.check(message));
    EXPECT_EQ(message, "--method meter needs --power or [log.columns] power in station.toml (0.01 to 60 kW)");
    auto power_only =
        profile_of(meter_station + "[log]\ntime = 1\n[log.columns]\npower = { position = 2 }\n");
    o = read(power_only, {file("meter.csv", "2025-01-19 05:00,9.5\n")});
    ASSERT_EQ(o.rows.size(), 1u) << o.failure_message;
    EXPECT_NEAR(o.rows[0].percent, 9.5 / 10.53 * 100, 1e-9);
    EXPECT_FALSE(o.rows[0].f_known);
    auto named = profile_of(
        meter_station +
        "[log]\ntime = \"Time (s)\"\n[log.columns]\npower = { name = \"Fwd_Power\", unit = \"W\" }\n");
    o = read(named, {file("rf.csv", "Time (s),Fwd_Power (W)\n2025-01-19 05:00,9500\n")});
    ASSERT_EQ(o.rows.size(), 1u) << o.failure_message;
    EXPECT_FALSE(o.rows[0].f_known);
}

// A log that names its columns as the command does needs none of them in the profile.
TEST_F(log_reader, TheCommandsOwnColumnNamesWithoutLogColumns) {
    auto p = profile_of(meter_station + "[log]\ntime = \"time\"\n");
    outcome o = read(p, {file("log.csv", "time,voltage,current,power\n2024-03-01 06:00,5000,2,9.5\n")});
    ASSERT_EQ(o.rows.size(), 1u) << o.failure_message;
    EXPECT_NEAR(o.rows[0].percent, 9.5 / 10.53 * 100, 1e-9);
}

TEST_F(log_reader, ALogWithoutAHeaderByPositions) {
    auto p = profile_of(
        "time_zone = \"America/New_York\"\nmethod = \"rf\"\nnominal_kw = 5\nantenna = \"da\"\n"
        "resistance_ohm = 50\n[log]\ntime = 1\nstatus = { column = 2, on = [\"1\"] }\n"
        "[log.columns]\nrf_current = { position = 3 }\nvoltage = { position = 4, unit = \"kV\" }\n"
        "current = { position = 5 }\n");
    // 5 kW DA: 5.4 kW authorized; 10.392 A squared x 50 ohms is 5.400 kW.
    outcome o = read(p, {file("log.tsv",
                              "2025-01-19 09:30\t1\t10.392\t7.5\t1.0\n2025-01-19 09:31\t0\t\t\t\n"
                              "2025-01-19 09:32\t1\t10.392\n")});
    ASSERT_EQ(o.rows.size(), 3u);
    EXPECT_EQ(o.rows[0].what, kind::reading);
    EXPECT_NEAR(o.rows[0].percent, 10.392 * 10.392 * 50 / 1000 / 5.4 * 100, 1e-9);
    EXPECT_EQ(o.rows[0].iso, "2025-01-19T09:30:00-05:00");
    EXPECT_EQ(o.rows[1].what, kind::off);
    EXPECT_EQ(o.rows[2].what, kind::refused);
    EXPECT_NE(o.rows[2].message.find(":3: 3 fields, the columns need 5"), std::string::npos)
        << o.rows[2].message;
}

TEST_F(log_reader, TheLongLayoutGathersATimeStamp) {
    auto p = profile_of(meter_station +
                        "[log]\nlayout = \"long\"\ntime = \"T\"\n"
                        "[log.long]\nchannel = \"Ch\"\nvalue = \"Val\"\nunit = \"U\"\n" +
                        plain_columns);
    std::string path = file("long.csv",
                            "T,Ch,Val,U\n"
                            "2025-01-19 09:30,V,5,kV\n2025-01-19 09:30,I,2000,mA\n2025-01-19 09:30,P,9.5,\n"
                            "2025-01-19 09:31,V,5,kV\n2025-01-19 09:31,V,5,kV\n"
                            "2025-01-19 09:32,V,N/A,\n2025-01-19 09:32,I,2,A\n2025-01-19 09:32,P,9.5,kW\n"
                            "2025-01-19 09:33,P,9500,W\n2025-01-19 09:33,I,2,A\n2025-01-19 09:33,V,5000,V");
    outcome o = read(p, {path});
    ASSERT_EQ(o.rows.size(), 4u);
    EXPECT_EQ(o.rows[0].what, kind::reading);
    EXPECT_NEAR(o.rows[0].percent, 9.5 / 10.53 * 100, 1e-9);
    EXPECT_EQ(o.rows[1].what, kind::refused);
    EXPECT_EQ(o.rows[1].message, path + ":6: channel V twice at 2025-01-19 09:31");
    // Ep missing: the power is judged all the same, F is not known.
    EXPECT_EQ(o.rows[2].what, kind::reading);
    EXPECT_FALSE(o.rows[2].f_known);
    EXPECT_EQ(o.rows[2].line, 7);
    EXPECT_EQ(o.rows[3].what, kind::reading);  // the last time stamp, ended by the end of the file
    EXPECT_EQ(o.rows[3].line, 10);
}

// Two long logs joined end to end: the second header is no row. The transmitter's state may stand on
// one row of a time stamp only, any of its rows: on speaks for the time stamp over off, off over unknown.
TEST_F(log_reader, TheLongLayoutsHeaderAgainAndTheStateOfATimeStamp) {
    auto p = profile_of(meter_station +
                        "[log]\nlayout = \"long\"\ntime = \"T\"\n"
                        "status = { column = \"TX\", on = [\"ON\"], off = [\"OFF\"] }\n"
                        "[log.long]\nchannel = \"Ch\"\nvalue = \"Val\"\n" +
                        plain_columns);
    std::string path = file("long.csv",
                            "T,TX,Ch,Val\n"
                            "2025-01-19 09:30,ON,V,5000\n2025-01-19 09:30,,I,2\n2025-01-19 09:30,,P,9.5\n"
                            "T,TX,Ch,Val\n"
                            "2025-01-19 09:31,?,V,5000\n2025-01-19 09:31,ON,I,2\n2025-01-19 09:31,?,P,9.5\n"
                            "2025-01-19 09:32,?,V,0\n2025-01-19 09:32,OFF,I,0\n2025-01-19 09:32,?,P,0\n"
                            "2025-01-19 09:33,OFF,V,0\n2025-01-19 09:33,on,I,0\n2025-01-19 09:33,OFF,P,0\n");
    outcome o = read(p, {path});
    ASSERT_EQ(o.rows.size(), 4u);
    const kind expected[] = {kind::reading, kind::reading, kind::off, kind::reading};
    for (std::size_t k = 0; k < o.rows.size(); ++k)
        EXPECT_EQ(o.rows[k].what, expected[k]) << o.rows[k].line << ": " << o.rows[k].message;
    EXPECT_EQ(o.rows[1].line, 6);
    EXPECT_NEAR(o.rows[1].percent, 9.5 / 10.53 * 100, 1e-9);
}

// A transmitter that did not answer the logger is not a transmitter switched off; a reading the logger
// marked bad, or a row it could not read, is missing, and nothing else of it is read.
TEST_F(log_reader, UnknownStatesBadQualityAndErrorRowsAreMissing) {
    auto p = profile_of(
        "time_zone = \"America/Chicago\"\nmethod = \"meter\"\n"
        "[mode.day]\nnominal_kw = 10\nantenna = \"da\"\n[mode.night]\nnominal_kw = 1\nantenna = \"nda\"\n"
        "[log]\ntime = \"Time\"\nmode = \"Mode\"\n"
        "status = { column = \"rf_state\", on = [\"1\"], off = [\"0\", \"2\"] }\n"
        "quality = { column = \"Q\", good = [\"G\"] }\nerror = { column = \"Error\", ok = [\"0\"] }\n" +
        plain_columns);
    std::string path = file("log.csv",
                            "Time,rf_state,Mode,Q,Error,V,I,P\n"
                            "2025-01-19 09:30,1,day,G,0,5000,2,9.5\n"
                            "2025-01-19 09:31,0,,G,0,0,0,0\n"
                            "2025-01-19 09:32,2,,G,0,0,0,0\n"
                            "2025-01-19 09:33,,,G,0,,,\n"
                            "2025-01-19 09:34,offline,,G,0,,,\n"
                            "2025-01-19 09:35,1,day,B,0,5000,2,9.5\n"
                            "2025-01-19 09:36,1,,G,1,5000,2,9.5\n");
    outcome o = read(p, {path});
    const kind expected[] = {kind::reading, kind::off,     kind::off,    kind::missing,
                             kind::missing, kind::missing, kind::missing};
    ASSERT_EQ(o.rows.size(), std::size(expected)) << o.failure_message;
    for (std::size_t r = 0; r < std::size(expected); ++r) EXPECT_EQ(o.rows[r].what, expected[r]) << r;
    EXPECT_EQ(o.rows[6].iso,
              "2025-01-19T09:36:00-06:00");  // an error row keeps its time: silence for the gaps

    // Without a list of what means off, every value but on does, as before.
    auto q = profile_of(meter_station +
                        "[log]\ntime = \"Time\"\nstatus = { column = \"rf_state\", on = [\"1\"] }\n" +
                        plain_columns);
    o = read(q,
             {file("plain.csv", "Time,rf_state,V,I,P\n2025-01-19 09:33,,,,\n2025-01-19 09:34,offline,,,\n")});
    ASSERT_EQ(o.rows.size(), 2u);
    EXPECT_EQ(o.rows[0].what, kind::off);
    EXPECT_EQ(o.rows[1].what, kind::off);

    // In the long layout each channel's row has its own mark: the bad power is a gap, so the row is missing.
    auto l =
        profile_of(meter_station +
                   "[log]\nlayout = \"long\"\ntime = \"T\"\nquality = { column = \"Q\", good = [\"G\"] }\n"
                   "[log.long]\nchannel = \"Ch\"\nvalue = \"Val\"\n" +
                   plain_columns);
    o = read(l,
             {file("long.csv",
                   "T,Ch,Val,Q\n2025-01-19 09:30,V,5000,G\n2025-01-19 09:30,I,2,G\n2025-01-19 09:30,P,9.5,G\n"
                   "2025-01-19 09:31,V,5000,G\n2025-01-19 09:31,I,2,B\n2025-01-19 09:31,P,9.5,G\n"
                   "2025-01-19 09:32,V,5000,G\n2025-01-19 09:32,I,2,G\n2025-01-19 09:32,P,x,B\n")});
    ASSERT_EQ(o.rows.size(), 3u) << o.failure_message;
    EXPECT_EQ(o.rows[0].what, kind::reading);
    EXPECT_TRUE(o.rows[0].f_known);
    EXPECT_EQ(o.rows[1].what, kind::reading);  // a bad plate current leaves F unknown only
    EXPECT_FALSE(o.rows[1].f_known);
    EXPECT_EQ(o.rows[2].what, kind::missing);  // "x" is not read: its mark says it is no reading
}

// Two transmitters in one file: the standby's rows are another's, read no further than their mark,
// so their clock cannot put the station's rows out of order.
TEST_F(log_reader, RowsOfAnotherTransmitterAreOtherAndNotRead) {
    auto p = profile_of(meter_station +
                        "[log]\ntime = \"Time\"\nselect = { column = \"tx_id\", values = [\"main\"] }\n" +
                        plain_columns);
    std::string path = file("log.csv",
                            "Time,tx_id,V,I,P\n"
                            "2025-01-19 09:30:00,main,5000,2,9.5\n"
                            "2025-01-19 09:30:07,standby,5000,2,2\n"
                            "2025-01-19 09:20:00,aux,x,x,x\n"
                            "2025-01-19 09:40:00,MAIN,5000,2,9.5\n");
    outcome o = read(p, {path});
    const kind expected[] = {kind::reading, kind::other, kind::other, kind::reading};
    ASSERT_EQ(o.rows.size(), std::size(expected)) << o.failure_message;
    for (std::size_t r = 0; r < std::size(expected); ++r) EXPECT_EQ(o.rows[r].what, expected[r]) << r;
    EXPECT_EQ(o.rows[1].iso, "");  // never placed in time
    EXPECT_EQ(o.rows[3].iso, "2025-01-19T09:40:00-06:00");

    auto l = profile_of(
        meter_station +
        "[log]\nlayout = \"long\"\ntime = \"T\"\nselect = { column = \"Site\", values = [\"A\"] }\n"
        "[log.long]\nchannel = \"Ch\"\nvalue = \"Val\"\n" +
        plain_columns);
    o = read(l, {file("long.csv",
                      "T,Site,Ch,Val\n2025-01-19 09:30,A,V,5000\n2025-01-19 09:30,A,I,2\n"
                      "2025-01-19 09:31,B,P,1\n2025-01-19 09:30,A,P,9.5\n")});
    ASSERT_EQ(o.rows.size(), 2u) << o.failure_message;
    EXPECT_EQ(o.rows[0].what, kind::other);  // told as it comes, the station's time stamp still gathering
    EXPECT_EQ(o.rows[1].what, kind::reading);
    EXPECT_TRUE(o.rows[1].f_known);
}

// Time columns that are no whole stamp: a daily file's time of day, its date in the file's name;
// seconds since a start the name gives, or the profile; seconds since 1970 in UTC.
TEST_F(log_reader, DatesAndStartsFromTheFilesNameAndSecondsCounted) {
    const std::string station =
        "time_zone = \"America/Chicago\"\nmethod = \"meter\"\nnominal_kw = 10\nantenna = \"da\"\n";
    const std::string power = "[log.columns]\npower = { name = \"P\", unit = \"W\" }\n";
    // 2026-03-08: Chicago's clock goes from 02:00 CST to 03:00 CDT.
    auto daily = profile_of(station + "[log]\ntime = \"Time\"\ndate_from_name = \"%Y_%m_%d\"\n" + power);
    ::mkdir((dir.path + "/2026_03").c_str(), 0700);
    std::string day = file("2026_03/2026_03_08.csv",
                           "Time,P\n01:50:00,9500\n02:30:00,9500\n03:10:00,9500\n3:20,9500\n25:00:00,9500\n");
    outcome o = read(daily, {day});
    ASSERT_EQ(o.rows.size(), 5u) << o.failure_message;
    EXPECT_EQ(o.rows[0].iso, "2026-03-08T01:50:00-06:00");
    EXPECT_EQ(o.rows[1].what, kind::refused);  // skipped by the change
    EXPECT_EQ(o.rows[2].iso, "2026-03-08T03:10:00-05:00");
    EXPECT_EQ(o.rows[3].iso, "2026-03-08T03:20:00-05:00");
    EXPECT_EQ(
        o.rows[4].message,
        day + ":6: time 25:00:00: not a time of day (HH:MM[:SS]) on 2026-03-08, the date in the file's name");
    o = read(daily, {file("today.csv", "Time,P\n01:50:00,9500\n")});
    EXPECT_EQ(o.failure_message,
              dir.path + "/today.csv: no date in the file's name (date_from_name \"%Y_%m_%d\")");

    auto elapsed = profile_of(station +
                              "[log]\ntime = \"Time (s)\"\ntime_format = \"elapsed\"\n"
                              "start_from_name = \"%Y-%m-%d_%H-%M-%S\"\n" +
                              power);
    std::string rf = file("rf_power_data_2026-03-05_00-00-00.csv",
                          "Time (s),P\n0,9500\n60.7,9500\n86400,9500\n-1,9500\n9000000000000,9500\n");
    o = read(elapsed, {rf});
    ASSERT_EQ(o.rows.size(), 5u) << o.failure_message;
    EXPECT_EQ(o.rows[0].iso, "2026-03-05T00:00:00-06:00");
    EXPECT_EQ(o.rows[1].iso, "2026-03-05T00:01:00-06:00");  // read to the second
    EXPECT_EQ(o.rows[2].iso, "2026-03-06T00:00:00-06:00");
    EXPECT_EQ(o.rows[3].message, rf + ":5: time -1: not a count of seconds since the start");
    EXPECT_EQ(o.rows[4].message,
              rf + ":6: time 9000000000000: not a count of seconds since the start (past the year 9999)");
    auto started = profile_of(
        station + "[log]\ntime = \"Time (s)\"\ntime_format = \"elapsed\"\nstart = \"2026-03-08T01:00\"\n" +
        power);
    o = read(started, {file("run.csv", "Time (s),P\n3600,9500\n3660,9500\n")});
    ASSERT_EQ(o.rows.size(), 2u) << o.failure_message;
    EXPECT_EQ(o.rows[0].iso, "2026-03-08T03:00:00-05:00");  // an hour of real time across the change
    EXPECT_EQ(o.rows[1].iso, "2026-03-08T03:01:00-05:00");

    auto epoch = profile_of(station + "[log]\ntime = \"T\"\ntime_format = \"%s\"\n" + power);
    // A logger's milliseconds are no seconds: the year they would give has no four-digit stamp.
    std::string epoch_log = file("epoch.csv",
                                 "T,P\n1772690400,9500\n2026-03-05,9500\n1772690400000,9500\n"
                                 "253402214399,9500\n253402214400,9500\n");
    o = read(epoch, {epoch_log});
    ASSERT_EQ(o.rows.size(), 5u) << o.failure_message;
    EXPECT_EQ(o.rows[0].iso, "2026-03-05T00:00:00-06:00");
    EXPECT_EQ(o.rows[1].what, kind::refused);
    EXPECT_EQ(o.rows[2].message,
              epoch_log + ":4: time 1772690400000: not a count of seconds since 1970 (past the year 9999)");
    EXPECT_EQ(o.rows[3].iso, "9999-12-30T17:59:59-06:00");
    EXPECT_EQ(o.rows[4].what, kind::refused);
}

// A log kept on another clock than the station's: read in its zone, shown on the station's. An offset
// column beside a local time settles the hour repeated at the change back, and refuses what fits not.
TEST_F(log_reader, ALogsOwnClockAndAnOffsetColumn) {
    const std::string station =
        "time_zone = \"America/Chicago\"\nmethod = \"meter\"\nnominal_kw = 10\nantenna = \"da\"\n";
    const std::string power = "[log.columns]\npower = { name = \"P\", unit = \"W\" }\n";
    auto utc = profile_of(station + "[log]\ntime = \"T\"\ntime_zone = \"UTC\"\n" + power);
    outcome o = read(utc, {file("gw.csv", "T,P\n2026-03-05 05:59:00,9500\n2026-03-05 06:00:00,9500\n")});
    ASSERT_EQ(o.rows.size(), 2u) << o.failure_message;
    EXPECT_EQ(o.rows[0].iso, "2026-03-04T23:59:00-06:00");  // the station's day before
    EXPECT_EQ(o.rows[1].iso, "2026-03-05T00:00:00-06:00");

    // 2026-11-01: Chicago's 01:00 to 02:00 comes twice, first at -05:00 (-300 min), then at -06:00.
    auto offset = profile_of(
        station +
        "[log]\ntime = \"Local\"\noffset = { column = \"UTC Offset (Minutes)\", unit = \"min\" }\n" + power);
    std::string path = file("off.csv",
                            "Local,UTC Offset (Minutes),P\n"
                            "2026-11-01 01:40,-300,9500\n"
                            "2026-11-01 01:10,-360,9500\n"  // after the change: no step back
                            "2026-11-01 01:50,-360,9500\n"
                            "2026-11-01 03:00,-300,9500\n"
                            "2026-11-01 03:10,x,9500\n");
    o = read(offset, {path});
    ASSERT_EQ(o.rows.size(), 5u) << o.failure_message;
    EXPECT_EQ(o.rows[0].iso, "2026-11-01T01:40:00-05:00");
    EXPECT_EQ(o.rows[1].iso, "2026-11-01T01:10:00-06:00");
    EXPECT_EQ(o.rows[2].iso, "2026-11-01T01:50:00-06:00");
    EXPECT_EQ(
        o.rows[3].message,
        path +
            ":5: time 2026-11-01 03:00 with offset -300 min: not a time of America/Chicago (there -06:00)");
    EXPECT_EQ(o.rows[4].message, path + ":6: offset x: not a number of min");
    // A row the logger could not read may leave its offset empty: it is missing, its time taken in
    // order; a reading still needs its offset.
    auto marked = profile_of(station + "[log]\ntime = \"Local\"\nerror = { column = \"E\", ok = [\"0\"] }\n" +
                             "offset = { column = \"Off\", unit = \"min\" }\n" + power);
    path =
        file("marked.csv",
             "Local,E,Off,P\n2026-11-01 01:10,0,-360,9500\n2026-11-01 01:40,7,,\n2026-11-01 01:50,0,,9500\n");
    o = read(marked, {path});
    ASSERT_EQ(o.rows.size(), 3u) << o.failure_message;
    EXPECT_EQ(o.rows[1].what, kind::missing);
    EXPECT_EQ(o.rows[1].iso, "2026-11-01T01:40:00-06:00");
    EXPECT_EQ(o.rows[2].message, path + ":4: offset : not a number of min");
}

// Several files, each with its own header and shape, in the order of their first time stamps; where
// two overlap, the step back names the row of each.
TEST_F(log_reader, SeveralFilesInTimeOrder) {
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    std::string day10 =
        file("day10.csv", "Time,V,I,P\n2025-01-19 09:40,5000,2,9.5\n2025-01-19 09:50,5000,2,9.5\n");
    std::string day9 = file("day9.csv", "Report\nTime;V;I;P\n2025-01-19 09:30;5000;2;9\n");
    // Two logs joined end to end: the second header is no row.
    std::string late = file(
        "late.csv", "Time,V,I,P\n2025-01-19 09:44,5000,2,9.5\nTime,V,I,P\n2025-01-19 09:45,5000,2,9.5\n");
    outcome o = read(p, {day10, late, day9});
    ASSERT_EQ(o.rows.size(), 5u);
    EXPECT_EQ(o.rows[0].line, 3);  // day9.csv, after its report line
    EXPECT_NEAR(o.rows[0].percent, 9 / 10.53 * 100, 1e-9);
    EXPECT_EQ(o.rows[1].iso, "2025-01-19T09:40:00-06:00");
    EXPECT_EQ(o.rows[2].iso, "2025-01-19T09:50:00-06:00");
    EXPECT_EQ(o.rows[3].message,
              late + ":2: time 2025-01-19 09:44 (2025-01-19T09:44:00-06:00) goes back, after " + day10 +
                  ":3 2025-01-19 09:50 (2025-01-19T09:50:00-06:00)");
    EXPECT_EQ(o.rows[4].line, 4);
    EXPECT_EQ(o.rows[4].what, kind::refused);  // 09:45 is still before 09:50
}

// The column asked for, and the first line that could have been the header: not the reason of whatever
// line the search ended on.
TEST_F(log_reader, AMissingColumnIsToldOnTheLineAHeaderStandsOn) {
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    std::string path =
        file("log.csv", "Time;V;I;Pwr\n2025-01-19T09:30;5000;2;9500\n2025-01-19T09:31;5000;2;9500\n");
    EXPECT_EQ(read(p, {path}).failure_message,
              path +
                  ": no line names the columns of station.toml: line 1 names \"Time\", \"V\", \"I\" but no "
                  "column for power \"P\"");
    // The nearest header is the line that names the most of the columns, wherever it stands.
    path = file("log.csv", "Time,Site\nTime,V (kV),Pwr,I\n2025-01-19T09:30,5,9500,2\n");
    EXPECT_EQ(read(p, {path}).failure_message,
              path +
                  ": no line names the columns of station.toml: line 2 names \"Time\", \"V (kV)\", \"I\" but "
                  "no column for power \"P\"");
    path = file("log.csv", "Date,Hour\n");
    EXPECT_EQ(
        read(p, {path}).failure_message,
        path +
            ": no line names the columns of station.toml: line 1 names none of the columns (time \"Time\", "
            "power \"P\", voltage \"V\", current \"I\")");
}

// An input comes from the options or from the log, never from both.
TEST_F(log_reader, AnInputGivenAsAnOptionAndByTheLogIsRefused) {
    logs::run_inputs in;
    in.how = rule::method::meter;
    in.given[rule::index_of(rule::input::power)] = true;
    in.value[rule::index_of(rule::input::power)] = 9;
    auto named = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    std::string message;
    EXPECT_FALSE(logs::log_reader(named, in, {}).check(message));
    EXPECT_EQ(message, "--power: station.toml gives power from the log (column \"P\"): one or the other");

    auto implied = profile_of(meter_station + "[log]\ntime = \"Time\"\n");
    outcome o = read(implied,
                     {file("log.csv", "Time,voltage,current,power [kW]\n2025-01-19 09:30,5000,2,9.5\n")}, in);
    EXPECT_EQ(o.failure, logs::log_reader::failure::unusable_log);
    EXPECT_EQ(
        o.failure_message,
        dir.path + "/log.csv:1: column \"power [kW]\" gives power, and so does --power: one or the other");
}

// At the change back, a step back is the change only when the row is then the next reading; a row that
// goes back within the repeated hour is refused like any other.
TEST_F(log_reader, AStepBackWithinTheRepeatedHour) {
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    std::string path = file("log.csv",
                            "Time,V,I,P\n"
                            "2025-11-02 01:10,5000,2,9.5\n"
                            "2025-11-02 01:30,5000,2,9.5\n"
                            "2025-11-02 01:10,5000,2,9.5\n"
                            "2025-11-02 01:50,5000,2,9.5\n"
                            "2025-11-02 01:10,5000,2,9.5\n"
                            "2025-11-02 01:30,5000,2,9.5\n");
    outcome o = read(p, {path});
    ASSERT_EQ(o.rows.size(), 6u);
    EXPECT_EQ(o.rows[2].what, kind::refused);
    EXPECT_EQ(o.rows[2].message,
              path + ":4: time 2025-11-02 01:10 (2025-11-02T01:10:00-05:00) goes back, after " + path +
                  ":3 2025-11-02 01:30 (2025-11-02T01:30:00-05:00)");
    EXPECT_EQ(o.rows[3].iso, "2025-11-02T01:50:00-05:00");
    EXPECT_EQ(o.rows[4].iso, "2025-11-02T01:10:00-06:00");  // twenty minutes on: the clock went back
    EXPECT_EQ(o.rows[5].iso, "2025-11-02T01:30:00-06:00");
}

TEST_F(log_reader, ADaySkippedByTheZoneIsCalledOne) {
    auto p = profile_of(
        "time_zone = \"Pacific/Apia\"\nmethod = \"meter\"\nnominal_kw = 10\nantenna = \"da\"\n"
        "[log]\ntime = \"Time\"\n" +
        plain_columns);
    std::string path = file("log.csv", "Time,V,I,P\n2011-12-30 12:00,5000,2,9.5\n");
    outcome o = read(p, {path});
    ASSERT_EQ(o.rows.size(), 1u);
    EXPECT_EQ(o.rows[0].message, path + ":2: time 2011-12-30 12:00: on a day skipped in Pacific/Apia");
}

// The long layout reads a time stamp as its instant, a channel's name as modes and units are read, and
// the transmitter's state and the mode from whichever row of the time stamp gives them.
TEST_F(log_reader, TheLongLayoutReadsInstantsAndNamesAsWritten) {
    auto p = profile_of(
        "time_zone = \"America/Chicago\"\nmethod = \"meter\"\n"
        "[mode.day]\nnominal_kw = 10\nantenna = \"da\"\n[mode.night]\nnominal_kw = 5\nantenna = \"da\"\n"
        "[log]\nlayout = \"long\"\ntime = \"T\"\nmode = \"M\"\nstatus = { column = \"S\", on = [\"ON\"] }\n"
        "[log.long]\nchannel = \"Ch\"\nvalue = \"Val\"\n" +
        plain_columns);
    std::string path = file("long.csv",
                            "T,M,S,Ch,Val\n"
                            "2025-01-19T15:30:00Z,,,v,5000\n"
                            "2025-01-19T09:30:00-06:00,day,ON,i,2\n"
                            "2025-01-19T15:30:00Z,,,p,9.5\n"
                            "2025-01-19T09:31:00-06:00,,,V,5000\n"
                            "2025-01-19T09:31:00-06:00,day,OFF,I,2\n"
                            "2025-01-19T09:31:00-06:00,,,P,9.5\n");
    outcome o = read(p, {path});
    ASSERT_EQ(o.rows.size(), 2u) << o.failure_message;
    EXPECT_EQ(o.rows[0].what, kind::reading) << o.rows[0].message;
    EXPECT_EQ(o.rows[0].mode, "day");
    EXPECT_NEAR(o.rows[0].percent, 9.5 / 10.53 * 100, 1e-9);
    EXPECT_EQ(o.rows[1].what, kind::off);

    // A channel no row carries is a name mistyped: one message, the log unusable.
    auto typo = profile_of(meter_station +
                           "[log]\nlayout = \"long\"\ntime = \"T\"\n"
                           "[log.long]\nchannel = \"Ch\"\nvalue = \"Val\"\n"
                           "[log.columns]\nvoltage = { name = \"V\" }\ncurrent = { name = \"I\" }\npower = { "
                           "name = \"Pwr\" }\n");
    outcome mistyped = read(typo, {file("typo.csv",
                                        "T,Ch,Val\n2025-01-19 09:30,V,5000\n2025-01-19 09:30,I,2\n"
                                        "2025-01-19 09:30,P,9.5\n2025-01-19 09:31,V,5000\n")});
    ASSERT_EQ(mistyped.rows.size(), 2u);
    EXPECT_EQ(mistyped.rows[0].what, kind::missing);
    EXPECT_EQ(mistyped.failure, logs::log_reader::failure::unusable_log);
    EXPECT_EQ(mistyped.failure_message, "channel \"Pwr\" (power, station.toml) is in no row of the log");
}

// A row whose time fields are its time stamp's first row's byte for byte is of that time stamp without
// its fields being joined and read again. The same log with each row's time fields padded by blanks
// unlike any row before it (so that every row goes the long way) gives the same rows: random logs with
// stamps repeated, written otherwise for one instant, quoted, going back and unreadable, channels
// twice, missing and unknown, and readings that are gaps or no numbers.
TEST_F(log_reader, TheLongLayoutReadsARowOfItsStampsFieldsAsAnyOther) {
    struct case_ {
        const char* name;
        std::string log_keys, header;
        bool two_fields;
        bool iso;  // the stamps in ISO 8601 with offsets, else in the format's 12-hour form
    };
    const std::string long_keys = "[log.long]\nchannel = \"Ch\"\nvalue = \"Val\"\nunit = \"U\"\n";
    const case_ cases[] = {
        {"date and time", "time = [\"Date\", \"Time\"]\ntime_format = \"%m/%d/%Y %I:%M:%S %p\"\n",
         "Date,Time,Ch,Val,U,S", true, false},
        {"one stamp, a format with %z", "time = \"T\"\ntime_format = \"%Y-%m-%dT%H:%M:%S%z\"\n",
         "T,Ch,Val,U,S", false, true},
        {"one stamp, no format", "time = \"T\"\n", "T,Ch,Val,U,S", false, true},
    };
    std::mt19937 random;
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Each channel's reading as most rows write it, in two units; and what some rows write instead.
    const char* channels[] = {"V", "I", "P", "v", "Fwd"};
    const char* usual[][2][2] = {
        {{"5000", ""}, {"5", "kV"}}, {{"2", "A"}, {"2000", "mA"}}, {{"9.5", ""}, {"9500", "W"}}};
    const char* wrong[][2] = {{"N/A", ""}, {"x1", ""}, {"5", "kA"}, {"-2", "A"}, {"", ""}};
    const char* states[] = {"OFF", "?", "on"};
    std::vector<outcome> fast_of[2];  // each case's, read from one file and from two
    for (const case_& c : cases) {
        random.seed(28);  // the same stamps in each ISO case
        auto p = profile_of(meter_station + "[log]\nlayout = \"long\"\n" + c.log_keys +
                            "status = { column = \"S\", on = [\"ON\"], off = [\"OFF\"] }\n" + long_keys +
                            plain_columns);
        // Each row as its fields: the time fields first.
        std::vector<std::vector<std::string>> rows;
        int minute = 0;
        for (int stamp = 0; stamp < 300; ++stamp) {
            int step = pick(10);
            minute += step == 0 ? 0 : step == 1 ? -1 : 1;  // the same stamp again, or one going back
            const bool unreadable = pick(25) == 0;
            // Mostly the three channels in some order; now and then one left out, twice or unknown.
            int order[3] = {0, 1, 2};
            std::shuffle(order, order + 3, random);
            if (pick(8) == 0) order[pick(3)] = pick(2) ? order[pick(3)] : 3;
            const int rows_here = pick(10) ? 3 : 1 + pick(4);
            for (int n = rows_here; n > 0; --n) {
                const int at = 18 * 60 + minute;
                char date[16], time[24], iso[40];
                std::snprintf(date, sizeof date, "%s", unreadable ? "13/45/2024" : "12/31/2024");
                // One instant written otherwise from row to row: with and without a leading zero, in UTC.
                const int hour = at / 60 % 24, twelve = hour % 12 == 0 ? 12 : hour % 12;
                std::snprintf(time, sizeof time, pick(3) ? "%02d:%02d:00 %s" : "%d:%02d:00 %s", twelve,
                              at % 60, hour < 12 ? "AM" : "PM");
                const int utc = at + 6 * 60;  // the evening of 31 December in Chicago, into 1 January
                if (pick(3))
                    std::snprintf(iso, sizeof iso, "2024-12-31T%02d:%02d:00-06:00", hour, at % 60);
                else
                    std::snprintf(iso, sizeof iso,
                                  utc < 24 * 60 ? "2024-12-31T%02d:%02d:00Z" : "2025-01-01T%02d:%02d:00Z",
                                  utc / 60 % 24, utc % 60);
                if (unreadable) std::snprintf(iso, sizeof iso, "2024-13-45T%02d:00:00Z", hour);
                std::vector<std::string> fields;
                if (c.two_fields) {
                    fields.push_back(date);
                    fields.push_back(time);
                } else {
                    fields.push_back(iso);
                }
                const int ch = order[n % 3] != 3 ? order[n % 3] : 3 + pick(2);
                const bool right = pick(12) != 0;
                const char* const* reading = ch > 2 || !right ? wrong[pick(5)] : usual[ch][pick(2)];
                fields.push_back(channels[ch]);
                fields.push_back(reading[0]);
                fields.push_back(reading[1]);
                fields.push_back(n == rows_here && pick(15) ? "ON" : pick(20) ? "" : states[pick(3)]);
                rows.push_back(fields);
            }
        }
        const int time_fields = c.two_fields ? 2 : 1;
        // The log as written and padded, whole and cut in two files at a middle row.
        std::string written[2][2], padded[2][2];
        for (int part = 0; part < 2; ++part) written[1][part] = padded[1][part] = c.header + "\n";
        written[0][0] = padded[0][0] = c.header + "\n";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::string as_written, with_blanks;
            for (std::size_t f = 0; f < rows[r].size(); ++f) {
                const std::string& field = rows[r][f];
                const bool time = static_cast<int>(f) < time_fields;
                const std::string sep = f ? "," : "";
                // Quotes leave a field's bytes as they were: such a row still has its stamp's fields.
                as_written += sep + (time && r % 5 == 0 ? "\"" + field + "\"" : field);
                // Blanks to no row's measure of late: 1 to 7 in front, or behind for an odd row.
                const std::string blanks(1 + r % 7, ' ');
                with_blanks += sep + (time ? (r % 2 ? field + blanks : blanks + field) : field);
            }
            const std::size_t part = r < rows.size() / 2 ? 0 : 1;
            written[0][0] += as_written + "\n";
            padded[0][0] += with_blanks + "\n";
            written[1][part] += as_written + "\n";
            padded[1][part] += with_blanks + "\n";
        }
        for (int files = 1; files <= 2; ++files) {
            // One name for both: the messages name the file.
            auto read_log = [&](std::string(&log)[2]) {
                std::vector<std::string> paths{file("one.csv", log[0])};
                if (files == 2) paths.push_back(file("two.csv", log[1]));
                return read(p, paths);
            };
            outcome fast = read_log(written[files - 1]), slow = read_log(padded[files - 1]);
            ASSERT_EQ(fast.failure_message, slow.failure_message) << c.name;
            ASSERT_EQ(fast.rows.size(), slow.rows.size()) << c.name;
            int readings = 0, refused = 0;
            for (std::size_t k = 0; k < fast.rows.size(); ++k) {
                const seen &a = fast.rows[k], &b = slow.rows[k];
                EXPECT_TRUE(a.what == b.what && a.line == b.line && a.iso == b.iso && a.mode == b.mode &&
                            a.percent == b.percent && a.message == b.message && a.f_known == b.f_known &&
                            a.fix == b.fix)
                    << c.name << ", " << files << " files: row " << k << " at line " << a.line << " ("
                    << a.message << ") and line " << b.line << " (" << b.message << ")";
                readings += a.what == kind::reading;
                refused += a.what == kind::refused;
            }
            fast_of[files - 1].push_back(fast);
            // The logs have rows of every kind, the readings among them.
            EXPECT_GT(readings, 20) << c.name;
            EXPECT_GT(refused, 20) << c.name;
        }
    }
    // The stamps a group kept, read with the format, are what the general reader makes of them anew
    // for every row: the same rows but for the message of a stamp that is no time.
    for (const std::vector<outcome>& of : fast_of) {
        const outcome &format = of[1], &general = of[2];
        ASSERT_EQ(format.rows.size(), general.rows.size());
        for (std::size_t k = 0; k < format.rows.size(); ++k) {
            const seen &a = format.rows[k], &b = general.rows[k];
            EXPECT_TRUE(a.what == b.what && a.line == b.line && a.iso == b.iso && a.percent == b.percent &&
                        (a.message == b.message || a.message.find(": time ") != std::string::npos))
                << "row " << k << " at line " << a.line << " (" << a.message << ") and line " << b.line
                << " (" << b.message << ")";
        }
    }
}

// Short runs of bytes compared a word at a time answer as memcmp does: every size to 40 at every
// alignment, the same bytes or one byte changed at each place, and the bytes just outside the run
// changed, which are no part of it.
TEST(log_reader_parts, SameBytesAsMemcmp) {
    char a[64], b[64];
    for (std::size_t size = 0; size <= 40; ++size)
        for (std::size_t from = 1; from <= 8; ++from) {
            for (std::size_t k = 0; k < sizeof a; ++k) a[k] = b[k] = static_cast<char>('A' + k % 23);
            const char *x = a + from, *y = b + 9 - from + (from % 2);
            std::memcpy(b + 9 - from + (from % 2), a + from, size + 1);
            auto agree = [&](const char* what) {
                EXPECT_EQ(logs::reader_parts::same_bytes(x, y, size), std::memcmp(x, y, size) == 0)
                    << size << " bytes from " << from << ": " << what;
            };
            agree("the same");
            for (std::size_t at = 0; at < size; ++at) {
                char& c = b[static_cast<std::size_t>(y - b) + at];
                const char kept = c;
                c = static_cast<char>(c ^ (at % 2 ? 0x01 : 0x80));
                agree("one byte changed");
                c = kept;
            }
            b[static_cast<std::size_t>(y - b) + size] ^= 0x20;
            b[static_cast<std::size_t>(y - b) - 1] ^= 0x20;
            agree("the bytes around changed");
        }
}

// Every size from 0 to 40 bytes, from and to every alignment: the bytes copied are the source's, and
// the bytes on either side of the copy are left as they were.
TEST(log_reader_parts, CopyBytesAsMemcpy) {
    char from[64], to[64], want[64];
    for (std::size_t size = 0; size <= 40; ++size)
        for (std::size_t at = 1; at <= 8; ++at) {
            for (std::size_t k = 0; k < sizeof from; ++k) {
                from[k] = static_cast<char>('a' + k % 26);
                to[k] = want[k] = static_cast<char>('0' + k % 10);
            }
            const std::size_t into = 9 - at + at % 2;
            std::memcpy(want + into, from + at, size);
            logs::reader_parts::copy_bytes(to + into, from + at, size);
            EXPECT_EQ(std::string(to, sizeof to), std::string(want, sizeof want))
                << size << " bytes from " << at;
        }
}

// The status column's "on" values in any case: a logger that writes "On" one day and "ON" the next is
// on the air both days.
TEST_F(log_reader, TheStatusOnValuesInAnyCase) {
    auto p =
        profile_of(meter_station + "[log]\ntime = \"Time\"\nstatus = { column = \"TX\", on = [\"on\"] }\n" +
                   plain_columns);
    outcome o = read(p, {file("log.csv",
                              "Time,TX,V,I,P\n2025-01-19 05:00,ON,5000,2,9.5\n"
                              "2025-01-19 05:01,On,5000,2,9.5\n2025-01-19 05:02,off,5000,2,9.5\n")});
    ASSERT_EQ(o.rows.size(), 3u);
    EXPECT_EQ(o.rows[0].what, kind::reading);
    EXPECT_EQ(o.rows[1].what, kind::reading);
    EXPECT_EQ(o.rows[2].what, kind::off);
}

// Two rows at one time stamp are both readings: only a step back is refused.
TEST_F(log_reader, TwoRowsAtOneTimeStampAreBothRead) {
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    outcome o =
        read(p, {file("log.csv", "Time,V,I,P\n2025-01-19 05:00,5000,2,9.5\n2025-01-19 05:00,5000,2,9\n")});
    ASSERT_EQ(o.rows.size(), 2u);
    for (const seen& s : o.rows) {
        EXPECT_EQ(s.what, kind::reading) << s.line << ": " << s.message;
        EXPECT_EQ(s.iso, "2025-01-19T05:00:00-06:00");
    }
    EXPECT_NEAR(o.rows[1].percent, 9 / 10.53 * 100, 1e-9);
}

// A row whose power inputs both dropped out names the first of them, in the method's order, in both
// layouts.
TEST_F(log_reader, ARowWithTwoGapsNamesTheFirst) {
    const std::string indirect =
        "time_zone = \"America/Chicago\"\nmethod = \"indirect\"\nnominal_kw = 10\n"
        "antenna = \"nda\"\nf = 0.7\n";
    struct case_ {
        const char* name;
        std::string profile, log;
    };
    const case_ cases[] = {
        {"wide", indirect + "[log]\ntime = \"Time\"\n" + plain_columns,
         "Time,V,I\n2025-01-19 05:00,--,N/A\n"},
        {"long",
         indirect +
             "[log]\nlayout = \"long\"\ntime = \"T\"\n[log.long]\nchannel = \"Ch\"\nvalue = \"Val\"\n" +
             plain_columns,
         "T,Ch,Val\n2025-01-19 05:00,I,--\n2025-01-19 05:00,V,--\n"},
    };
    for (const case_& c : cases) {
        auto p = profile_of(c.profile);
        logs::run_inputs in;
        in.how = p.how;
        logs::log_reader reader(p, in, {file("log.csv", c.log)});
        log_row row;
        ASSERT_EQ(reader.next(row), logs::log_reader::got::row) << c.name << ": " << row.message;
        EXPECT_EQ(row.what, kind::missing) << c.name;
        EXPECT_EQ(row.missing_input, rule::index_of(rule::input::voltage)) << c.name;
    }
}

// A unit written in the field is looked up once while it stays the same; a row in another unit is read
// in its own.
TEST_F(log_reader, AUnitInTheFieldChangingFromRowToRow) {
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    outcome o = read(p, {file("log.csv",
                              "Time,V,I,P\n2025-01-19 05:00,5 kV,2,9.5 kW\n"
                              "2025-01-19 05:01,5000 V,2,9500 W\n2025-01-19 05:02,5 kV,2,9.5 kW\n")});
    ASSERT_EQ(o.rows.size(), 3u);
    for (const seen& s : o.rows) {
        EXPECT_EQ(s.what, kind::reading) << s.line << ": " << s.message;
        EXPECT_NEAR(s.percent, 9.5 / 10.53 * 100, 1e-9) << s.line;
    }
}

// A pipe gives its bytes once (a shell's <(...) names one as /dev/fd/N): it is read where it was given,
// and only the regular files are put in time order, among the places they were given in.
TEST_F(log_reader, PipesAreReadOnceWhereGivenAndFilesInTimeOrderAroundThem) {
    auto p = profile_of(meter_station + "[log]\ntime = \"Time\"\n" + plain_columns);
    auto pipe_of = [&](const std::string& bytes) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(ends[1]);
        pipes.push_back(ends[0]);
        return "/dev/fd/" + std::to_string(ends[0]);
    };
    std::string later = file("later.csv", "Time,V,I,P\n2025-01-19 10:00,5000,2,9.5\n");
    std::string first = pipe_of("Time,V,I,P\n2025-01-19 09:30,5000,2,9.5\n");
    std::string earlier = file("earlier.csv", "Time,V,I,P\n2025-01-19 09:00,5000,2,9.5\n");
    std::string last = pipe_of("Time,V,I,P\n2025-01-19 10:30,5000,2,9.5\n");
    outcome o = read(p, {later, first, earlier, last});
    for (int fd : pipes) ::close(fd);
    EXPECT_EQ(o.failure_message, "");
    ASSERT_EQ(o.rows.size(), 4u);
    const char* times[] = {"09:00", "09:30", "10:00", "10:30"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(o.rows[k].what, kind::reading) << o.rows[k].message;
        EXPECT_EQ(o.rows[k].iso, std::string("2025-01-19T") + times[k] + ":00-06:00");
    }
}
