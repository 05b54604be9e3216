// Local time for station logs: zones read from the system's database and from zone files written here,
// the time stamps logs carry, and the step to UTC through the changes to and from daylight time.
#include "logs/local_time.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "temp_dir.h"

namespace {

std::string iso(std::int64_t utc, int offset) {
    char text[32];
    logs::format_iso8601(utc, offset, text);
    return text;
}

// A wall time as "YYYY-MM-DDTHH:MM:SS".
std::string wall(std::int64_t local_seconds) { return iso(local_seconds, 0).substr(0, 19); }

logs::time_zone zone_named(const std::string& name) {
    logs::time_zone zone;
    std::string why;
    EXPECT_TRUE(zone.load(name, why)) << why;
    return zone;
}

std::int64_t local_of(const std::string& text) {
    logs::wall_time t{};
    EXPECT_TRUE(logs::parse_time(text, "", t)) << text;
    return t.local_seconds;
}

// Each instant a wall time names, with the offset then in force.
std::vector<std::string> named_instants(const logs::time_zone& zone, const std::string& local) {
    std::int64_t utc[2];
    const int count = zone.instants(local_of(local), utc);
    std::vector<std::string> shown;
    for (int i = 0; i < count; ++i) shown.push_back(iso(utc[i], zone.offset_at(utc[i])));
    return shown;
}

TEST(local_time, WallTimesThroughTheChangesOfRealZones) {
    struct row {
        const char* zone;
        const char* local;
        std::vector<std::string> instants;
    };
    const row rows[] = {
        // The change to daylight time: 02:00 to 02:59:59 do not happen.
        {"America/Chicago", "2025-03-09T01:59:59", {"2025-03-09T01:59:59-06:00"}},
        {"America/Chicago", "2025-03-09T02:00:00", {}},
        {"America/Chicago", "2025-03-09T02:30:00", {}},
        {"America/Chicago", "2025-03-09T03:00:00", {"2025-03-09T03:00:00-05:00"}},
        // Back to standard time: 01:00 to 01:59:59 happen twice.
        {"America/Chicago", "2025-11-02T00:59:59", {"2025-11-02T00:59:59-05:00"}},
        {"America/Chicago",
         "2025-11-02T01:30:00",
         {"2025-11-02T01:30:00-05:00", "2025-11-02T01:30:00-06:00"}},
        {"America/Chicago", "2025-11-02T02:00:00", {"2025-11-02T02:00:00-06:00"}},
        // After the file's last transition: the rule of its footer.
        {"America/Chicago", "2040-01-15T12:00:00", {"2040-01-15T12:00:00-06:00"}},
        {"America/Chicago", "2040-07-01T12:00:00", {"2040-07-01T12:00:00-05:00"}},
        {"America/Chicago", "2040-03-11T02:30:00", {}},
        {"America/Chicago",
         "2040-11-04T01:30:00",
         {"2040-11-04T01:30:00-05:00", "2040-11-04T01:30:00-06:00"}},
        // Far beyond: the rule worked out for the year asked.
        {"America/Chicago", "2150-03-08T02:30:00", {}},
        {"America/Chicago", "2150-07-01T12:00:00", {"2150-07-01T12:00:00-05:00"}},
        {"America/Chicago", "2150-12-01T12:00:00", {"2150-12-01T12:00:00-06:00"}},
        // Before the first transition: local mean time, to the second.
        {"America/Chicago", "1850-01-01T12:00:00", {"1850-01-01T12:00:00-05:50:36"}},
        {"UTC", "2025-03-09T02:30:00", {"2025-03-09T02:30:00+00:00"}},
        // The last Sunday, at 01:00, through the footer.
        {"Europe/London", "2040-03-25T01:30:00", {}},
        {"Europe/London", "2040-10-28T01:30:00", {"2040-10-28T01:30:00+01:00", "2040-10-28T01:30:00+00:00"}},
        // A half-hour change in the southern hemisphere.
        {"Australia/Lord_Howe", "2025-10-05T02:15:00", {}},
        {"Australia/Lord_Howe",
         "2025-04-06T01:45:00",
         {"2025-04-06T01:45:00+11:00", "2025-04-06T01:45:00+10:30"}},
        {"Australia/Lord_Howe", "2040-01-15T12:00:00", {"2040-01-15T12:00:00+11:00"}},
        {"Australia/Lord_Howe", "2040-07-01T12:00:00", {"2040-07-01T12:00:00+10:30"}},
        {"Australia/Lord_Howe", "2040-10-07T02:15:00", {}},
    };
    for (const row& r : rows)
        EXPECT_EQ(named_instants(zone_named(r.zone), r.local), r.instants) << r.zone << " " << r.local;
    EXPECT_EQ(logs::time_zone::utc().offset_at(1741509000), 0);
}

TEST(local_time, ZoneNamesAreCheckedBeforeTheyBecomePaths) {
    struct row {
        const char* name;
        const char* why;
    };
    const row rows[] = {
        {"../etc/passwd", "bad time zone name \"../etc/passwd\": a part is \"..\""},
        {"America/../../etc/passwd", "bad time zone name \"America/../../etc/passwd\": a part is \"..\""},
        {"America/./Chicago", "bad time zone name \"America/./Chicago\": a part is \".\""},
        {"/etc/passwd", "bad time zone name \"/etc/passwd\": not a name under the zone directory"},
        {"", "empty time zone name"},
        {"a//b", "bad time zone name \"a//b\": empty part"},
        {"America/Chicago/", "bad time zone name \"America/Chicago/\": empty part"},
        {"America/Chi cago",
         "bad time zone name \"America/Chi cago\": only letters, digits, '_', '-', '+' and '/' are allowed"},
        {"zone.tab",
         "bad time zone name \"zone.tab\": only letters, digits, '_', '-', '+' and '/' are allowed"},
        {"UTC\x1b[2J\xc2\x9b",
         "bad time zone name \"UTC\\x1b[2J\\u009b\": only letters, digits, '_', '-', '+' and '/' are "
         "allowed"},
        {"America/Chicgo", "unknown time zone America/Chicgo"},
        {"America", "unknown time zone America"},  // a directory
        {"America/Chicago/Loop", "unknown time zone America/Chicago/Loop"},
    };
    for (const row& r : rows) {
        logs::time_zone zone = logs::time_zone::utc();
        std::string why;
        EXPECT_FALSE(zone.load(r.name, why)) << r.name;
        EXPECT_EQ(why, r.why);
        EXPECT_EQ(zone.name(), "UTC") << "a failed load leaves the zone as it was";
    }
    std::string why;
    logs::time_zone zone;
    EXPECT_FALSE(zone.load(std::string("America/Chi\ncago"), why));
    EXPECT_EQ(why.find('\n'), std::string::npos) << "the reason stays one line";
}

// ==== zone files written here ===========================================================================
void put(std::string& out, std::int64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xff);
}

