#include "cli/log_command.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/log_output.h"
#include "cli/output.h"
#include "cli/readings.h"
#include "logs/refusals.h"
#include "platform/signals.h"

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
    // A station's log: its refusals told as the review tells them, with the profile's key that would
    // read the row, and a fault of the profile's that refuses every row folded. A plain readings file
    // has no profile to name: each of its refused rows is told.
    bool fold = false;
    logs::refusal_tally refusals;
};

}  // namespace

// A readings file without a profile: the station's one mode is the options', its columns have the
// command's own names, and its time column, where it has one, is passed on as it reads (no zone says
// what its times are).
int implied_profile(const request& r, logs::station_profile& p, std::FILE* err) {
    method how = method::meter;
    if (!r.method) return refuse(err, "determine needs --method (meter, rf or indirect)");
    if (!method_named(r.method, how))
        return refuse(err, "--method %s: one of meter, rf, indirect", shown(r.method).c_str());
    if (!r.nominal) return refuse_missing(err, how, about_nominal().option, about_nominal());
    if (!r.antenna) return refuse(err, "--method %s needs --antenna (da or nda)", name_of(how));
    p.modes.assign(1, logs::mode_profile{});
    p.log.time[0].name = "time";
    p.log.time_columns = 1;
    p.log.time_passed_through = true;
    // Its header is its first line, its delimiter a comma.
    p.log.delimiter = ',';
    p.log.header_line = 1;
    return 0;
}

int settle_log_run(const request& r, log_run& run, std::FILE* err) {
    if (!r.readings)
        return refuse(err, "--station-file %s: needs --readings FILE... (the station's log)",
                      shown(r.station_file).c_str());
    std::string why;
    if (!r.station_file) {
        if (int status = implied_profile(r, run.profile, err)) return status;
    } else if (!logs::read_profile(r.station_file, run.profile, why)) {
        return refuse_escaped(err, why);
    }
    logs::run_inputs& in = run.inputs;
    if (r.method) {
        if (!method_named(r.method, in.how))
            return refuse(err, "--method %s: one of meter, rf, indirect", shown(r.method).c_str());
    } else if (run.profile.has_method) {
        in.how = run.profile.how;
    } else {
        return refuse(err, "determine needs --method (meter, rf or indirect), or method in %s",
                      shown(r.station_file).c_str());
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
            print_refusal(err, "", info.option, r.number[i], c, info, true);
            return exit_status::refused;
        }
        in.given[i] = true;
    }
    // A log gives figures only: no record, no texts to put on one.
    const char* single_only = r.record ? "--record" : r.force && !r.html ? "--force" : nullptr;
    for (int t = 0; !single_only && t < text_option_count; ++t)
        if (r.text[t]) single_only = name_of(static_cast<text_option>(t));
    if (single_only)
        return refuse(err, "%s: not with --readings (its output is one line per reading)", single_only);
    run.files.assign(1, r.readings);
    for (int f = 0; f < r.more_readings_count; ++f) run.files.emplace_back(r.more_readings[f]);
    return 0;
}

bool next_log_row(logs::log_reader& reader, logs::log_row& row, std::FILE* err, int& failed) {
    logs::log_reader::got got = reader.next(row);
    // A read that a signal cut short is no failure to tell: the command ends by that signal.
    if (got == logs::log_reader::got::failed && !tty_signals::ending_signal()) {
        refuse_escaped(err, row.message);
        failed = reader.why_failed() == logs::log_reader::failure::read ? exit_status::io_failure
                                                                        : exit_status::refused;
    }
    return got == logs::log_reader::got::row;
}

