/*
 * Turns the TOML text of a station's profile into a station_profile, or into one error line of the
 * form path:line: key: what. parse_profile runs a guard over the raw text, then toml++, then hands
 * the top table to the reader, which passes each key to a handler that checks the value and stores
 * it. toml++ gives keys in the order of their names, not of the file, so whatever depends on two
 * keys waits for the check_ methods, run once the whole table has been walked. A failing step
 * writes the shared error text and returns false, and its callers pass that false straight up, so
 * the first fault found is the one reported.
 */
#include "logs/profile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "logs/log_clock.h"
#include "logs/records.h"
#include "logs/toml_guard.h"
#include "logs/values.h"
#include "rule/units.h"
#include "text/escape.h"
#include "text/names.h"

// Parse errors come back as a value, not as an exception, so that each becomes the profile's one line.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

namespace logs {

namespace {

using rule::input;

using rule::antenna_choices;
using rule::method_choices;
// The number is the length of the unit in seconds; the offset handler keeps it as
// offset_unit_seconds.
constexpr texts::choice offset_units[] = {{"s", 1}, {"min", 60}, {"h", 3600}};
// pick() hands a choice back as a plain int, so the enum's values are stored as ints here and cast
// back by the layout handler.
constexpr texts::choice layout_choices[] = {{"wide", static_cast<int>(layout::wide)},
                                            {"long", static_cast<int>(layout::long_rows)}};
// What a licence can give for a tower: a ratio of the reference tower's field, a phase in degrees.
constexpr rule::limits licensed_ratio{0.001, 100};
// Both signs are allowed, so a licence's 240 and another's -120 are each kept as written; nothing
// here folds one into the other.
constexpr rule::limits licensed_phase{-360, 360};
constexpr int months = 12;

// ==== the reader =======================================================================================
// The profile's keys are checked as they are read; the first fault ends the reading.
class reader {
public:
    // The path, the text and the error string are borrowed, not copied: they must outlive the
    // reader. parse_profile keeps it on its own stack, so they do.
    reader(const char* path, std::string_view text, std::string& error)
        : path_(path), text_(text), error_(error) {}

    bool fail(const toml::node& at, std::string_view key, std::string_view what) {
        return fail(at.source().begin.line, key, what);
    }
    bool fail(long line, std::string_view key, std::string_view what) {
        char where[64];
        // Only the line number goes through the fixed buffer; the path is appended as a string, so
        // a long one is not cut.
        std::snprintf(where, sizeof where, ":%ld: ", line > 0 ? line : 1);
        error_ = path_;
        error_ += where;
        if (!key.empty()) {
            error_ += key;
            error_ += ": ";
        }
        error_ += what;
        return false;
    }

    // Each key of a table by its handler; a key without one is unknown.
    using handler = std::function<bool(const toml::node&, const std::string& key)>;
    struct key_handler {
        const char* name;
        handler read;
    };
    // Walks the table, not the list of handlers, so a handler runs only for a key that is there
    // and nothing here notices an absent one. Callers find missing keys afterwards, by a flag or
    // by a value still unset. TOML allows a key once in a table, so a handler runs at most once
    // per call.
    bool each_key(const toml::table& table, const std::string& prefix,
                  std::initializer_list<key_handler> keys, const handler& other = nullptr) {
        for (auto&& [k, v] : table) {
            // The handler gets the dotted key for its messages ("log." and "mode" make
            // "log.mode"), while the match below is on the bare name.
            std::string key = prefix + std::string(k.str());
            const key_handler* found = nullptr;
            for (const key_handler& h : keys)
                if (k.str() == h.name) found = &h;
            // With a fallback given, it alone decides about the keys not listed and has to refuse
            // the unknown ones itself; the "unknown key" below is reached only without one.
            if (found) {
                if (!found->read(v, key)) return false;
            } else if (other) {
                if (!other(v, key)) return false;
            } else {
                return fail(k.source().begin.line, key, "unknown key");
            }
        }
        return true;
    }