struct zone_file {
    struct type {
        int offset;
        bool dst;
    };
    std::vector<std::int64_t> transitions;
    std::vector<int> type_after;
    std::vector<type> types;

    // leap_seconds: the instants of each, as the right/ zones list them.
    std::string block(char version, int width, const std::vector<std::int64_t>& leap_seconds = {}) const {
        std::string out = "TZif";
        out += version;
        out += std::string(15, '\0');
        for (std::size_t count : {types.size(), types.size(), leap_seconds.size(), transitions.size(),
                                  types.size(), std::size_t{4}})
            put(out, static_cast<std::int64_t>(count), 4);
        for (std::int64_t at : transitions) put(out, at, width);
        for (int t : type_after) put(out, t, 1);
        for (const type& t : types) {
            put(out, t.offset, 4);
            put(out, t.dst, 1);
            put(out, 0, 1);
        }
        out += std::string("ABC", 4);
        for (std::size_t i = 0; i < leap_seconds.size(); ++i) {
            put(out, leap_seconds[i], width);
            put(out, static_cast<std::int64_t>(i + 1), 4);
        }
        out += std::string(2 * types.size(), '\0');
        return out;
    }
    std::string version_1(const std::vector<std::int64_t>& leap_seconds = {}) const {
        return block('\0', 4, leap_seconds);
    }
    std::string version_2(const std::string& footer,
                          const std::vector<std::int64_t>& leap_seconds = {}) const {
        return block('2', 4, leap_seconds) + block('2', 8, leap_seconds) + "\n" + footer + "\n";
    }
};

// A zone directory of its own, named by $TZDIR while it lives.
struct zone_dir {
    temp_dir dir;
    std::optional<std::string> before;
    zone_dir() {
        if (const char* old = std::getenv("TZDIR")) before = old;
        setenv("TZDIR", dir.path.c_str(), 1);
    }
    ~zone_dir() {
        if (before)
            setenv("TZDIR", before->c_str(), 1);
        else
            unsetenv("TZDIR");
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir.path + "/" + name, std::ios::binary) << bytes;
    }
};

