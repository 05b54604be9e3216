// The numbers of a log's rows as `determine` writes them in CSV and JSON Lines: each input the shortest
// text that reads back as the same number, whether it takes the way of whole thousandths or not.
#include "cli/log_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "logs/profile.h"
#include "rule/number_text.h"
#include "text/csv.h"

namespace {

using rule::input;

// The power field of one row of the meter method, in each format.
struct written {
    std::string csv, json;
};

written power_written(double power_kw) {
    logs::station_profile profile;
    profile.modes.push_back({});
    logs::log_row row;
    row.file = "log.csv";
    row.line = 2;
    row.value[rule::index_of(input::power)] = power_kw;
    row.value[rule::index_of(input::voltage)] = 5000;
    row.value[rule::index_of(input::current)] = 2;
    for (bool& f : row.from_log) f = true;
    row.d.how = rule::method::meter;
    row.d.measured = true;
    row.d.nominal_kw = 10;
    for (input i : cli::inputs_of(rule::method::meter))
        row.d.value[rule::index_of(i)] = row.value[rule::index_of(i)];
    row.r = rule::determine(row.d);

    written w;
    std::string line(cli::log_writer(cli::log_format::csv, rule::method::meter, profile).row(row));
    // file,line,time,time_iso,mode, then the inputs in the method's order: power first.
    std::size_t at = 0;
    for (int field = 0; field < 5; ++field) at = line.find(',', at) + 1;
    w.csv = line.substr(at, line.find(',', at) - at);
    line = cli::log_writer(cli::log_format::json, rule::method::meter, profile).row(row);
    const std::string key = "\"power\": ";
    std::size_t from = line.find(key);
    if (from == std::string::npos) return w;
    from += key.size();
    w.json = line.substr(from, line.find(',', from) - from);
    return w;
}

}  // namespace

TEST(log_output, inputs_in_their_shortest_form_in_csv_and_json) {
    struct case_ {
        double value;
        const char* text;
    };
    const case_ cases[] = {
        {15000, "15000"},
        {52.65, "52.65"},
        {4.1, "4.1"},
        {2.05, "2.05"},  // a zero inside the thousandths
        {0.007, "0.007"},
        {0, "0"},
        // Not whole thousandths: the shortest form.
        {0.0005, "5e-04"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1234.5678, "1234.5678"},
        // The largest counted in thousandths, and the first past them.
        {999999999999.999, "999999999999.999"},
        {1e12, "1e+12"},
        // Below zero: the shortest form, sign and all.
        {-0.5, "-0.5"},
        {-2.25, "-2.25"},
    };
    for (const case_& c : cases) {
        written w = power_written(c.value);
        EXPECT_EQ(w.csv, c.text) << c.text;
        EXPECT_EQ(w.json, c.text) << c.text;
    }
}

// The figures a row prints, each written where it stands when it is inside its bound and small, give the
// text the general writer gives: fixed_beyond with the figure's decimals, bound and side.
TEST(log_output, every_figure_as_the_general_writer_gives_it) {
    std::mt19937_64 random(28);
    std::uniform_real_distribution<double> spread(-1, 1);
    auto general = [](double value, int decimals, double bound, int side) {
        char text[cli::figure_chars];
        return std::string(text, fixed_beyond(value, decimals, bound, side, text, sizeof text));
    };
    auto written = [](cli::figure which, const rule::figures& r) {
        char text[cli::figure_chars];
        return std::string(text, static_cast<std::size_t>(cli::format_figure(which, r, text)));
    };
    // Near the bounds and the rounding steps, and far from them: 0.99 for F, 90 and 105 for the
    // percentage, and kW of every size to past 2^32, where the general writer takes over.
    const double centres[] = {0,      0.0005, 0.99,   1,         9.9995,          10.53,  89.95, 90,
                              104.95, 105,    105.05, 9999.9995, 4294967295.9995, 0x1p32, 1e15};
    for (double centre : centres)
        for (int i = 0; i < 20000; ++i) {
            double v = centre + spread(random) * (i % 2 ? 1e-3 : std::ldexp(1.0, -(i % 60)));
            if (i % 7 == 0) v = std::nextafter(centre, i % 3 ? 1e300 : -1e300);
            rule::figures r;
            r.operating_kw = r.dc_input_kw = r.authorized_kw = r.f = r.percent = v;
            r.f_above = rule::f_above_plain(v);
            r.within = rule::within_tolerance(v);
            const int side = rule::side_of_band(v);
            const struct {
                cli::figure which;
                std::string want;
            } expected[] = {
                {cli::figure::operating_power, general(v, 3, 0, 0)},
                {cli::figure::dc_input_power, general(v, 3, 0, 0)},
                {cli::figure::authorized_power, general(v, 3, 0, 0)},
                {cli::figure::f, general(v, 3, rule::highest_plain_f, r.f_above ? 1 : 0)},
                {cli::figure::percent, general(v, 1, rule::bound_beyond(side), side)},
            };
            for (const auto& e : expected)
                ASSERT_EQ(written(e.which, r), e.want)
                    << std::hexfloat << v << " figure " << static_cast<int>(e.which);
        }
}

// The file, line and time as read start a row's CSV line as the CSV field writer gives each, whatever
// their length and whether they need quotes, one row after another in the same writer.
TEST(log_output, the_file_and_the_time_as_read_as_csv_fields_row_after_row) {
    logs::station_profile profile;
    profile.modes.push_back({});
    cli::log_writer writer(cli::log_format::csv, rule::method::meter, profile);
    const std::string long_name(5000, 'n');
    const struct {
        std::string file, time;
        long long line;
    } cases[] = {
        {"log.csv", "12/31/2024 06:00:00 PM", 4},
        {"log.csv", "12/31/2024, 06:01 PM", 5},
        {"log.csv", "say \"06:02\"", 6},
        {"log.csv", "06:03\x1b[2J", 7},
        {long_name, std::string(3000, 't'), 9'223'372'036'854'775'807},
        {"a,b.csv", "06:04", 10'000'000'000},
        {"log.csv", "", 0},
    };
    for (const auto& c : cases) {
        logs::log_row row;
        row.file = c.file.c_str();
        row.line = c.line;
        row.time_text = c.time;
        row.what = logs::log_row::kind::missing;
        row.missing_mark = "unread";
        std::string want;
        texts::append_csv_field(want, c.file);
        want += "," + std::to_string(c.line) + ",";
        texts::append_csv_field(want, c.time);
        want += ",,";  // no time of its own here, and no mode for a row marked unread
        const std::string line(writer.row(row));
        ASSERT_EQ(line.substr(0, want.size()), want) << c.time;
        EXPECT_EQ(line.substr(want.size()), ",,,,unread,,,,,,\n") << c.time;
    }
}
