#include "cli/log_command.h"

#include <cerrno>
#include <cstring>

#include "cli/log_output.h"
#include "cli/output.h"

namespace cli {

namespace {

bool method_named(const char* name, method& how) {
    const texts::choice* c = texts::find_choice(rule::method_choices, name);
    if (c) how = static_cast<method>(c->value);
    return c != nullptr;
}

struct counts {
    long long readings = 0, within = 0, outside = 0, missing = 0, off = 0, refused = 0;
    long long other = 0;  // rows of another transmitter in the same log
};

}  // namespace

// A readings file without a profile: the station's one mode is the options', its columns have the
// command's own names, and its time column, where it has one, is passed on as it reads (no zone says
// what its times are).
int implied_profile(const request& r, logs::station_profile& p, std::FILE* err) {
    method how = method::meter;
    if (!r.method) return refuse(err, "determine needs --method (meter, rf or indirect)");
    if (!method_named(r.method, how)) return refuse(err, "--method %s: one of meter, rf, indirect", shown(r.method).c_str());
    if (!r.nominal) return refuse_missing(err, how, about_nominal().option, about_nominal());
    if (!r.antenna) return refuse(err, "--method %s needs --antenna (da or nda)", name_of(how));
    p.modes.assign(1, logs::mode_profile{});
    p.log.time[0].name = "time";
    p.log.time_columns = 1;
    p.log.time_passed_through = true;
    return 0;
}

int settle_log_run(const request& r, log_run& run, std::FILE* err) {
    if (!r.readings) return refuse(err, "--station-file %s: needs --readings FILE... (the station's log)", shown(r.station_file).c_str());
    std::string why;
    if (!r.station_file) {
        if (int status = implied_profile(r, run.profile, err)) return status;
    } else if (!logs::read_profile(r.station_file, run.profile, why)) {
        return refuse_escaped(err, why);
    }
    logs::run_inputs& in = run.inputs;
    if (r.method) {
        if (!method_named(r.method, in.how)) return refuse(err, "--method %s: one of meter, rf, indirect", shown(r.method).c_str());
    } else if (run.profile.has_method) {
        in.how = run.profile.how;
    } else {
        return refuse(err, "determine needs --method (meter, rf or indirect), or method in %s", shown(r.station_file).c_str());
    }
    if (r.nominal) {
        const input_info nominal = about_nominal();
        if (number_check c = read_number(r.nominal, nominal, in.nominal_kw); c != number_check::ok) {
            print_refusal(err, "", nominal.option, r.nominal, c, nominal);
            return exit_status::refused;
        }
        in.nominal_given = true;
    }
    if (r.antenna) {
        const texts::choice* antenna = texts::find_choice(rule::antenna_choices, r.antenna);
        if (!antenna) return refuse(err, "--antenna %s: one of da, nda", shown(r.antenna).c_str());
        in.antenna_given = true;
        in.directional = antenna->value != 0;
    }
    for (int i = 0; i < input_count; ++i) {
        if (!r.number[i]) continue;
        auto which = static_cast<input>(i);
        input_info info = about(which);
        if (!takes(in.how, which))
            return refuse(err, "%s: not an input of --method %s", info.option, name_of(in.how));
        if (number_check c = read_number(r.number[i], info, in.value[i]); c != number_check::ok) {
            print_refusal(err, "", info.option, r.number[i], c, info);
            return exit_status::refused;
        }
        in.given[i] = true;
    }
    // A log gives figures only: no record, no texts to put on one.
    const char* single_only = r.record ? "--record" : r.force && !r.html ? "--force" : nullptr;
    for (int t = 0; !single_only && t < text_option_count; ++t)
        if (r.text[t]) single_only = name_of(static_cast<text_option>(t));
    if (single_only) return refuse(err, "%s: not with --readings (its output is one line per reading)", single_only);
    run.files.assign(1, r.readings);
    for (int f = 0; f < r.more_readings_count; ++f) run.files.emplace_back(r.more_readings[f]);
    return 0;
}

bool next_log_row(logs::log_reader& reader, logs::log_row& row, std::FILE* err, int& failed) {
    logs::log_reader::got got = reader.next(row);
    if (got == logs::log_reader::got::failed) {
        refuse_escaped(err, row.message);
        failed = reader.why_failed() == logs::log_reader::failure::read ? exit_status::io_failure : exit_status::refused;
    }
    return got == logs::log_reader::got::row;
}

int determine_log(const request& r, std::FILE* in, std::FILE* out, std::FILE* err) {
    log_run run;
    if (int status = settle_log_run(r, run, err)) return status;
    log_format format = log_format::csv;
    if (r.format) {
        if (texts::same_letters(r.format, "json"))
            format = log_format::json;
        else if (!texts::same_letters(r.format, "csv"))
            return refuse(err, "--format %s: one of csv, json for a station's log", shown(r.format).c_str());
    }
    logs::log_reader reader(run.profile, run.inputs, run.files, fileno(in));
    std::string message;
    if (!reader.check(message)) return refuse_escaped(err, message);

    log_writer writer(format, run.inputs.how, run.profile);
    answer_blocks answers(out, only_regular_files(run.files, in));
    std::string line;
    writer.header(line);
    if (!answers.add(line) || !answers.before_read(reader.pending())) return write_failure(err);
    counts n;
    int failed = 0;
    logs::log_row row;
    while (next_log_row(reader, row, err, failed)) {
        switch (row.what) {
        case logs::log_row::kind::reading:
            ++n.readings;
            ++(row.r.within ? n.within : n.outside);
            break;
        case logs::log_row::kind::missing: ++n.missing; break;
        case logs::log_row::kind::off: ++n.off; break;
        case logs::log_row::kind::refused:
            ++n.refused;
            refuse_escaped(err, row.message);
            break;
        case logs::log_row::kind::other: ++n.other; break;
        }
        if (row.what == logs::log_row::kind::reading || row.what == logs::log_row::kind::missing) {
            writer.row(row, line);
            if (!answers.add(line)) return write_failure(err);
        }
        if (!answers.before_read(reader.pending())) return write_failure(err);
    }
    if (!answers.send()) return write_failure(err);
    std::fprintf(err, "telvanix: %lld reading%s, %lld within, %lld outside, %lld missing, %lld off, %lld refused",
                 n.readings, n.readings == 1 ? "" : "s", n.within, n.outside, n.missing, n.off, n.refused);
    // Only a log that holds another transmitter's rows has any: the count then stands at the end.
    if (run.profile.log.select.given()) std::fprintf(err, ", %lld other", n.other);
    std::fputc('\n', err);
    if (int status = finish_output(out, err)) return status;
    if (failed) return failed;
    if (n.refused) return exit_status::refused;
    return n.outside ? exit_status::outside : exit_status::within;
}

}  // namespace cli