TEST(local_time, ZoneFilesOfEachVersion) {
    zone_dir zones;
    // Version 1: 32-bit times and no footer; from the last transition on its type holds.
    const zone_file one{{1000000000}, {1}, {{3600, false}, {7200, true}}};
    zones.write("One", one.version_1());
    // A file with no transitions, all in the footer, as the smallest builds of the database write them.
    zones.write("Footer", zone_file{{}, {}, {{-21600, false}}}.version_2("CST6CDT,M3.2.0,M11.1.0"));
    // Rules of the Jn and n forms, with a time after the date.
    zones.write("Julian", zone_file{{}, {}, {{0, false}}}.version_2("<-03>3<-02>,J60/3,300"));
    // Daylight time all year: the year's end and the next start fall on one instant.
    zones.write("AllYear", zone_file{{}, {}, {{-18000, false}}}.version_2("EST5EDT,0/0,J365/25"));

    const logs::time_zone v1 = zone_named("One");
    EXPECT_EQ(v1.offset_at(999999999), 3600);
    EXPECT_EQ(v1.offset_at(1000000000), 7200);
    EXPECT_EQ(v1.offset_at(4000000000), 7200);
    const logs::time_zone footer = zone_named("Footer");
    EXPECT_EQ(named_instants(footer, "2025-03-09T02:30:00"), std::vector<std::string>{});
    EXPECT_EQ(named_instants(footer, "2025-07-01T00:00:00"),
              std::vector<std::string>{"2025-07-01T00:00:00-05:00"});
    EXPECT_EQ(named_instants(footer, "1990-07-01T00:00:00"),
              std::vector<std::string>{"1990-07-01T00:00:00-05:00"});
    EXPECT_EQ(named_instants(footer, "1850-07-01T00:00:00"),
              std::vector<std::string>{"1850-07-01T00:00:00-05:00"});
    EXPECT_EQ(named_instants(footer, "2150-03-08T02:30:00"), std::vector<std::string>{});
    // J60 is March 1 in every year; day 300 counts from 0 and February 29, so it is October 27 in a leap
    // year.
    const logs::time_zone julian = zone_named("Julian");
    EXPECT_EQ(named_instants(julian, "2024-03-01T03:30:00"), std::vector<std::string>{});
    EXPECT_EQ(named_instants(julian, "2024-10-27T01:30:00"),
              (std::vector<std::string>{"2024-10-27T01:30:00-02:00", "2024-10-27T01:30:00-03:00"}));
    EXPECT_EQ(named_instants(julian, "2025-06-01T12:00:00"),
              std::vector<std::string>{"2025-06-01T12:00:00-02:00"});
    const logs::time_zone all_year = zone_named("AllYear");
    for (const char* local :
         {"2025-12-31T23:59:59", "2026-01-01T00:00:00", "2026-01-01T00:30:00", "2026-07-01T00:00:00"})
        EXPECT_EQ(named_instants(all_year, local), std::vector<std::string>{std::string(local) + "-04:00"});

    // The database links zones to others, so a link is followed.
    ASSERT_EQ(symlink("One", (zones.dir.path + "/Link").c_str()), 0);
    EXPECT_EQ(zone_named("Link").offset_at(1000000000), 7200);

    std::string why;
    logs::time_zone zone;
    EXPECT_FALSE(zone.load("America/Chicago", why)) << "$TZDIR replaces the system's directory";
    EXPECT_EQ(why, "unknown time zone America/Chicago");
}

// A last transition far in the past, and a daylight rule after it: only the years logs reach are
// tabled, the rest worked out from the rule, so the load takes no time and no memory to speak of.
TEST(local_time, ALastTransitionFarInThePastLoadsInBoundedWork) {
    zone_dir zones;
    const std::string rule = "CST6CDT,M3.2.0,M11.1.0";
    zones.write(
        "FarPast",
        zone_file{{-(std::int64_t{1} << 59)}, {1}, {{-20000, false}, {-21600, false}}}.version_2(rule));
    zones.write("Ancient", zone_file{{-5000000000}, {1}, {{-20000, false}, {-21600, false}}}.version_2(rule));
    for (const char* name : {"FarPast", "Ancient"}) {
        const logs::time_zone zone = zone_named(name);
        SCOPED_TRACE(name);
        EXPECT_EQ(named_instants(zone, "1850-07-01T12:00:00"),
                  std::vector<std::string>{"1850-07-01T12:00:00-05:00"});
        EXPECT_EQ(named_instants(zone, "1850-03-10T02:30:00"), std::vector<std::string>{});
        EXPECT_EQ(named_instants(zone, "1899-12-31T23:30:00"),
                  std::vector<std::string>{"1899-12-31T23:30:00-06:00"});
        EXPECT_EQ(named_instants(zone, "1900-03-11T02:30:00"), std::vector<std::string>{});
        EXPECT_EQ(named_instants(zone, "2025-11-02T01:30:00"),
                  (std::vector<std::string>{"2025-11-02T01:30:00-05:00", "2025-11-02T01:30:00-06:00"}));
        EXPECT_EQ(named_instants(zone, "9999-07-01T00:00:00"),
                  std::vector<std::string>{"9999-07-01T00:00:00-05:00"});
        EXPECT_EQ(zone.offset_at(INT64_MAX), zone.offset_at(INT64_MAX - 146097LL * 86400 * 10));
        EXPECT_EQ(zone.offset_at(INT64_MIN), zone.offset_at(INT64_MIN + 146097LL * 86400 * 10));
    }
}

TEST(local_time, ZonesThatCountLeapSecondsAreRefused) {
    zone_dir zones;
    ASSERT_EQ(mkdir((zones.dir.path + "/right").c_str(), 0700), 0);
    const zone_file leap{{1000000000}, {1}, {{3600, false}, {7200, true}}};
    zones.write("right/Europe", leap.version_2("", {78796800, 94694401}));
    zones.write("Leap", leap.version_1({78796800}));
    std::string why;
    logs::time_zone zone;
    EXPECT_FALSE(zone.load("right/Europe", why));
    EXPECT_EQ(why, "time zone right/Europe: counts leap seconds, which station logs do not (use Europe)");
    EXPECT_FALSE(zone.load("Leap", why));
    EXPECT_EQ(why, "time zone Leap: counts leap seconds, which station logs do not");
}

