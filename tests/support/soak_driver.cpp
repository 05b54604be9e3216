#include "soak_driver.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "session.h"
#include "shell/menu.h"
#include "toolkit/identity.h"
#include "viewer/info_text.h"
#include "worksheets/worksheet_state.h"

namespace {

// ==== what the screen shows ==============================================================================
struct prompt_kind {
    const char* start;  // how row 25 begins
    screen_kind kind;
};

constexpr prompt_kind prompt_kinds[] = {
    {"SELECT OPERATING POWER METHOD", screen_kind::menu},
    {"PRESS:  <S>", screen_kind::worksheet},
    {"PRESS:  <C>URRENT", screen_kind::rf_prompt},
    {"SELECT <D>A or <N>DA", screen_kind::antenna_prompt},
    {"DO YOU ", screen_kind::question},
    {"SAVE TO ", screen_kind::save_name},
};

bool starts_with(const std::string& s, const char* start) { return s.rfind(start, 0) == 0; }

// A command-line entry: a number prompt names its unit or range in angle brackets before its colon.
screen_kind entry_kind(const std::string& row25) {
    std::size_t colon = row25.find(':');
    std::size_t bracket = row25.find('<');
    return bracket < colon ? screen_kind::number_entry : screen_kind::text_entry;
}

// The viewer's status row begins with its line counter; a search writes over the rest of it.
screen_kind viewer_kind(const std::string& row25) {
    if (row25.find("Enter\xB1or\xB1"
                   "Esc") != std::string::npos)
        return screen_kind::continue_search;
    if (row25.compare(13, 9, "Key Word:") == 0) return screen_kind::key_word;
    return screen_kind::viewer;
}

bool is_viewer(screen_kind kind) {
    return kind == screen_kind::viewer || kind == screen_kind::key_word ||
           kind == screen_kind::continue_search;
}

std::string padded(const char* text) {
    std::string s(text);
    s.resize(80, ' ');
    return s;
}

// Row 1 of the viewer: the title centred on a band of shade glyphs.
std::string title_band() {
    std::string band(80, '\xB1');
    std::size_t len = std::strlen(title);
    band.replace(39 - len / 2, len, title);
    return band;
}

// ==== the rules ==========================================================================================
struct number_rule {
    const char* name;
    const double* value;
    double lo, hi;  // an entered or computed value lies within these, both inclusive
};

// The limits of the entries, and of the results the calculations make from values within them:
// the DC input power is volts x amperes / 1000, at most what its 8 cells hold, F the operating power
// over the DC input power.
constexpr double least_input_power = 1 * 0.01 / 1000, most_input_power = 9999.999;
constexpr double most_operating_power = 60;
const number_rule number_rules[] = {
    {"nom_power", &values.nom_power, 0.01, 50},
    {"meas_power", &values.meas_power, 0.01, most_operating_power},
    {"voltage", &values.voltage, 1, 25000},
    {"current", &values.current, 0.01, 1000},
    {"rf_current", &values.rf_current, 0.01, 100},
    {"rf_resistance", &values.rf_resistance, 0.01, 1000},
    {"input_power", &values.input_power, least_input_power, most_input_power},
    {"f_factor", &values.f_factor, 0.01 / most_input_power, most_operating_power / least_input_power},
};

struct text_rule {
    const char* name;
    const char* text;
    std::size_t width;
};

const text_rule text_rules[] = {
    {"station", values.station, station_width},      {"device", values.device, name_width},
    {"r_data", values.r_data, name_width},           {"factor_src", values.factor_src, name_width},
    {"transmitter", values.transmitter, name_width},
};

std::string broken_number() {
    for (const number_rule& rule : number_rules) {
        double v = *rule.value;
        if (v == 0 || (v >= rule.lo && v <= rule.hi)) continue;
        char text[160];
        std::snprintf(text, sizeof text, "%s is %.17g, neither 0 nor within %g to %g", rule.name, v, rule.lo,
                      rule.hi);
        return text;
    }
    if (values.da != 0 && values.da != 1.0 && values.da != 1.08 && values.da != 1.053)
        return "da is " + std::to_string(values.da);
    if (values.ant != 'D' && values.ant != 'N' && values.ant != ' ' && values.ant != '\0')
        return "ant is code " + std::to_string(static_cast<unsigned char>(values.ant));
    return "";
}

// Which texts have been entered since the drive began: an empty entry stores blanks, so a text once
// entered is never empty again.
bool text_entered[std::size(text_rules)];

std::string broken_text() {
    for (std::size_t i = 0; i < std::size(text_rules); ++i) {
        const text_rule& rule = text_rules[i];
        std::size_t len = strnlen(rule.text, rule.width + 1);
        if (len == 0 && !text_entered[i]) continue;
        text_entered[i] = true;
        if (len != rule.width)
            return std::string(rule.name) + " holds " + std::to_string(len) + " characters, not " +
                   std::to_string(rule.width) + ": \"" + std::string(rule.text, len) + "\"";
    }
    return "";
}

std::string broken_screen() {
    int col = con::wherex(), row = con::wherey();
    if (col < 1 || col > 80 || row < 1 || row > 25)
        return "the cursor is off the screen at (" + std::to_string(col) + ", " + std::to_string(row) + ")";
    static const std::string ident = padded(identification_line), band = title_band();
    std::string row1 = session::row(1);
    screen_kind kind = current_screen();
    if (is_viewer(kind)) {
        if (row1 != band) return "the viewer shows, and row 1 is not its title band";
    } else if (kind != screen_kind::other) {
        if (row1 != ident) return "row 1 is not the identification line";
    } else {
        return "the program waits for a key with no prompt of its own on row 25";
    }
    return "";
}

struct rule_broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

const char* name_of(screen_kind kind) {
    constexpr const char* names[] = {"menu",         "worksheet",  "rf_prompt",       "antenna_prompt",
                                     "number_entry", "text_entry", "question",        "save_name",
                                     "viewer",       "key_word",   "continue_search", "other"};
    return names[static_cast<int>(kind)];
}

screen_kind current_screen() {
    std::string row25 = session::row(25);
    if (starts_with(row25, "LC:")) return viewer_kind(row25);
    if (starts_with(row25, "ENTER ")) return entry_kind(row25);
    for (const prompt_kind& p : prompt_kinds)
        if (starts_with(row25, p.start)) return p.kind;
    return screen_kind::other;
}

std::string broken_rule() {
    // While a text is typed, it is typed straight into its variable: its rule holds once it is entered.
    bool typing_text = current_screen() == screen_kind::text_entry;
    for (std::string broken : {broken_screen(), broken_number(), typing_text ? "" : broken_text()})
        if (!broken.empty()) return broken;
    return "";
}

drive_result drive(const next_key_fn& next_key) {
    drive_result result;
    session s;
    for (std::size_t i = 0; i < std::size(text_rules); ++i) text_entered[i] = text_rules[i].text[0] != '\0';
    s.term.on_wait = [&] {
        std::string broken = broken_rule();
        if (!broken.empty()) throw rule_broken(broken);
        screen_kind kind = current_screen();
        int key;
        if (!next_key(kind, key)) return;
        if (kind == screen_kind::save_name && key == '/') key = '_';
        s.term.key(key);
        ++result.keys;
    };
    try {
        for (;;) {
            main_menu();
            ++result.restarts;
        }
    } catch (const script_ended&) {
    } catch (const rule_broken& e) {
        result.broken = std::string(e.what()) + "\nscreen (" + name_of(current_screen()) + "):\n" +
                        session::screen_text();
    }
    return result;
}
