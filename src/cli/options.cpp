/*
 * Turns a command's arguments into a request and, for determine, checks that request before
 * anything is computed. parse matches names to slots and stores pointers into argv, so argv has to
 * outlive the request; a slot that is no longer null marks its option as given. settle then works
 * out the method first, because which figures and texts are allowed hangs on it, and returns at
 * the first refusal. The helpers at the end tie the text options to the rule's texts, and one of
 * those pairings changes with the method.
 */
#include "cli/options.h"

#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>

#include "cli/determine.h"
#include "toolkit/prompt.h"
#include "worksheets/record.h"

namespace cli {

namespace {

// ==== the options ========================================================================================
constexpr const char* text_option_names[text_option_count] = {"--station", "--transmitter", "--device",
                                                              "--source"};

// Ties an option's name to the request member it fills. The pointer to member lets slot_of reach
// that member in whichever request it is handed. Options held in the number and text arrays have
// no row here; slot_of finds those by index.
struct plain_option {
    const char* name;
    const char* request::*slot;
    // False for a flag: parse then stores the argument itself, so that the slot still turns
    // non-null.
    bool takes_value;
};
constexpr plain_option plain_options[] = {
    {"--method", &request::method, true},     {"--nominal", &request::nominal, true},
    {"--antenna", &request::antenna, true},   {"--format", &request::format, true},
    {"--record", &request::record, true},     {"--force", &request::force, false},
    {"--readings", &request::readings, true}, {"--station-file", &request::station_file, true},
    {"--gap", &request::gap, true},           {"--html", &request::html, true},
    {"--from", &request::from, true},         {"--explain", &request::explain, false},
    {"--paper", &request::paper, true},       {"--group", &request::group, true},
};

// Where an option's value goes, or nullptr for a name that is no option.
const char** slot_of(request& r, std::string_view name, bool& takes_value) {
    // Names found outside plain_options take a value, so only a row of that table can turn this
    // off.
    takes_value = true;
    for (const plain_option& o : plain_options)
        if (name == o.name) {
            takes_value = o.takes_value;
            return &(r.*o.slot);
        }
    for (int i = 0; i < input_count; ++i)
        if (name == about(static_cast<input>(i)).option) return &r.number[i];
    // The names stand in the order of the text_option enumerators, and the same index picks the
    // slot. An enumerator added without a name would leave a null pointer to compare with here.
    for (int t = 0; t < text_option_count; ++t)
        if (name == text_option_names[t]) return &r.text[t];
    return nullptr;
}

}  // namespace

namespace {

// A usage error: the line that names it, then the usage line.
struct usage_of {
    const char* command;
    const char* line;
};
parsed usage_error(std::FILE* err, const usage_of& usage, const std::string& message) {
    std::fprintf(err, "telvanix: %s: %s\n%s\n", usage.command, message.c_str(), usage.line);
    return parsed::refused;
}

bool asks_for_help(std::string_view name) { return name == "--help" || name == "-h"; }

}  // namespace

parsed parse(int argc, char* const* argv, request& r, std::FILE* err, const char* command,
             const char* usage_line) {
    const usage_of usage{command, usage_line ? usage_line : determine_usage_line};
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        std::string_view name = arg;
        const char* value = nullptr;
        // Only a name with two dashes is split, at its first equals sign: --gap=5 gives --gap and
        // 5, and a later equals sign stays in the value. --gap= gives an empty value, which still
        // counts as given.
        if (auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
            value = arg + eq + 1;
            name = name.substr(0, eq);
        }
        // Asked before slot_of, which knows no help option and would lead to a refusal. An error
        // in an earlier argument is still reported first.
        if (asks_for_help(name)) {
            if (value) return usage_error(err, usage, shown(name) + " takes no value");
            return parsed::help;
        }
        if (!name.starts_with("--")) return usage_error(err, usage, "not an option: " + shown(name));
        bool takes_value;
        const char** slot = slot_of(r, name, takes_value);
        if (!slot) return usage_error(err, usage, "unknown option " + shown(name));
        // The slot doubles as the record of having been seen, so r has to come in with its slots
        // null. In --gap 5 --gap=6 the second one is refused.
        if (*slot) return usage_error(err, usage, shown(name) + " given twice");
        if (!takes_value && value) return usage_error(err, usage, shown(name) + " takes no value");
        if (takes_value && !value) {
            // The next argument is taken whatever it looks like: --station --force stores --force
            // as the station. Only the end of the arguments leaves the value missing.
            if (i + 1 == argc) return usage_error(err, usage, shown(name) + " needs a value");
            value = argv[++i];
        }
        *slot = takes_value ? value : arg;
        // --readings names every file up to the next option: day1.csv day2.csv, or a shell's glob.
        if (slot == &r.readings && value == argv[i]) {
            // Reached only when the value was an argument of its own, for then value is the very
            // pointer argv[i]; --readings=a.csv points inside its argument and takes no further
            // files. With --readings a.csv b.csv c.csv --gap 5 this points at b.csv and the count
            // ends at 2.
            r.more_readings = argv + i + 1;
            // Two dashes end the list, so a lone - is still taken as a file. i stays on the last
            // file and the outer loop steps on to the option.
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                ++i;
                ++r.more_readings_count;
            }
        }
    }
    return parsed::ok;
}