TEST(local_time, DamagedZoneFilesAreRefused) {
    zone_dir zones;
    const std::string good = zone_file{{1000000000}, {1}, {{3600, false}, {7200, true}}}.version_2("");
    struct row {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const row rows[] = {
        {"Text", "# leap seconds\n", "time zone Text: not a zone file"},
        {"Cut", good.substr(0, good.size() - 10), "time zone Cut: damaged zone file (short data)"},
        {"NoFooter", good.substr(0, good.size() - 2), "time zone NoFooter: damaged zone file (no footer)"},
        {"BadType", zone_file{{1000000000}, {2}, {{0, false}}}.version_1(),
         "time zone BadType: damaged zone file (bad local time type)"},
        {"Backwards", zone_file{{2000, 1000}, {0, 0}, {{0, false}}}.version_1(),
         "time zone Backwards: damaged zone file (transitions out of order)"},
        {"BadRule", zone_file{{}, {}, {{0, false}}}.version_2("CST6CDT,M13.2.0,M11.1.0"),
         "time zone BadRule: damaged zone file (bad footer rule)"},
        {"Huge", "TZif" + std::string(2 << 20, '\0'), "time zone Huge: file too large for a zone file"},
    };
    ASSERT_EQ(mkfifo((zones.dir.path + "/Fifo").c_str(), 0600), 0);
    logs::time_zone fifo;
    std::string fifo_why;
    EXPECT_FALSE(fifo.load("Fifo", fifo_why)) << "refused, and not waited on";
    EXPECT_EQ(fifo_why, "unknown time zone Fifo");
    for (const row& r : rows) {
        zones.write(r.name, r.bytes);
        logs::time_zone zone;
        std::string why;
        EXPECT_FALSE(zone.load(r.name, why)) << r.name;
        EXPECT_EQ(why, r.why);
    }
}

TEST(local_time, PosixRules) {
    struct row {
        const char* text;
        bool reads;
        int std_offset, dst_offset;
    };
    const row rows[] = {
        {"CST6CDT,M3.2.0,M11.1.0", true, -21600, -18000},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", true, 37800, 39600},
        {"GMT0BST,M3.5.0/1,M10.5.0", true, 0, 3600},
        {"EST5EDT", true, -18000, -14400},                        // the US dates assumed
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", true, -7200, -3600},  // a negative time: the day before
        {"IST-5:30", true, 19800, 0},
        {"CST6CDT,M3.2.0", false, 0, 0},
        {"CST6CDT,M3.6.0,M11.1.0", false, 0, 0},
        {"CST", false, 0, 0},
        {"CS6", false, 0, 0},
        {"CST6CDT,J366,J1", false, 0, 0},
        {"CST6CDT,M3.2.0,M11.1.0 ", false, 0, 0},
    };
    for (const row& r : rows) {
        logs::time_zone::posix_rule rule;
        ASSERT_EQ(logs::time_zone::parse_posix_rule(r.text, rule), r.reads) << r.text;
        if (!r.reads) continue;
        EXPECT_EQ(rule.std_offset, r.std_offset) << r.text;
        EXPECT_EQ(rule.has_dst, r.dst_offset != 0) << r.text;
        if (rule.has_dst) {
            EXPECT_EQ(rule.dst_offset, r.dst_offset) << r.text;
        }
    }
}

// ==== time stamps =======================================================================================
TEST(local_time, TimeStampsAsLogsWriteThem) {
    struct row {
        const char* text;
        const char* format;
        const char* wall;  // nullptr: refused
        std::optional<int> offset = std::nullopt;
    };
    const row rows[] = {
        {"2025-03-09T02:30:00", "", "2025-03-09T02:30:00"},
        {"2025-03-09 02:30:00", "", "2025-03-09T02:30:00"},
        {"2025-03-09T02:30", "", "2025-03-09T02:30:00"},
        {"2025-03-09T08:30:00Z", "", "2025-03-09T08:30:00", 0},
        {"2025-03-09T02:30:00-06:00", "", "2025-03-09T02:30:00", -21600},
        {"2025-03-09T02:30:00+0530", "", "2025-03-09T02:30:00", 19800},
        {"2025-03-09T02:30:00+05", "", "2025-03-09T02:30:00", 18000},
        {"2025-03-09T02:30:00.250", "", "2025-03-09T02:30:00"},  // fractions are dropped
        {"2025-03-09T02:30:00,5-06:00", "", "2025-03-09T02:30:00", -21600},
        {"01/19/2025 09:30:00", "", "2025-01-19T09:30:00"},
        {"01/19/2025 09:30", "", "2025-01-19T09:30:00"},
        {"1/9/2025 9:30:00 PM", "", "2025-01-09T21:30:00"},
        {"01/19/2025 12:00:00 AM", "", "2025-01-19T00:00:00"},
        {"01/19/2025 12:30 PM", "", "2025-01-19T12:30:00"},
        {"01/19/2025 12:30 am", "", "2025-01-19T00:30:00"},
        {"02/29/2024 23:59:59", "", "2024-02-29T23:59:59"},
        {"09.03.2025 14:05", "%d.%m.%Y %H:%M", "2025-03-09T14:05:00"},
        {"03/09/2025 01:59:59 AM", "%m/%d/%Y %I:%M:%S %p", "2025-03-09T01:59:59"},
        {"09-mar-25 02:30:00", "%d-%b-%y %H:%M:%S", "2025-03-09T02:30:00"},
        {"31-Dec-99 23:00:00", "%d-%b-%y %H:%M:%S", "1999-12-31T23:00:00"},
        {"69-01-01 00:00", "%y-%m-%d %H:%M", "1969-01-01T00:00:00"},  // 69 to 99 before 2000, as strptime
        {"68-12-31 23:59", "%y-%m-%d %H:%M", "2068-12-31T23:59:00"},
        {"20250309023000", "%Y%m%d%H%M%S", "2025-03-09T02:30:00"},
        {"2025-03-09 02:30 -0600", "%Y-%m-%d %H:%M %z", "2025-03-09T02:30:00", -21600},
        {"100% 2025-03-09 02:30", "100%% %Y-%m-%d %H:%M", "2025-03-09T02:30:00"},
        // Refused: hours, dates and forms that are not real.
        {"01/19/2025 13:00 PM", "", nullptr},
        {"01/19/2025 00:30 AM", "", nullptr},
        {"02/30/2025 10:00", "", nullptr},
        {"02/29/2025 10:00", "", nullptr},
        {"13/01/2025 10:00", "", nullptr},
        {"2025-03-09T24:00:00", "", nullptr},
        {"2025-13-01T00:00", "", nullptr},
        {"2025-03-09T02:60", "", nullptr},
        {"2025-03-09T02:30:60", "", nullptr},
        {"2025-03-09T02:30:00+24:00", "", nullptr},
        {"2025-03-09T02:30:00.", "", nullptr},
        {"2025-03-09T2:30", "", nullptr},
        {"2025-03-09", "", nullptr},
        {"2025-03-09T02:30:00 ", "", nullptr},
        {"01/19/25 09:30", "", nullptr},
        {"01/19/2025 09:30 XM", "", nullptr},
        {"01/19/2025 09:30PM", "", nullptr},
        {"", "", nullptr},
        {"2025-03-09 14:05", "%d.%m.%Y %H:%M", nullptr},
        {"09.03.2025 14:05 PM", "%d.%m.%Y %H:%M %p", nullptr},  // %p with a 24-hour %H
        {"09.03.2025 14:05", "%d.%m.%Y %H:%M%Q", nullptr},
    };
    for (const row& r : rows) {
        logs::wall_time t{};
        const bool read = logs::parse_time(r.text, r.format, t);
        ASSERT_EQ(read, r.wall != nullptr) << '"' << r.text << "\" with \"" << r.format << '"';
        if (!read) continue;
        EXPECT_EQ(wall(t.local_seconds), r.wall) << r.text;
        EXPECT_EQ(t.has_offset, r.offset.has_value()) << r.text;
        if (r.offset) {
            EXPECT_EQ(t.offset_seconds, *r.offset) << r.text;
        }
    }
}

// A format taken apart once reads every stamp as the general reader reads it with that format: stamps
// written field by field with one or two digits, real dates and dates that are not (the 29th of
// February, the 31st of a short month, month 13), hours past the clock, markers, offsets and fractions,
// then the same stamps cut, lengthened and changed at one character, one after another as a log's rows
// come, so that the kept date of the stamp before is tried on each.
TEST(local_time, AFormatTakenApartOnceReadsAsTheGeneralReader) {
    const char* const formats[] = {
        "%m/%d/%Y %I:%M:%S %p", "%m/%d/%Y %I:%M %p", "%d/%m/%Y %H:%M:%S", "%d.%m.%Y %H:%M",
        "%d-%b-%y %H:%M:%S",    "%Y%m%d%H%M%S",      "%Y-%m-%d %H:%M %z", "%Y-%m-%dT%H:%M:%S%z",
        "100%% %Y-%m-%d %H:%M", "%H:%M %d/%m/%Y",    "%b %d %Y %I%p:%M",  "%Y-%m-%d %H:%M%Q",
        "%Y-%m-%d %H:%M %",     "%H:%M:%S",          "%y%m%d %H%M",       "%m/%d/%Y %I:%M:%S %p %z",
    };
    const char* const months[] = {"Jan", "feb", "MAR", "Apr", "May", "jun",
                                  "Jul", "Aug", "Sep", "oct", "Nov", "Dex"};
    const char* const markers[] = {"AM", "PM", "am", "pM", "XM", "A", "P.M."};
    const char* const offsets[] = {"Z",      "z",      "+05",    "-0530", "+05:30",
                                   "-06:00", "+24:00", "+05:60", "-6",    "+05:"};
    const char* const fractions[] = {"", "", "", ".250", ",5", ".", ".x"};
    const std::string noise = "0123456789/:.-+ TZAPMapmz%";
    std::mt19937 random(73);
    auto pick = [&random](int least, int most) {
        return std::uniform_int_distribution<int>(least, most)(random);
    };
    auto number = [&](int value, int width) {
        std::string text = std::to_string(value);
        while (static_cast<int>(text.size()) < width) text.insert(0, "0");
        return text;
    };
    long long stamps = 0, read = 0;
    for (const char* format : formats) {
        logs::stamp_reader reader(format);
        const std::string f = format;
        // A run of days, as a log has them: the date repeats from stamp to stamp, now and then changes;
        // half the stamps are the one before with other minute and second digits.
        int year = 2024, month = 2, day = 27, hour = 0;
        std::vector<std::string> pieces(f.size());  // what each conversion wrote last
        for (int i = 0; i < 20000; ++i) {
            if (pick(0, 9) == 0) {
                year = pick(0, 9) == 0 ? pick(1968, 2070) : 2024 + pick(0, 1);
                month = pick(0, 20) == 0 ? pick(0, 13) : pick(1, 12);
                day = pick(0, 20) == 0 ? pick(0, 32) : pick(27, 31);
            }
            hour = pick(0, 30) == 0 ? pick(0, 25) : (hour + pick(0, 1)) % 24;
            const bool same_hour = i > 0 && pick(0, 1) == 0;
            std::string text;
            for (std::size_t k = 0; k < f.size(); ++k) {
                if (f[k] != '%' || k + 1 == f.size()) {
                    text += f[k];
                    continue;
                }
                const int width = pick(0, 7) == 0 ? 1 : 2;
                std::string& piece = pieces[++k];
                if (f[k] == 'M') {
                    text += number(pick(0, 30) == 0 ? pick(60, 99) : pick(0, 59), pick(0, 30) == 0 ? 1 : 2);
                    continue;
                }
                if (f[k] == 'S') {
                    text += number(pick(0, 30) == 0 ? pick(60, 99) : pick(0, 59), 2);
                    if (!same_hour) piece = fractions[pick(0, 6)];
                    text += piece;
                    continue;
                }
                if (same_hour) {
                    text += piece;
                    continue;
                }
                const std::size_t before = text.size();
                switch (f[k]) {
                case 'Y': text += number(year, pick(0, 30) == 0 ? 3 : 4); break;
                case 'y': text += number(year % 100, width); break;
                case 'm': text += number(month, width); break;
                case 'b': text += months[(month + 11) % 12]; break;
                case 'd': text += number(day, width); break;
                case 'H': text += number(hour, width); break;
                case 'I': text += number(pick(0, 30) == 0 ? pick(0, 13) : hour % 12 + 1, width); break;
                case 'p': text += markers[pick(0, 20) == 0 ? pick(2, 6) : hour >= 12]; break;
                case 'z': text += offsets[pick(0, 9)]; break;
                case '%': text += '%'; break;
                default: text += f[k]; break;
                }
                piece = text.substr(before);
            }
            switch (pick(0, 7)) {
            case 0:
                text.erase(static_cast<std::size_t>(pick(0, static_cast<int>(text.size()) - 1)), 1);
                break;
            case 1:
                text.insert(static_cast<std::size_t>(pick(0, static_cast<int>(text.size()))), 1,
                            noise[pick(0, 25)]);
                break;
            case 2:
                text[static_cast<std::size_t>(pick(0, static_cast<int>(text.size()) - 1))] =
                    noise[pick(0, 25)];
                break;
            case 3: text.resize(static_cast<std::size_t>(pick(0, static_cast<int>(text.size())))); break;
            default: break;
            }
            logs::wall_time general{}, taken_apart{};
            const bool by_general = logs::parse_time(text, format, general);
            ASSERT_EQ(reader.read(text, taken_apart), by_general)
                << '"' << text << "\" with \"" << format << '"';
            ++stamps;
            if (!by_general) continue;
            ++read;
            ASSERT_EQ(taken_apart.local_seconds, general.local_seconds) << text << " with " << format;
            ASSERT_EQ(taken_apart.has_offset, general.has_offset) << text << " with " << format;
            if (general.has_offset) {
                ASSERT_EQ(taken_apart.offset_seconds, general.offset_seconds) << text << " with " << format;
            }
        }
    }
    // Both kinds were tried, for the formats that can read at all.
    EXPECT_GT(read, stamps / 10);
    EXPECT_LT(read, stamps - stamps / 10);
}

TEST(local_time, TimeFormatsOfAProfile) {
    struct row {
        const char* format;
        const char* why;  // "" when usable
    };
    const row rows[] = {
        {"%d.%m.%Y %H:%M", ""},
        {"%m/%d/%Y %I:%M:%S %p", ""},
        {"%d-%b-%y %H:%M:%S%z", ""},
        {"%d.%m %H:%M", "time_format \"%d.%m %H:%M\" has no year"},
        {"%Y %H:%M", "time_format \"%Y %H:%M\" has no month"},
        {"%Y-%m-%d", "time_format \"%Y-%m-%d\" has no hour"},
        {"%Y-%m-%d %H", "time_format \"%Y-%m-%d %H\" has no minute"},
        {"%Y-%m-%d %I:%M", "time_format \"%Y-%m-%d %I:%M\" has %I without %p"},
        {"%Y-%m-%d %H:%M %p", "time_format \"%Y-%m-%d %H:%M %p\" has %p without %I"},
        {"%Y-%m-%d %H:%M %Q", "time_format \"%Y-%m-%d %H:%M %Q\" has an unknown conversion %Q"},
        {"%Y-%m-%d %H:%M%", "time_format \"%Y-%m-%d %H:%M%\" ends in %"},
    };
    for (const row& r : rows) {
        std::string why;
        EXPECT_EQ(logs::check_time_format(r.format, why), *r.why == '\0') << r.format;
        EXPECT_EQ(why, r.why);
    }
}

// ==== to UTC ============================================================================================
TEST(local_time, ALogRunsForwardThroughTheChangeBackToStandardTime) {
    const logs::time_zone chicago = zone_named("America/Chicago");
    const char* rows[] = {"11/02/2025 12:30 AM", "11/02/2025 1:00 AM", "11/02/2025 1:30 AM",
                          "11/02/2025 1:59 AM",  "11/02/2025 1:00 AM", "11/02/2025 1:30 AM",
                          "11/02/2025 2:00 AM"};
    const std::vector<std::string> expected = {"2025-11-02T00:30:00-05:00", "2025-11-02T01:00:00-05:00",
                                               "2025-11-02T01:30:00-05:00", "2025-11-02T01:59:00-05:00",
                                               "2025-11-02T01:00:00-06:00", "2025-11-02T01:30:00-06:00",
                                               "2025-11-02T02:00:00-06:00"};
    std::vector<std::string> read;
    std::int64_t previous = INT64_MIN;
    for (const char* text : rows) {
        logs::wall_time t{};
        ASSERT_TRUE(logs::parse_time(text, "", t)) << text;
        std::int64_t utc = 0;
        ASSERT_TRUE(logs::to_utc(t, chicago, previous, utc)) << text;
        read.push_back(iso(utc, chicago.offset_at(utc)));
        previous = utc;
    }
    EXPECT_EQ(read, expected);
}

TEST(local_time, ToUtc) {
    const logs::time_zone chicago = zone_named("America/Chicago");
    struct row {
        const char* text;
        std::int64_t previous;
        std::optional<std::int64_t> utc;
    };
    const row rows[] = {
        {"2025-11-02T01:30:00", INT64_MIN, 1762065000},   // repeated: the earlier
        {"2025-11-02T01:30:00", 1762065000, 1762065000},  // the earlier is not before the previous
        {"2025-11-02T01:30:00", 1762065001, 1762068600},  // the earlier is past: the later
        {"2025-11-02T01:30:00", 1762068601, 1762068600},  // both past: the later; the caller sees a step back
        {"2025-03-09T02:30:00", INT64_MIN, std::nullopt},      // skipped
        {"2025-03-09T02:30:00-06:00", INT64_MIN, 1741509000},  // an offset is taken as it says
        {"2025-03-09T08:30:00Z", INT64_MIN, 1741509000},      {"2025-07-04T07:00:00", INT64_MIN, 1751630400},
    };
    for (const row& r : rows) {
        logs::wall_time t{};
        ASSERT_TRUE(logs::parse_time(r.text, "", t)) << r.text;
        std::int64_t utc = 0;
        ASSERT_EQ(logs::to_utc(t, chicago, r.previous, utc), r.utc.has_value()) << r.text;
        if (r.utc) {
            EXPECT_EQ(utc, *r.utc) << r.text << " after " << r.previous;
        }
    }
}

TEST(local_time, Iso8601WithItsOffset) {
    struct row {
        std::int64_t utc;
        int offset;
        const char* text;
    };
    const row rows[] = {
        {0, 0, "1970-01-01T00:00:00+00:00"},
        {-1, 0, "1969-12-31T23:59:59+00:00"},
        {1741509000, -18000, "2025-03-09T03:30:00-05:00"},
        {1741509000, 37800, "2025-03-09T19:00:00+10:30"},
        {1741509000, -12600, "2025-03-09T05:00:00-03:30"},
        {1751630400, -21036, "2025-07-04T06:09:24-05:50:36"},
        {951782400, 0, "2000-02-29T00:00:00+00:00"},
    };
    for (const row& r : rows) EXPECT_EQ(iso(r.utc, r.offset), r.text);
}

// A writer that keeps the day and the offset it wrote last answers as a fresh one does: through minutes
// across midnight and the changes of an offset, a step back over midnight, and jumps to far years.
TEST(local_time, Iso8601OfInstantAfterInstantAsOfEachAlone) {
    logs::iso8601_writer kept;
    auto expect_alone = [&kept](std::int64_t utc, int offset) {
        char text[logs::iso8601_writer::room];
        char* end = kept.write(utc, offset, text);
        ASSERT_EQ(std::string(text, end), iso(utc, offset)) << utc << " " << offset;
    };
    const std::int64_t start = 1741500000;  // 2025-03-09, around a change of offset
    for (std::int64_t utc = start; utc < start + 3 * 86400; utc += 60)
        expect_alone(utc, utc < start + 86400 ? -21600 : utc < start + 2 * 86400 ? -18000 : 19800);
    for (std::int64_t utc : {start + 86400, start - 1, start, start + 86399})
        for (int offset : {0, -21036, 3600}) expect_alone(utc, offset);
    std::mt19937_64 random(2025);
    std::uniform_int_distribution<std::int64_t> anywhere(-62135596800, 253402300799);  // years 1 to 9999
    std::uniform_int_distribution<int> offsets(-14 * 3600, 14 * 3600);
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t utc = anywhere(random);
        const int offset = i % 3 == 0 ? offsets(random) : -18000;
        expect_alone(utc, offset);
        expect_alone(utc + 1, offset);  // the same day, mostly
    }
}

}  // namespace