    // An empty text passes here. Keys that may not be empty, such as a tower's name or a
    // schedule's mode, test for it themselves. On a fault the caller's string is left as it was.
    bool text(const toml::node& v, const std::string& key, std::string& out) {
        if (!v.is_string()) return fail(v, key, "a text in double quotes");
        out = *v.value<std::string>();
        return true;
    }
    // An integer is taken as the nearest double: beyond 2^53 it is not exact, but it is far outside
    // every range a key allows, and the message shows it as written.
    bool number(const toml::node& v, const std::string& key, double& out) {
        // Both TOML number types are taken, so that phase = 0 does as well as phase = 0.0. The
        // value is stored before its range is known; callers follow with within().
        if (const toml::value<std::int64_t>* i = v.as_integer()) {
            out = static_cast<double>(i->get());
            return true;
        }
        if (const toml::value<double>* d = v.as_floating_point()) {
            out = d->get();
            return true;
        }
        return fail(v, key, "a number");
    }
    // A value as the file writes it, from its first character to its last.
    std::string_view as_written(const toml::node& v) const {
        // Places count from 1 and the end column is taken as one past the last character. A value
        // over several lines, or one without a width, gives an empty view, for which within() says
        // "the number" instead.
        const toml::source_region& where = v.source();
        if (where.begin.line != where.end.line || where.end.column <= where.begin.column) return {};
        std::size_t at = 0;
        for (toml::source_index line = 1; line < where.begin.line && at != std::string_view::npos; ++line) {
            at = text_.find('\n', at);
            if (at != std::string_view::npos) ++at;
        }
        if (at == std::string_view::npos) return {};
        // Columns count characters, not bytes.
        const auto skip_characters = [this](std::size_t from, toml::source_index count) {
            // One character is its first byte and the bytes of the form 10xxxxxx that follow it in
            // UTF-8: an "é" of two bytes counts once. The walk stops at the end of the text, so
            // the substr below never starts beyond it.
            for (; count > 0 && from < text_.size(); --count) do
                    ++from;
                while (from < text_.size() && (static_cast<unsigned char>(text_[from]) & 0xc0) == 0x80);
            return from;
        };
        // In "f = 1.5" the value spans columns 5 to 8: four characters are skipped to reach the 1,
        // three more to pass the 5, and the view is "1.5".
        const std::size_t first = skip_characters(at, where.begin.column - 1);
        const std::size_t end = skip_characters(first, where.end.column - where.begin.column);
        return text_.substr(first, end - first);
    }
    // The value goes out as an int whatever the list stands for; callers cast it to their own enum
    // or compare it. On a fault the caller's default is untouched.
    bool pick(const toml::node& v, const std::string& key, std::span<const texts::choice> choices, int& out) {
        std::string given;
        if (!text(v, key, given)) return false;
        if (const texts::choice* c = texts::find_choice(choices, given)) {
            out = c->value;
            return true;
        }
        return fail(v, key, "\"" + given + "\" is none of " + texts::choice_names(choices));
    }
    // A text fills the name and an integer the position, and neither clears the other.
    // input_columns relies on this: it calls here for both of its keys and then sees when both
    // were filled.
    bool column(const toml::node& v, const std::string& key, column_ref& out) {
        if (v.is_string()) {
            out.name = *v.value<std::string>();
            if (out.name.empty()) return fail(v, key, "an empty column name");
            return true;
        }
        if (v.is_integer()) {
            std::int64_t p = *v.value<std::int64_t>();
            // The range is tested on the 64-bit value before it is narrowed to int. Since 0 is
            // refused, a position of 0 can stand for "none given" in the later checks.
            if (p < 1 || p > max_fields) return fail(v, key, "a column position from 1 to 1024");
            out.position = static_cast<int>(p);
            return true;
        }
        return fail(v, key, "a column name in double quotes, or a position from 1");
    }
    // A list of texts, at least one.
    bool texts_list(const toml::node& v, const std::string& key, const char* what,
                    std::vector<std::string>& out) {
        // The values are appended, so the list must start empty; parse_profile resets the profile
        // for that. An empty list is refused, which lets marks() read an empty vector as "key not
        // written". A faulty element is reported under the list's key, at the element's own line.
        const toml::array* a = v.as_array();
        if (!a || a->empty()) return fail(v, key, std::string("a list of ") + what);
        for (const toml::node& e : *a) {
            std::string value;
            if (!text(e, key, value)) return false;
            out.push_back(std::move(value));
        }
        return true;
    }
    // A column whose values say something of the row: { column = ..., LIST = [...] }.
    struct mark_list {
        // One list key of such a table: its name, the words for a message, the vector in the
        // log_shape that it fills, and whether the table is incomplete without it.
        const char* key;
        const char* what;
        std::vector<std::string>* values;
        bool needed;
    };
    // The column has a fixed handler; the list keys differ from table to table and so go through
    // the fallback. What is missing is tested after the walk, since the keys may be written in any
    // order.
    bool marks(const toml::node& v, const std::string& key, const char* example, column_ref& column_of,
               std::initializer_list<mark_list> lists) {
        if (!v.is_table()) return fail(v, key, std::string("a table such as ") + example);
        if (!each_key(*v.as_table(), key + ".",
                      {{"column", [&](const toml::node& c,
                                      const std::string& ck) { return column(c, ck, column_of); }}},
                      [&](const toml::node& c, const std::string& ck) {
                          // The dotted key is compared, as that is what the fallback receives:
                          // "log.status" and "on" match "log.status.on".
                          for (const mark_list& l : lists)
                              if (ck == key + "." + l.key) return texts_list(c, ck, l.what, *l.values);
                          return fail(c, ck, "unknown key");
                      }))
            return false;
        if (!column_of.given()) return fail(v, key + ".column", "missing");
        for (const mark_list& l : lists)
            if (l.needed && l.values->empty()) return fail(v, key + "." + l.key, "missing");
        return true;
    }
    bool line_number(const toml::node& v, const std::string& key, long long& out) {
        if (!v.is_integer() || *v.value<std::int64_t>() < 1 || *v.value<std::int64_t>() > INT32_MAX)
            return fail(v, key, "a line number from 1");
        out = *v.value<std::int64_t>();
        return true;
    }
    // The value is shown as the profile writes it, followed by the range: phase = 400 gives "400:
    // outside -360 to 360 degrees". An empty unit drops the space before it too.
    bool within(const toml::node& v, const std::string& key, double value, rule::limits range,
                const char* unit) {
        if (range.holds(value)) return true;
        char bounds[64];
        std::snprintf(bounds, sizeof bounds, "outside %g to %g%s%s", range.lo, range.hi, *unit ? " " : "",
                      unit);
        // Counted in bytes. A TOML number is plain ASCII, so the cut cannot fall inside a
        // character.
        constexpr std::size_t longest_shown = 40;
        std::string_view typed = as_written(v);
        std::string what =
            typed.empty() ? std::string("the number") : std::string(typed.substr(0, longest_shown));
        if (typed.size() > longest_shown) what += "...";
        return fail(v, key, what + ": " + bounds);
    }