namespace {

constexpr texts::choice format_choices[] = {{"text", static_cast<int>(format::text)},
                                            {"json", static_cast<int>(format::json)}};

// value is written only on a match, so a caller has to leave on false before reading it.
bool pick(const char* given, std::span<const texts::choice> choices, int& value) {
    const texts::choice* c = texts::find_choice(choices, given);
    if (c) value = c->value;
    return c != nullptr;
}

}  // namespace

// ==== what is checked before anything is computed ========================================================
int settle(const request& r, settled& s, std::FILE* err) {
    int value;
    if (!r.method) return refuse(err, "determine needs --method (meter, rf or indirect)");
    if (!pick(r.method, rule::method_choices, value))
        return refuse(err, "--method %s: one of meter, rf, indirect", shown(r.method).c_str());
    s.how = static_cast<method>(value);
    const char* m = name_of(s.how);

    const input_info nominal = about_nominal();
    if (!r.nominal) return refuse_missing(err, s.how, nominal.option, nominal);
    if (number_check why = read_number(r.nominal, nominal, s.nominal_kw); why != number_check::ok) {
        print_refusal(err, "", nominal.option, r.nominal, why, nominal);
        return exit_status::refused;
    }
    if (!r.antenna) return refuse(err, "--method %s needs --antenna (da or nda)", m);
    if (!pick(r.antenna, rule::antenna_choices, value))
        return refuse(err, "--antenna %s: one of da, nda", shown(r.antenna).c_str());
    s.directional = value == 1;

    // Only whether the method takes a figure is settled here; its value stays the text that was
    // given.
    for (int i = 0; i < input_count; ++i)
        if (r.number[i] && !takes(s.how, static_cast<input>(i)))
            return refuse(err, "%s: not an input of --method %s", about(static_cast<input>(i)).option, m);
    for (int t = 0; t < text_option_count; ++t)
        if (r.text[t] && !takes(s.how, static_cast<text_option>(t)))
            return refuse(err, "%s: not a text of --method %s", text_option_names[t], m);

    if (r.readings) {
        // A readings file gives figures only: no record, no texts to put on one, no other format.
        const char* single_only = r.record   ? "--record"
                                  : r.force  ? "--force"
                                  : r.format ? "--format"
                                             : nullptr;
        // Runs only while nothing is found yet, so --record, --force and --format are named ahead
        // of a text.
        for (int t = 0; !single_only && t < text_option_count; ++t)
            if (r.text[t]) single_only = text_option_names[t];
        if (single_only) return refuse(err, "%s: not with --readings (its output is CSV)", single_only);
    }
    // Stands after the --readings check, so --readings --force is told of the clash and not that
    // --record is lacking.
    if (r.force && !r.record) return refuse(err, "--force: only with --record");
    if (r.format) {
        if (!pick(r.format, format_choices, value))
            return refuse(err, "--format %s: one of text, json", shown(r.format).c_str());
        s.output = static_cast<format>(value);
    }
    for (int t = 0; t < text_option_count; ++t) {
        auto which = static_cast<text_option>(t);
        if (r.text[t] && !valid_text(r.text[t], width_of(which)))
            return refuse(err, "%s %s: at most %d printable ASCII characters", text_option_names[t],
                          shown(r.text[t]).c_str(), width_of(which));
    }
    return 0;
}

bool valid_text(const char* text, int width) {
    // n == width is met only at a character past the limit: with width 12, twelve characters reach
    // the terminator and pass, while a thirteenth fails at n = 12. An empty text passes.
    int n = 0;
    for (; text[n]; ++n)
        if (!is_text_char(static_cast<unsigned char>(text[n])) || n == width) return false;
    return true;
}

const char* name_of(text_option t) { return text_option_names[static_cast<int>(t)]; }

rule::text text_of(method how, text_option t) {
    switch (t) {
    case text_option::station: return rule::text::station;
    case text_option::transmitter: return rule::text::transmitter;
    case text_option::device: return rule::text::device;
    // Any method but rf lands on f_source, meter included; whether meter takes that text at all is
    // for takes to say.
    case text_option::source: return how == method::rf ? rule::text::resistance_source : rule::text::f_source;
    case text_option::count: break;
    }
    throw std::logic_error("a text option without a text");
}

bool takes(method how, text_option t) { return rule::takes(how, text_of(how, t)); }

// meter stands in for every method, so --source is measured by f_source's width under rf too.
int width_of(text_option t) { return text_width(text_of(method::meter, t)); }

void texts_of(const request& r, method how, const char* (&texts)[rule::text_count]) {
    // Cleared first, because the loop below writes only the texts this method takes and the
    // caller's array may hold anything.
    for (const char*& t : texts) t = nullptr;
    for (int t = 0; t < text_option_count; ++t) {
        auto which = static_cast<text_option>(t);
        if (takes(how, which)) texts[static_cast<int>(text_of(how, which))] = r.text[t];
    }
}

}  // namespace cli