namespace {

// A zone as a fresh copy of it answers: a full search, since the copy has looked nothing up.
int searched_offset(const logs::time_zone& pristine, std::int64_t utc) {
    return logs::time_zone(pristine).offset_at(utc);
}

std::vector<std::string> kept_instants(const logs::time_zone& zone, std::int64_t local) {
    std::int64_t utc[2];
    const int count = zone.instants(local, utc);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(iso(utc[i], 0));
    return out;
}

// The instants a wall time names, found from offsets alone: u is one when u plus the offset a full search
// gives at u is the wall time. No zone is 26 hours from UTC, so the offsets of the hours around it are
// all that can be in force.
std::vector<std::string> searched_instants(const logs::time_zone& pristine, std::int64_t local) {
    std::set<std::int64_t> named;
    for (int hours = -26; hours <= 26; ++hours) {
        const std::int64_t candidate = local - searched_offset(pristine, local + hours * 3600);
        if (candidate + searched_offset(pristine, candidate) == local) named.insert(candidate);
    }
    std::vector<std::string> out;
    for (std::int64_t utc : named)
        if (out.size() < 2) out.push_back(iso(utc, 0));
    return out;
}

// Walks a zone from 1880 to 2100 as a log does, forward, and finds every change of offset by halving the
// step where one lies; at each change and around it, and at random instants after the walk, the zone
// that kept its last offset must answer as a full search does, for offsets and for wall times.
void expect_kept_offset_as_searched(const logs::time_zone& pristine, const std::string& name,
                                    bool changes_offset = true) {
    const logs::time_zone walked(pristine);
    constexpr std::int64_t step = 6 * 3600;
    const std::int64_t first = -2840140800, last = 4133980800;  // 1880-01-01 and 2101-01-01
    int changes = 0;
    for (std::int64_t at = first; at < last; at += step) {
        ASSERT_EQ(walked.offset_at(at), searched_offset(pristine, at)) << name << " at " << at;
        if (searched_offset(pristine, at) == searched_offset(pristine, at + step)) continue;
        std::int64_t before = at, after = at + step;  // the change lies in (before, after]
        while (after - before > 1) {
            const std::int64_t middle = before + (after - before) / 2;
            (searched_offset(pristine, middle) == searched_offset(pristine, before) ? before : after) =
                middle;
        }
        ++changes;
        for (std::int64_t t = after - 2; t <= after + 1; ++t)
            ASSERT_EQ(walked.offset_at(t), searched_offset(pristine, t)) << name << " at " << t;
        // The wall times on both sides of the change, each as a log would write it: the repeated and
        // the skipped ones among them.
        const int offset_before = searched_offset(pristine, before),
                  offset_after = searched_offset(pristine, after);
        for (int shift : {-3600, -1, 0, 1, 1800, 3600, 7200})
            for (int offset : {offset_before, offset_after}) {
                const std::int64_t local = after + offset + shift;
                ASSERT_EQ(kept_instants(walked, local), searched_instants(pristine, local))
                    << name << " " << wall(local);
            }
    }
    EXPECT_EQ(changes > 0, changes_offset) << name << ": " << changes << " changes";
    std::mt19937_64 random(static_cast<std::uint64_t>(changes));
    std::uniform_int_distribution<std::int64_t> anywhere(first, last);
    for (int i = 0; i < 4000; ++i) {
        const std::int64_t at = anywhere(random);
        ASSERT_EQ(walked.offset_at(at), searched_offset(pristine, at))
            << name << " at " << at << ", out of order";
        ASSERT_EQ(kept_instants(walked, at), searched_instants(pristine, at)) << name << " " << wall(at);
    }
}

}  // namespace