    bool station(const toml::table& top, station_profile& p);
    bool mode_keys(const toml::node& v, const std::string& key, mode_profile& m, bool& has_nominal,
                   bool& has_antenna);
    bool towers(const toml::node& v, const std::string& key, std::vector<tower_parameters>& out);
    bool tower_channel_table(const toml::node& v, const std::string& key, log_shape& log);
    bool clock_times(const toml::node& v, const std::string& key, int (&out)[months]);
    bool schedule_table(const toml::node& v, const std::string& key, station_profile& p,
                        std::string (&modes)[2]);
    // The check_ methods take their values from the profile and use the TOML tables to find a line
    // for the message. Some also fill in what follows from several keys: check_schedule the mode
    // indices, check_shape by_position, check_clock what the time column counts.
    bool check_towers(const toml::table& top, const station_profile& p);
    bool check_schedule(const toml::table& top, station_profile& p, const std::string (&modes)[2]);
    bool mode_table(const toml::node& v, const std::string& key, station_profile& p);
    bool log_table(const toml::node& v, const std::string& key, log_shape& log);
    bool input_columns(const toml::node& v, const std::string& key, log_shape& log);
    bool long_table(const toml::node& v, const std::string& key, log_shape& log);
    bool check_shape(const toml::table& top, station_profile& p);
    bool check_clock(const toml::node* log_node, log_shape& log);

private:
    const char* path_;
    // Kept beside the parsed tree because the tree holds values, not spelling; as_written() cuts
    // the original digits out of it.
    std::string_view text_;
    std::string& error_;
};

// ==== modes and towers =================================================================================
// A mode's figure written without its unit (voltage for voltage_v) is a key nobody can guess from
// "unknown key" alone: the message names the key meant.
std::string unknown_mode_key(std::string_view name) {
    struct meant {
        std::string_view written, key, what;
    };
    // With voltage = 2500 the message reads "unknown key (voltage_v is the plate voltage, in V)".
    // The wrong name is explained, never accepted as the right one.
    static constexpr meant keys[] = {{"nominal", "nominal_kw", "the nominal power, in kW"},
                                     {"resistance", "resistance_ohm", "the resistance, in ohms"},
                                     {"voltage", "voltage_v", "the plate voltage, in V"}};
    for (const meant& m : keys)
        if (texts::same_letters(name, m.written))
            return "unknown key (" + std::string(m.key) + " is " + std::string(m.what) + ")";
    return "unknown key";
}

// The keys of a mode, at the top level for a station of one mode or in its [mode.NAME] table.
bool reader::mode_keys(const toml::node& v, const std::string& key, mode_profile& m, bool& has_nominal,
                       bool& has_antenna) {
    // Takes what follows the last dot: "mode.day.f" gives "f". Without a dot rfind returns npos,
    // and npos + 1 wraps to 0, so a key of the top level is taken whole.
    std::string_view name = std::string_view(key).substr(key.rfind('.') + 1);
    if (name == "nominal_kw") {
        // The power and the antenna are required, so their flags belong to the caller, which tests
        // them once the mode's keys are read. The flags for f, resistance and voltage stay in the
        // mode itself, since a mode may do without these.
        has_nominal = true;
        return number(v, key, m.nominal_kw) && within(v, key, m.nominal_kw, rule::nominal_power_kw, "kW");
    }
    if (name == "antenna") {
        int da = 0;
        has_antenna = true;
        if (!pick(v, key, antenna_choices, da)) return false;
        m.directional = da == 1;
        return true;
    }
    if (name == "f") {
        m.has_f = true;
        return number(v, key, m.f) && within(v, key, m.f, rule::entered_f_factor, "");
    }
    if (name == "resistance_ohm") {
        m.has_resistance = true;
        return number(v, key, m.resistance_ohm) &&
               within(v, key, m.resistance_ohm, rule::rf_resistance_ohm, "ohms");
    }
    if (name == "voltage_v") {
        m.has_voltage = true;
        return number(v, key, m.voltage_v) && within(v, key, m.voltage_v, rule::dc_voltage_v, "V");
    }
    if (name == "towers") return towers(v, key, m.towers);
    if (name == "f_source") return text(v, key, m.f_source);
    if (name == "resistance_source") return text(v, key, m.resistance_source);
    return fail(v, key, unknown_mode_key(name));
}

// Must name the same keys as mode_keys() reads. station() asks here first, so a key added there
// but not here would work in a [mode.NAME] table and be unknown at the top level.
bool is_mode_key(std::string_view k) {
    for (std::string_view name : {"nominal_kw", "antenna", "f", "f_source", "resistance_ohm",
                                  "resistance_source", "voltage_v", "towers"})
        if (k == name) return true;
    return false;
}

// towers = [ { name = "1", ratio = 1.000, phase = 0.0 }, ... ]
bool reader::towers(const toml::node& v, const std::string& key, std::vector<tower_parameters>& out) {
    // Each entry is built in a local and moved to the list once it is complete, so the list keeps
    // the profile's order.
    const toml::array* list = v.as_array();
    if (!list || list->empty())
        return fail(v, key, "a list such as [ { name = \"2\", ratio = 0.85, phase = -112.0 } ]");
    for (const toml::node& t : *list) {
        if (!t.is_table())
            return fail(t, key, "each tower a table such as { name = \"2\", ratio = 0.85, phase = -112.0 }");
        tower_parameters tower;
        // Flags rather than a test for zero: a phase of 0.0 is a proper licensed value, so the
        // number itself cannot show that the key is absent.
        bool has_ratio = false, has_phase = false;
        if (!each_key(*t.as_table(), key + ".",
                      {{"name",
                        [&](const toml::node& n, const std::string& k) {
                            if (!text(n, k, tower.name)) return false;
                            return !tower.name.empty() || fail(n, k, "an empty tower name");
                        }},
                       {"ratio",
                        [&](const toml::node& n, const std::string& k) {
                            has_ratio = true;
                            return number(n, k, tower.ratio) && within(n, k, tower.ratio, licensed_ratio, "");
                        }},
                       {"phase", [&](const toml::node& n, const std::string& k) {
                            has_phase = true;
                            return number(n, k, tower.phase) &&
                                   within(n, k, tower.phase, licensed_phase, "degrees");
                        }}}))
            return false;
        if (tower.name.empty()) return fail(t, key + ".name", "missing");
        if (!has_ratio) return fail(t, key + ".ratio", "missing: the licensed ratio");
        if (!has_phase) return fail(t, key + ".phase", "missing: the licensed phase in degrees");
        // Compared before the move below, which would take the name away. Names are compared
        // exactly: "1" and "01" are two towers.
        for (const tower_parameters& other : out)
            if (other.name == tower.name) return fail(t, key, "tower \"" + tower.name + "\" twice");
        out.push_back(std::move(tower));
    }
    return true;
}

// Adds the modes in the order of their names. check_schedule later keeps indices into this list,
// so it must not be reordered after that.
bool reader::mode_table(const toml::node& v, const std::string& key, station_profile& p) {
    if (!v.is_table()) return fail(v, key, "a table of modes, [mode.NAME]");
    for (auto&& [k, table] : *v.as_table()) {
        std::string mode_key = key + "." + std::string(k.str());
        if (!table.is_table())
            return fail(table, mode_key, "a table: nominal_kw, antenna and the mode's values");
        mode_profile m;
        m.name = std::string(k.str());
        // Set anew for each mode, so that one mode's nominal_kw cannot stand in for another's
        // missing one.
        bool has_nominal = false, has_antenna = false;
        for (auto&& [mk, mv] : *table.as_table())
            if (!mode_keys(mv, mode_key + "." + std::string(mk.str()), m, has_nominal, has_antenna))
                return false;
        if (!has_nominal) return fail(table, mode_key + ".nominal_kw", "missing (0.01 to 50 kW)");
        if (!has_antenna) return fail(table, mode_key + ".antenna", "missing (da or nda)");
        p.modes.push_back(std::move(m));
    }
    return true;
}

// ==== the log's shape: [log] ===========================================================================
bool reader::input_columns(const toml::node& v, const std::string& key, log_shape& log) {
    if (!v.is_table()) return fail(v, key, "a table: the log's name for each input, and its unit");
    for (auto&& [k, spec] : *v.as_table()) {
        std::string input_key = key + "." + std::string(k.str());
        // The index found here is both the rule's input and the place in log.columns, so the two
        // must keep the same order.
        int which = -1;
        for (int i = 0; i < rule::input_count; ++i)
            if (k.str() == rule::info_of(static_cast<input>(i)).name) which = i;
        if (which < 0)
            return fail(k.source().begin.line, input_key,
                        "unknown input (power, rf_current, resistance, voltage, current, f)");
        if (!spec.is_table())
            return fail(spec, input_key, "a table such as { name = \"PA Volts\", unit = \"kV\" }");
        input_column& c = log.columns[which];
        if (!each_key(
                *spec.as_table(), input_key + ".",
                {{"name",
                  [&](const toml::node& n, const std::string& kk) {
                      // column() would take a position here as well, so the type is tested after
                      // it. A wrong type stores something before it is refused, which does no harm
                      // as the fault ends the reading.
                      return column(n, kk, c.column) &&
                             (n.is_string() || fail(n, kk, "a column name in double quotes"));
                  }},
                 {"position",
                  [&](const toml::node& n, const std::string& kk) {
                      return column(n, kk, c.column) &&
                             (n.is_integer() || fail(n, kk, "a column position from 1"));
                  }},
                 {"unit", [&](const toml::node& n, const std::string& kk) { return text(n, kk, c.unit); }}}))
            return false;
        // Judged after the walk, when name and position have both had their turn: one of the two
        // is needed, and not both.
        if (!c.column.given()) return fail(spec, input_key, "needs a name or a position");
        if (!c.column.name.empty() && c.column.position)
            return fail(spec, input_key, "a name or a position, not both");
        // An empty unit counts as not given. Otherwise the input must measure a quantity, and
        // unit_scale must know the unit for it; a scale of 0 is its answer for a unit it does not
        // know.
        if (!c.unit.empty()) {
            rule::quantity q;
            if (!quantity_of(static_cast<input>(which), q))
                return fail(spec, input_key + ".unit", "F has no unit");
            if (rule::unit_scale(q, c.unit) == 0)
                return fail(spec, input_key + ".unit",
                            "\"" + c.unit + "\" is not a unit of " + std::string(k.str()) + " (" +
                                rule::unit_names(q) + ")");
        }
    }
    return true;
}

// Missing columns are not noticed here. Whether this table is needed, or allowed at all, depends
// on the layout, so check_shape decides.
bool reader::long_table(const toml::node& v, const std::string& key, log_shape& log) {
    if (!v.is_table()) return fail(v, key, "a table: channel, value and unit columns");
    return each_key(
        *v.as_table(), key + ".",
        {{"channel", [&](const toml::node& n, const std::string& k) { return column(n, k, log.channel); }},
         {"value", [&](const toml::node& n, const std::string& k) { return column(n, k, log.value); }},
         {"unit", [&](const toml::node& n, const std::string& k) { return column(n, k, log.unit); }}});
}

// [log.towers] "2" = { ratio = "T2 Ratio", phase = "T2 Phase" }
bool reader::tower_channel_table(const toml::node& v, const std::string& key, log_shape& log) {
    // The key of each entry is the tower's name; TOML keys are texts, so 2 and "2" name the same
    // tower. The names cannot be held against the modes yet, as "log" comes before "mode" in the
    // walk; check_towers does it later.
    if (!v.is_table()) return fail(v, key, "a table: each tower's ratio and phase columns");
    for (auto&& [k, spec] : *v.as_table()) {
        std::string tower_key = key + "." + std::string(k.str());
        if (!spec.is_table())
            return fail(spec, tower_key, "a table such as { ratio = \"T2 Ratio\", phase = \"T2 Phase\" }");
        tower_channels t;
        t.tower = std::string(k.str());
        if (!each_key(*spec.as_table(), tower_key + ".",
                      {{"ratio",
                        [&](const toml::node& n, const std::string& kk) { return column(n, kk, t.ratio); }},
                       {"phase",
                        [&](const toml::node& n, const std::string& kk) { return column(n, kk, t.phase); }},
                       {"ratio_unit", [&](const toml::node& n, const std::string& kk) {
                            std::string unit;
                            if (!text(n, kk, unit)) return false;
                            // Compared as written, then reduced to a flag. The long layout passes
                            // that flag along when it reads a tower's ratio.
                            if (unit != "%" && unit != "fraction")
                                return fail(n, kk, "\"%\" or \"fraction\"");
                            t.ratio_in_percent = unit == "%";
                            return true;
                        }}}))
            return false;
        // Either reading alone will do: a log may carry a tower's phase and not its ratio.
        if (!t.ratio.given() && !t.phase.given())
            return fail(spec, tower_key, "needs a ratio or a phase column");
        log.towers.push_back(std::move(t));
    }
    return true;
}

// The size is counted in bytes and tested first, so an empty text never reaches text[0]. The
// parser has already turned "\t" into a single tab, while a character beyond ASCII has several
// bytes and fails.
bool one_character(const std::string& text, std::string_view allowed) {
    return text.size() == 1 && allowed.find(text[0]) != std::string_view::npos;
}

// Handlers judge a key by itself and store it. Whatever depends on a second key, such as the
// decimal against the delimiter, is left to check_shape and check_clock, since that second key may
// not have been read yet.
bool reader::log_table(const toml::node& v, const std::string& key, log_shape& log) {
    if (!v.is_table()) return fail(v, key, "a table: how the log is read");
    std::string prefix = key + ".";
    return each_key(
        *v.as_table(), prefix,
        {{"delimiter",
          [&](const toml::node& n, const std::string& k) {
              std::string d;
              if (!text(n, k, d)) return false;
              if (!one_character(d, ",;\t")) return fail(n, k, "one of \",\", \";\", \"\\t\"");
              log.delimiter = d[0];
              return true;
          }},
         {"decimal",
          [&](const toml::node& n, const std::string& k) {
              std::string d;
              if (!text(n, k, d)) return false;
              if (!one_character(d, ".,")) return fail(n, k, "\".\" or \",\"");
              log.decimal = d[0];
              return true;
          }},
         {"header_line",
          [&](const toml::node& n, const std::string& k) { return line_number(n, k, log.header_line); }},
         {"units_line",
          [&](const toml::node& n, const std::string& k) { return line_number(n, k, log.units_line); }},
         {"data_line",
          [&](const toml::node& n, const std::string& k) { return line_number(n, k, log.data_line); }},
         {"missing",
          [&](const toml::node& n, const std::string& k) {
              if (!texts_list(n, k, "the words the log writes for a missing reading", log.missing))
                  return false;
              for (std::string& word : log.missing) {
                  // Spaces round a word would keep it from matching a trimmed field. A word of
                  // blanks becomes empty here and is refused.
                  word = trimmed(word);
                  if (word.empty()) return fail(n, k, "an empty word: an empty field is missing already");
              }
              return true;
          }},
         {"time",
          [&](const toml::node& n, const std::string& k) {
              // A list gives one column, or the date and then the time of day; its size is tested
              // before the loop writes to log.time. With ["Date", "Time"] time_columns becomes 2,
              // and later steps look at that many entries.
              if (const toml::array* a = n.as_array()) {
                  if (a->size() < 1 || a->size() > 2)
                      return fail(n, k, "one column, or date and time in two");
                  log.time_columns = static_cast<int>(a->size());
                  for (std::size_t i = 0; i < a->size(); ++i)
                      if (!column((*a)[i], k, log.time[i])) return false;
                  return true;
              }
              log.time_columns = 1;
              return column(n, k, log.time[0]);
          }},
         // time_format is checked with date_from_name, whichever comes first: see check_shape.
         {"time_format",
          [&](const toml::node& n, const std::string& k) { return text(n, k, log.time_format); }},
         {"time_zone",
          [&](const toml::node& n, const std::string& k) {
              if (!text(n, k, log.time_zone_name)) return false;
              std::string why;
              // The zone is loaded while its key is at hand, so an unknown name is reported at the
              // line that gives it.
              if (!log.zone.load(log.time_zone_name, why)) return fail(n, k, why);
              log.has_zone = true;
              return true;
          }},
         {"offset",
          [&](const toml::node& n, const std::string& k) {
              if (!n.is_table())
                  return fail(n, k, "a table such as { column = \"UTC Offset (Minutes)\", unit = \"min\" }");
              // Minutes, unless the table names another unit.
              int unit = 60;
              if (!each_key(*n.as_table(), k + ".",
                            {{"column", [&](const toml::node& c,
                                            const std::string& ck) { return column(c, ck, log.offset); }},
                             {"unit", [&](const toml::node& c, const std::string& ck) {
                                  return pick(c, ck, offset_units, unit);
                              }}}))
                  return false;
              if (!log.offset.given()) return fail(n, k + ".column", "missing");
              log.offset_unit_seconds = unit;
              // The name is found back from the seconds: 3600 is neither 1 nor 60, so it is "h". A
              // unit added to offset_units needs its case here, or it would be shown as "h".
              log.offset_unit_name = unit == 1 ? "s" : unit == 60 ? "min" : "h";
              return true;
          }},
         {"date_from_name",
          [&](const toml::node& n, const std::string& k) {
              // Only the form of the date itself is checked here; whether it goes with the time
              // column's format is for check_clock.
              if (!text(n, k, log.date_from_name)) return false;
              std::string why;
              return check_date_form(log.date_from_name, why) || fail(n, k, why);
          }},
         {"start_from_name",
          [&](const toml::node& n, const std::string& k) {
              if (!text(n, k, log.start_from_name)) return false;
              std::string why;
              return check_time_format(log.start_from_name, why) || fail(n, k, why);
          }},
         {"start",
          [&](const toml::node& n, const std::string& k) {
              std::string given;
              if (!text(n, k, given)) return false;
              // The empty format makes parse_time read ISO 8601, whatever time_format says of the
              // log's own stamps.
              if (!parse_time(given, "", log.start))
                  return fail(n, k,
                              "\"" + texts::escaped_cut(given, 40) +
                                  "\": not an ISO 8601 time such as \"2026-03-05T00:00\"");
              log.has_start = true;
              return true;
          }},
         {"mode", [&](const toml::node& n, const std::string& k) { return column(n, k, log.mode); }},
         {"status",
          [&](const toml::node& n, const std::string& k) {
              // The values for on are required, those for off may be left out. That no value
              // stands in both lists is tested in check_shape.
              return marks(n, k, "{ column = \"TX\", on = [\"ON\", \"1\"] }", log.status,
                           {{"on", "the values that mean on", &log.status_on, true},
                            {"off", "the values that mean off", &log.status_off, false}});
          }},
         {"select",
          [&](const toml::node& n, const std::string& k) {
              return marks(n, k, "{ column = \"tx_id\", values = [\"main\"] }", log.select,
                           {{"values", "the values of this station's rows", &log.select_values, true}});
          }},
         {"quality",
          [&](const toml::node& n, const std::string& k) {
              return marks(n, k, "{ column = \"Q\", good = [\"G\"] }", log.quality,
                           {{"good", "the marks of a good reading", &log.quality_good, true}});
          }},
         {"error",
          [&](const toml::node& n, const std::string& k) {
              return marks(n, k, "{ column = \"Error\", ok = [\"0\"] }", log.error,
                           {{"ok", "the values of a row read without error", &log.error_ok, true}});
          }},
         {"layout",
          [&](const toml::node& n, const std::string& k) {
              int l = 0;
              if (!pick(n, k, layout_choices, l)) return false;
              log.rows = static_cast<layout>(l);
              return true;
          }},
         {"columns", [&](const toml::node& n, const std::string& k) { return input_columns(n, k, log); }},
         {"long", [&](const toml::node& n, const std::string& k) { return long_table(n, k, log); }},
         {"towers",
          [&](const toml::node& n, const std::string& k) { return tower_channel_table(n, k, log); }}});
}

// ==== the station, and what its keys say together ======================================================
bool reader::station(const toml::table& top, station_profile& p) {
    // Collects the mode keys written at the top level, for a station of one mode. Its name stays
    // empty, which is how check_shape recognises such a profile.
    mode_profile only;
    bool has_nominal = false, has_antenna = false;
    const toml::node* first_mode_key = nullptr;
    std::string schedule_modes[2];  // its day and night modes, found once every mode is known
    if (!each_key(
            top, "",
            {{"station", [&](const toml::node& n, const std::string& k) { return text(n, k, p.station); }},
             {"transmitter",
              [&](const toml::node& n, const std::string& k) { return text(n, k, p.transmitter); }},
             {"time_zone",
              [&](const toml::node& n, const std::string& k) {
                  if (!text(n, k, p.time_zone_name)) return false;
                  std::string why;
                  if (!p.zone.load(p.time_zone_name, why)) return fail(n, k, why);
                  return true;
              }},
             {"method",
              [&](const toml::node& n, const std::string& k) {
                  int m = 0;
                  if (!pick(n, k, method_choices, m)) return false;
                  p.how = static_cast<rule::method>(m);
                  p.has_method = true;
                  return true;
              }},
             {"mode", [&](const toml::node& n, const std::string& k) { return mode_table(n, k, p); }},
             {"log", [&](const toml::node& n, const std::string& k) { return log_table(n, k, p.log); }},
             {"schedule", [&](const toml::node& n,
                              const std::string& k) { return schedule_table(n, k, p, schedule_modes); }}},
            [&](const toml::node& n, const std::string& k) {
                // Asked before the key is remembered, so that an unknown key is not taken for the
                // start of a mode.
                if (!is_mode_key(k)) return fail(n, k, unknown_mode_key(k));
                // The keys come in the order of their names; a message names the first in the file.
                if (!first_mode_key || n.source().begin.line < first_mode_key->source().begin.line)
                    first_mode_key = &n;
                return mode_keys(n, k, only, has_nominal, has_antenna);
            }))
        return false;
    // Has to wait for the end of the walk: "antenna" is read before "mode", so when the first of
    // these keys arrives the tables are not known yet.
    if (first_mode_key) {
        if (!p.modes.empty())
            return fail(*first_mode_key, "mode",
                        "the modes are in [mode.*] tables: no nominal_kw or antenna outside them");
        if (!has_nominal) return fail(*first_mode_key, "nominal_kw", "missing (0.01 to 50 kW)");
        if (!has_antenna) return fail(*first_mode_key, "antenna", "missing (da or nda)");
        p.modes.push_back(std::move(only));
    }
    if (p.modes.empty())
        return fail(1, "mode", "missing: a [mode.NAME] table, or nominal_kw and antenna for one mode");
    // The modes must be complete by now, as all three checks read them. The && stops at the first
    // fault, which keeps the error to one line.
    return check_shape(top, p) && check_towers(top, p) && check_schedule(top, p, schedule_modes);
}

// How the time column counts: a stamp, seconds since a start, seconds since 1970; and whether the
// file's name gives the date.
bool reader::check_clock(const toml::node* log_node, log_shape& log) {
    // The line for a message: that of the key if it is written, else that of [log], else 1. A
    // format can be at fault without a time_format key, and this still gives a place.
    auto at = [&](const char* key) {
        const toml::node* n = log_node && log_node->is_table() ? log_node->as_table()->get(key) : nullptr;
        return n ? n->source().begin.line : (log_node ? log_node->source().begin.line : 1);
    };
    // "elapsed" is a word, not a form: in any case, as the other words a profile chooses from.
    if (texts::same_letters(log.time_format, "elapsed")) log.counts = log_shape::clock::elapsed;
    // Compared exactly, because case matters in a time format: %S would be the seconds of a
    // minute.
    if (log.time_format == "%s") log.counts = log_shape::clock::epoch;
    bool from_start = !log.start_from_name.empty() || log.has_start;
    // Counted seconds need exactly one start, either from the file's name or from the profile. The
    // branch after this one refuses a start that nothing counts from.
    if (log.counts == log_shape::clock::elapsed) {
        if (!from_start)
            return fail(
                at("time_format"), "log.time_format",
                "\"elapsed\" counts from a start: start_from_name (the file's name gives it) or start");
        if (!log.start_from_name.empty() && log.has_start)
            return fail(at("start"), "log.start", "a start in the profile or in the file's name, not both");
    } else if (from_start) {
        return fail(at(log.has_start ? "start" : "start_from_name"),
                    log.has_start ? "log.start" : "log.start_from_name",
                    "only with time_format = \"elapsed\"");
    }
    if (!log.date_from_name.empty() && log.counts != log_shape::clock::stamp)
        return fail(at("date_from_name"), "log.date_from_name",
                    "a time of day has a date; seconds counted have none");
    // Counted seconds have no stamp format to check; without this return the word "elapsed" would
    // be tested as one.
    if (log.counts != log_shape::clock::stamp) return true;
    std::string why;
    if (!log.date_from_name.empty()) {
        // The time column holds the time of day; the form is checked as the whole stamp it makes.
        std::string whole = log.date_from_name + " " + (log.time_format.empty() ? "%H:%M" : log.time_format);
        // A date_from_name of "%Y-%m-%d" with a time_format of "%H:%M:%S" is tested as "%Y-%m-%d
        // %H:%M:%S". Without a time_format, "%H:%M" fills the place for this test alone and is not
        // stored.
        if (!check_time_format(whole, why)) return fail(at("time_format"), "log.time_format", why);
        return true;
    }
    if (!log.time_format.empty() && !check_time_format(log.time_format, why))
        return fail(at("time_format"), "log.time_format", why);
    return true;
}

// What the keys of [log] say together.
bool reader::check_shape(const toml::table& top, station_profile& p) {
    // The shape keeps values without their places in the file, so most messages here give the line
    // where [log] begins.
    log_shape& log = p.log;
    const toml::node* log_node = top.get("log");
    long line = log_node ? log_node->source().begin.line : 1;
    if (!check_clock(log_node, log)) return false;
    if (log.delimiter == ',' && log.decimal == ',')
        return fail(line, "log.decimal", "\",\" is the delimiter too");
    // A lone mode without a name comes from keys at the top level, so a mode column would have no
    // names to be matched with.
    if (log.mode.given() && p.modes.size() == 1 && p.modes[0].name.empty())
        return fail(line, "log.mode", "a mode column needs the [mode.NAME] tables it names");
    if (log.rows == layout::long_rows) {
        if (!log.channel.given())
            return fail(line, "log.long.channel", "missing: the long layout's channel column");
        if (!log.value.given())
            return fail(line, "log.long.value", "missing: the long layout's value column");
    } else if (log.channel.given() || log.value.given() || log.unit.given()) {
        return fail(line, "log.long", "only with layout = \"long\"");
    }
    // A log without a header is read by positions: then every column is a position.
    int named = 0, placed = 0;
    // A column not given adds to neither count, so optional columns need no test of their own.
    auto count = [&](const column_ref& c) {
        if (!c.name.empty()) ++named;
        if (c.position) ++placed;
    };
    // Only the entries in use are counted: one for a single column, two for date and time.
    for (int i = 0; i < log.time_columns; ++i) count(log.time[i]);
    count(log.mode);
    count(log.status);
    count(log.select);
    count(log.offset);
    count(log.quality);
    count(log.error);
    count(log.channel);
    count(log.value);
    count(log.unit);
    // In the long layout these names are channels, looked for in the channel column and not in a
    // header. Counting them would refuse a log whose channel and value columns are given by
    // position.
    if (log.rows == layout::wide)
        for (const input_column& c : log.columns) count(c.column);
    for (const tower_channels& t : log.towers) {
        count(t.ratio);
        count(t.phase);
        if (log.rows == layout::long_rows && (t.ratio.position || t.phase.position))
            return fail(line, "log.towers", "in the long layout a tower's reading names its channel");
    }
    if (named && placed)
        return fail(
            line, "log",
            "columns by name and by position mixed: a log without a header is read by positions only");
    // Names are ruled out by the test above, so one position is enough to tell. A profile that
    // gives no columns at all is not read by positions.
    log.by_position = placed > 0;
    if (log.by_position && log.header_line)
        return fail(line, "log.header_line", "a log read by positions has no header");
    if (log.units_line) {
        if (log.by_position)
            return fail(line, "log.units_line", "a log read by positions has no header to stand under");
        if (log.rows != layout::wide)
            return fail(line, "log.units_line", "the long layout has its units in a column");
        if (log.header_line && log.units_line <= log.header_line)
            return fail(line, "log.units_line", "at or above header_line");
    }
    if (log.data_line) {
        if (log.header_line && log.data_line <= log.header_line)
            return fail(line, "log.data_line", "at or above header_line");
        if (log.units_line && log.data_line <= log.units_line)
            return fail(line, "log.data_line", "at or above units_line");
    }
    if (log.rows == layout::long_rows)
        for (const input_column& c : log.columns)
            if (c.column.position)
                return fail(line, "log.columns", "in the long layout a column names its channel");
    // A state in both lists would be taken as on: the row judged where the profile says off.
    for (const std::string& off : log.status_off)
        for (const std::string& on : log.status_on)
            if (texts::same_letters(off, on)) {
                // Both pointers are sure to be set: the list of off values is filled only from a
                // status key inside [log].
                const toml::node* status = log_node->as_table()->get("status");
                return fail(*status, "log.status.off",
                            "\"" + texts::escaped_cut(off, 40) + "\" is in on too");
            }
    return true;
}

// A mode's towers are checked by its antenna monitor: only a directional mode has them, and every tower
// of [log.towers] is one of them.
bool reader::check_towers(const toml::table& top, const station_profile& p) {
    // An empty list of towers was refused when read, so a list with entries means that the mode
    // wrote the key.
    for (const mode_profile& m : p.modes)
        if (!m.towers.empty() && !m.directional)
            return fail(top.get("mode") ? top.get("mode")->source().begin.line : 1,
                        m.name.empty() ? "towers" : "mode." + m.name + ".towers",
                        "only a directional mode (antenna = \"da\") has towers");
    const toml::node* log_node = top.get("log");
    long line = log_node ? log_node->source().begin.line : 1;
    // One mode that lists the tower is enough, as day and night may use different ones. The names
    // are compared exactly.
    for (const tower_channels& t : p.log.towers) {
        bool known = false;
        for (const mode_profile& m : p.modes)
            for (const tower_parameters& tower : m.towers) known = known || tower.name == t.tower;
        if (!known) return fail(line, "log.towers." + t.tower, "no mode lists a tower \"" + t.tower + "\"");
    }
    return true;
}

// ==== the licence's hours: [schedule] ==================================================================
// Twelve clock times, "HH:MM", January first.
bool reader::clock_times(const toml::node& v, const std::string& key, int (&out)[months]) {
    const toml::array* list = v.as_array();
    if (!list || list->size() != months) return fail(v, key, "twelve times \"HH:MM\", January to December");
    for (int m = 0; m < months; ++m) {
        std::string t;
        if (!text((*list)[static_cast<std::size_t>(m)], key, t)) return false;
        // The length is tested first, so the fixed places below are never read from a shorter
        // text. "6:45" has four characters and is refused; it must be "06:45".
        bool digits = t.size() == 5 && t[2] == ':';
        for (int i : {0, 1, 3, 4})
            digits = digits && t[static_cast<std::size_t>(i)] >= '0' && t[static_cast<std::size_t>(i)] <= '9';
        // A text of the wrong form becomes 99 and fails the range test below, so one message
        // serves both kinds of fault. "24:00" fails there too.
        int hours = digits ? (t[0] - '0') * 10 + (t[1] - '0') : 99,
            minutes = digits ? (t[3] - '0') * 10 + (t[4] - '0') : 99;
        if (hours > 23 || minutes > 59)
            return fail((*list)[static_cast<std::size_t>(m)], key,
                        "\"" + t + "\": not a time \"HH:MM\" (00:00 to 23:59)");
        // Minutes after midnight: "06:45" is 6 * 60 + 45 = 405. Times can then be compared as
        // plain numbers.
        out[m] = hours * 60 + minutes;
    }
    return true;
}

// Keeps the two mode names aside in the caller's array. They are looked up later, because a mode
// written at the top level joins the list only after the walk.
bool reader::schedule_table(const toml::node& v, const std::string& key, station_profile& p,
                            std::string (&modes)[2]) {
    if (!v.is_table()) return fail(v, key, "a table: sunrise, sunset, day and night");
    mode_schedule& s = p.schedule;
    bool has_sunrise = false, has_sunset = false;
    if (!each_key(
            *v.as_table(), key + ".",
            {{"sunrise",
              [&](const toml::node& n, const std::string& k) {
                  has_sunrise = true;
                  return clock_times(n, k, s.sunrise);
              }},
             {"sunset",
              [&](const toml::node& n, const std::string& k) {
                  has_sunset = true;
                  return clock_times(n, k, s.sunset);
              }},
             {"day", [&](const toml::node& n, const std::string& k) { return text(n, k, modes[0]); }},
             {"night", [&](const toml::node& n, const std::string& k) { return text(n, k, modes[1]); }}}))
        return false;
    // A flag is needed because the array of minutes has no value that means "not written"; 0 is
    // midnight.
    if (!has_sunrise) return fail(v, key + ".sunrise", "missing: the licence's sunrise for each month");
    if (!has_sunset) return fail(v, key + ".sunset", "missing: the licence's sunset for each month");
    if (modes[0].empty()) return fail(v, key + ".day", "missing: the mode from sunrise to sunset");
    if (modes[1].empty()) return fail(v, key + ".night", "missing: the mode from sunset to sunrise");
    // Times as minutes: 07:10 is 430 and 17:30 is 1050, which passes. Equal times are refused as
    // well, and so is a sunset written past midnight.
    for (int m = 0; m < months; ++m)
        if (s.sunrise[m] >= s.sunset[m])
            return fail(v, key, "sunrise is not before sunset in month " + std::to_string(m + 1));
    // Set last, so check_schedule takes up only a schedule that is whole and in order.
    s.given = true;
    return true;
}

// The schedule's modes are the profile's, whichever came first in the file.
bool reader::check_schedule(const toml::table& top, station_profile& p, const std::string (&modes)[2]) {
    if (!p.schedule.given) return true;
    const toml::node* at = top.get("schedule");
    // Pairs each name with the index it fills: entry 0 is the day, entry 1 the night, in the order
    // schedule_table stored them.
    int* index[2] = {&p.schedule.day_mode, &p.schedule.night_mode};
    for (int part = 0; part < 2; ++part) {
        std::string known;
        bool found = false;
        // Search and message share the loop. It ends at a match, so the list of names is complete
        // exactly when none was found, which is when the message needs it.
        for (std::size_t m = 0; m < p.modes.size() && !found; ++m) {
            if (texts::same_letters(p.modes[m].name, modes[part])) {
                *index[part] = static_cast<int>(m);
                found = true;
            }
            known += known.empty() ? "" : ", ";
            known += p.modes[m].name;
        }
        if (!found)
            return fail(*at, part == 0 ? "schedule.day" : "schedule.night",
                        "\"" + modes[part] + "\": none of the modes (" + known + ")");
    }
    return true;
}

}  // namespace

// ==== reading a profile ================================================================================
bool quantity_of(rule::input i, rule::quantity& q) {
    // False for an input that has no unit, with q left alone. A caller must look at the result
    // before it uses q.
    if (!rule::info_of(i).measures) return false;
    q = *rule::info_of(i).measures;
    return true;
}

// After a false return the profile may be partly filled, and only the error text is of use.
bool parse_profile(std::string_view text, const char* path, station_profile& profile, std::string& error) {
    // Clears what an earlier call left. The lists are appended to as they are read, so old entries
    // would otherwise stay and mix with the new ones.
    profile = station_profile{};
    profile.path = path;
    reader r(path, text, error);
    // Comes before the parser, so a fault the guard knows is told in the guard's own words. A line
    // of 0 means that it found none.
    if (const toml_fault fault = first_toml_fault(text); fault.line)
        return r.fail(fault.line, "", toml_fault_reason(fault.what));
    // Owns the tree that the reader's node pointers lead into, so it has to live until station()
    // has returned.
    toml::parse_result parsed = toml::parse(text, std::string_view(path));
    if (!parsed) {
        const toml::parse_error& e = parsed.error();
        return r.fail(e.source().begin.line, "", e.description());
    }
    return r.station(parsed.table(), profile);
}

// Fills the text with the bytes as they stand in the file. It may hold a part of the file after a
// failure. The kind only completes the message for a file that is too large.
bool read_settings_text(const char* path, const char* kind, std::string& text, std::string& error) {
    text.clear();
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    char chunk[16384];
    // The limit is 1048576 bytes, and a file of just that size passes. It is tested after each
    // chunk, so the text outgrows it by one chunk of 16 KiB at most before the reading stops.
    constexpr std::size_t largest = 1 << 20;  // a page of settings, never a log
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        text.append(chunk, n);
        if (text.size() > largest) {
            std::fclose(f);
            error = std::string(path) + ": larger than 1 MiB: not " + kind;
            return false;
        }
    }
    // fread gives 0 at the end of the file and on an error alike; ferror tells them apart and has
    // to be asked before the file is closed. On Linux a directory can be opened like this and
    // fails at the first read.
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) {
        // EIO stands in where errno was not set, so that the message never reports success as the
        // reason.
        error = std::string(path) + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}

// The && leaves the profile untouched when the file cannot be read. The text lives here until the
// parse is done, as the reader only borrows it.
bool read_profile(const char* path, station_profile& profile, std::string& error) {
    std::string text;
    return read_settings_text(path, "a station profile", text, error) &&
           parse_profile(text, path, profile, error);
}

}  // namespace logs