namespace {

// The end of a run: everything answered written out, then the line of counts; then, when a signal asked
// the command to end, the end by that signal.
int finish_run(const counts& n, const logs::station_profile& profile, answer_blocks& answers, std::FILE* out,
               std::FILE* err) {
    if (!answers.send() && !tty_signals::ending_signal()) return write_failure(err);
    for (const std::string& folded : n.refusals.folded()) refuse_escaped(err, folded);
    std::fprintf(err,
                 "telvanix: %lld reading%s, %lld within, %lld outside, %lld missing, %lld off, %lld refused",
                 n.readings, n.readings == 1 ? "" : "s", n.within, n.outside, n.missing, n.off, n.refused);
    // Only a log that holds another transmitter's rows has any: the count then stands at the end.
    if (profile.log.select.given()) std::fprintf(err, ", %lld other", n.other);
    std::fputc('\n', err);
    if (int sig = tty_signals::ending_signal()) {
        std::fflush(out);
        std::fflush(err);
        tty_signals::end_by(sig);
    }
    return finish_output(out, err);
}

// Answers row by row until the log ends, a signal ends the command, or the output fails (then 1).
int answer_rows(logs::log_reader& reader, log_writer& writer, answer_blocks& answers, std::FILE* err,
                counts& n, int& failed) {
    logs::log_row row;
    while (!tty_signals::ending_signal() && next_log_row(reader, row, err, failed)) {
        switch (row.what) {
        case logs::log_row::kind::reading:
            ++n.readings;
            ++(row.r.within ? n.within : n.outside);
            break;
        case logs::log_row::kind::missing: ++n.missing; break;
        case logs::log_row::kind::off: ++n.off; break;
        case logs::log_row::kind::refused:
            ++n.refused;
            if (!n.fold)
                refuse_escaped(err, row.message);
            else if (n.refusals.add(row))
                refuse_escaped(err, logs::refusal_tally::told(row));
            break;
        case logs::log_row::kind::other: ++n.other; break;
        }
        if (row.what == logs::log_row::kind::reading || row.what == logs::log_row::kind::missing) {
            if (!writer.answer(row, answers)) return tty_signals::ending_signal() ? 0 : write_failure(err);
        }
        // A live log is answered at once, whatever the output is (a terminal, a pipe, a file).
        if (!answers.before_read(reader.pending()))
            return tty_signals::ending_signal() ? 0 : write_failure(err);
    }
    return 0;
}

// Handlers that note Ctrl+C, SIGTERM and SIGHUP for the length of a run.
struct endings_noted {
    endings_noted() { tty_signals::note_endings(); }
    ~endings_noted() { tty_signals::stop_noting_endings(); }
    endings_noted(const endings_noted&) = delete;
    endings_noted& operator=(const endings_noted&) = delete;
};

}  // namespace

int determine_log(const request& r, std::FILE* in, std::FILE* out, std::FILE* err) {
    log_run run;
    if (int status = settle_log_run(r, run, err)) return status;
    bool plain = !r.station_file;
    log_format format = plain ? log_format::as_read : log_format::csv;
    if (r.format) {
        if (texts::same_letters(r.format, "json"))
            format = log_format::json;
        else if (!texts::same_letters(r.format, "csv"))
            return refuse(err, "--format %s: one of csv, json for --readings", shown(r.format).c_str());
    }
    logs::log_reader reader(run.profile, run.inputs, run.files, fileno(in));
    std::string message;
    if (!reader.check(message)) return refuse_escaped(err, message);

    endings_noted endings;
    logs::log_row first;
    counts n;
    n.fold = !plain;
    if (!reader.start(first)) {
        if (int sig = tty_signals::ending_signal()) tty_signals::end_by(sig);
        refuse_escaped(err, first.message);
        return reader.why_failed() == logs::log_reader::failure::read ? exit_status::io_failure
                                                                      : exit_status::refused;
    }
    const char* first_file = run.files[0] == "-" ? "standard input" : run.files[0].c_str();
    if (plain)
        if (int status = check_plain_header(reader.header(), run.inputs, first_file, err)) return status;
    log_writer writer(format, run.inputs.how, run.profile);
    answer_blocks answers(out, only_regular_files(run.files, in));
    std::string line;
    writer.header(line, reader.header());
    if (!answers.add(line) || !answers.before_read(reader.pending())) return write_failure(err);
    int failed = 0;
    if (int status = answer_rows(reader, writer, answers, err, n, failed)) return status;
    if (int status = finish_run(n, run.profile, answers, out, err)) return status;
    if (failed) return failed;
    if (n.refused) return exit_status::refused;
    return n.outside ? exit_status::outside : exit_status::within;
}

}  // namespace cli