TEST(local_time, TheOffsetKeptForRowsInTimeOrderIsTheOneAFullSearchFinds) {
    for (const char* name : {"America/Chicago", "Europe/London", "Australia/Lord_Howe"})
        expect_kept_offset_as_searched(zone_named(name), name);
    zone_dir zones;
    zones.write("One", zone_file{{1000000000}, {1}, {{3600, false}, {7200, true}}}.version_1());
    zones.write("Footer", zone_file{{}, {}, {{-21600, false}}}.version_2("CST6CDT,M3.2.0,M11.1.0"));
    zones.write("Julian", zone_file{{}, {}, {{0, false}}}.version_2("<-03>3<-02>,J60/3,300"));
    zones.write("AllYear", zone_file{{}, {}, {{-18000, false}}}.version_2("EST5EDT,0/0,J365/25"));
    // A last transition (in winter, as its rule has it) long before the table: the years between are
    // worked out from the rule.
    zones.write("FarPast", zone_file{{-2713111200}, {1}, {{-20000, false}, {-21600, false}}}.version_2(
                               "CST6CDT,M3.2.0,M11.1.0"));
    for (const char* name : {"One", "Footer", "Julian", "FarPast"})
        expect_kept_offset_as_searched(zone_named(name), name);
    expect_kept_offset_as_searched(zone_named("AllYear"), "AllYear", false);  // daylight time all year
}

// Dates of the calendar both ways, also of years past those std::chrono's dates hold (beyond 32767 on
// either side of year 0), which a log counting seconds can reach; with each one's weekday.
TEST(local_time, TheCalendarBothWaysFarFrom1970) {
    struct {
        int year, month, day;
        std::int64_t days;
        int weekday;  // Sunday 0
    } const cases[] = {
        {1970, 1, 1, 0, 4},
        {2000, 2, 29, 11016, 2},
        {1900, 3, 1, -25508, 4},
        {-1, 3, 1, -719834, 1},
        {32768, 1, 1, 11248738, 1},
        {300000, 2, 29, 108853281, 2},
        {-32769, 12, 31, -12687795, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(logs::days_from_civil(c.year, c.month, c.day), c.days);
        int year = 0, month = 0, day = 0;
        logs::civil_from_days(c.days, year, month, day);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(logs::weekday_of(c.days), c.weekday);
    }
    EXPECT_EQ(logs::days_in_month(300000, 2), 29);
    EXPECT_EQ(logs::days_in_month(-100, 2), 28);
}
