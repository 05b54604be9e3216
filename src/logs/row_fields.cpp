// A row's fields other than its time: the transmitter's state, the mode, the towers' readings and the
// inputs with their units, and the figures of a reading.
#include "logs/log_reader.h"

#include <cstdio>
#include <limits>
#include <string>

#include "logs/log_reader_parts.h"
#include "logs/values.h"
#include "text/names.h"
#include "text/numbers.h"

namespace logs {

using reader_parts::shown;
using rule::input;

namespace {

bool listed(std::string_view text, const std::vector<std::string>& values) {
    std::string_view value = trimmed(text);
    for (const std::string& v : values)
        if (texts::same_letters(value, v)) return true;
    return false;
}

}  // namespace

log_reader::transmitter log_reader::status_of(std::string_view text) const {
    if (has_last_status_ && text.size() == last_status_text_.size() &&
        same_bytes(text.data(), last_status_text_.data(), text.size()))
        return last_status_;
    transmitter state = transmitter::unknown;
    if (listed(text, profile_.log.status_on)) state = transmitter::on;
    // Without a list of what means off, everything else does; with one, the rest is unknown (a
    // transmitter that did not answer the logger).
    else if (profile_.log.status_off.empty() || listed(text, profile_.log.status_off))
        state = transmitter::off;
    last_status_text_.assign(text);
    last_status_ = state;
    has_last_status_ = true;
    return state;
}

// A row of another transmitter or site in the same log.
bool log_reader::another_source(const record_reader& r) const {
    return select_at_ >= 0 && !listed(r.field(select_at_), profile_.log.select_values);
}

// A row the logger marked as not read (its error column), or as not good (its quality column): its
// readings are missing, and its other fields are not read.
const char* log_reader::marked_in_columns(const record_reader& r) const {
    if (error_at_ >= 0 && !listed(r.field(error_at_), profile_.log.error_ok)) return "error";
    if (quality_at_ >= 0 && !listed(r.field(quality_at_), profile_.log.quality_good)) return "quality";
    return nullptr;
}

void log_reader::resolve_logged_mode(std::string_view text, log_row& row, bool on_air) {
    row.mode_logged = true;
    std::string_view name = trimmed(text);
    // Rows mostly name the mode the row before named, as it wrote it: that is found without a lookup.
    if (last_mode_ >= 0 && name.size() == last_mode_text_.size() &&
        same_bytes(name.data(), last_mode_text_.data(), name.size())) {
        row.mode = last_mode_;
        return;
    }
    if (auto found = mode_named_.find(texts::folded(name)); found != mode_named_.end()) {
        row.mode = found->second;
        last_mode_text_ = name;
        last_mode_ = found->second;
        return;
    }
    // Off the air the pattern column may say anything (often nothing); on the air it must name a mode.
    if (on_air) refuse(row, "mode " + shown(name) + ": none of " + known_modes_);
}

bool log_reader::takes_towers(const log_row& row) const {
    return !profile_.log.towers.empty() && !profile_.modes[static_cast<std::size_t>(row.mode)].towers.empty();
}

// A ratio is a fraction, or a percent where the field, the header or the profile says so; a phase is in
// degrees, with or without the sign for them.
bool log_reader::read_tower(std::string_view field, std::string_view unit, bool ratio, bool in_percent,
                            std::string_view column_name, bool& has, double& value, std::string& why) {
    has = false;
    std::string_view own_unit;
    double number = 0;
    value_kind kind = read_value(field, profile_.log.decimal, number, own_unit);
    if (kind == value_kind::gap) return true;
    std::string_view u = own_unit.empty() ? trimmed(unit) : own_unit;
    // "T2 Ratio high": the column and the field, made only for a message.
    auto named = [&] { return std::string(column_name) + " " + shown(trimmed(field)); };
    if (kind == value_kind::not_a_number || !rule::is_finite(number)) {
        why = named() + ": not a number";
        return false;
    }
    if (ratio) {
        if (u == "%")
            in_percent = true;
        else if (!u.empty()) {
            why = named() + ": " + shown(u) + " is not a unit of a ratio (% or none)";
            return false;
        }
        value = in_percent ? number / 100 : number;
        if (value < 0) {
            why = named() + ": a ratio is not negative";
            return false;
        }
    } else {
        if (!u.empty() && u != "\u00b0" && !texts::same_letters(u, "deg") &&
            !texts::same_letters(u, "degrees")) {
            why = named() + ": " + shown(u) + " is not a unit of a phase (degrees)";
            return false;
        }
        value = number;
    }
    has = true;
    return true;
}

// A column's unit is the same on every row: the last one looked up is kept with its scale. A unit is a
// few letters, compared byte by byte without a call.
double log_reader::scale_of(input i, std::string_view unit) {
    unit_memo& memo = unit_memo_[rule::index_of(i)];
    if (memo.scale != 0 && unit.size() == memo.unit.size() &&
        reader_parts::same_bytes(unit.data(), memo.unit.data(), unit.size()))
        return memo.scale;
    rule::quantity q{};
    double scale = quantity_of(i, q) ? rule::unit_scale(q, unit) : 0;
    if (scale != 0) memo = {std::string(unit), scale};
    return scale;
}

namespace {

// "9,5": a number written with a decimal comma.
bool decimal_comma(std::string_view text) {
    std::size_t comma = text.find(',');
    if (comma == 0 || comma == std::string_view::npos || comma + 1 == text.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (k != comma && (text[k] < '0' || text[k] > '9')) return false;
    return true;
}

}  // namespace

// A field as a logger may write it: blanks, a gap's word or mark, a unit of its own, a sign, an
// exponent; and every refusal with its reason.
log_reader::reading_of log_reader::read_written_input(input i, std::string_view field,
                                                      std::string_view unit_field, double column_scale,
                                                      std::string_view column_name, double& value,
                                                      std::string& why) {
    // The words this logger writes for a reading it has not got ("-9999", "ERR"), as written.
    for (const std::string& word : profile_.log.missing)
        if (texts::same_letters(trimmed(field), word)) return reading_of::gap;
    const char decimal = profile_.log.decimal;
    std::string_view own_unit;
    double number = 0;
    value_kind kind = read_value(field, decimal, number, own_unit);
    std::string_view unit = own_unit.empty() ? trimmed(unit_field) : own_unit;
    // "PA Volts 15.00 kA": the column, the field, and the unit column's unit when it gave the unit.
    auto named = [&] {
        std::string text = std::string(column_name) + " " + shown(trimmed(field));
        if (own_unit.empty() && !unit.empty()) text += " " + shown(unit);
        return text;
    };
    if (kind == value_kind::gap) return reading_of::gap;
    if (kind == value_kind::not_a_number) {
        why = named() + ": not a number";
        if (decimal == '.' && decimal_comma(trimmed(field))) fix_ = "decimal = \",\" in [log]";
        return reading_of::refused;
    }
    double scale = unit.empty() ? column_scale : scale_of(i, unit);
    if (scale == 0) {
        rule::quantity q{};
        if (!quantity_of(i, q))
            why = named() + ": F has no unit";
        else
            why = named() + ": " + shown(unit) + " is not a unit of " + rule::quantity_name(q) + " (" +
                  rule::unit_names(q) + ")";
        return reading_of::refused;
    }
    // A logged value is a measurement: the limits of a typed entry do not hold it, and a reading far
    // outside them is the very excursion a review looks for. Only what no meter can read is refused.
    if (number < 0) {
        why = named() + ": negative";
        return reading_of::refused;
    }
    value = number < std::numeric_limits<double>::max() ? rule::converted(number, scale) : number;
    if (!(value <= largest_reading)) {
        const char* own = rule::info_of(i).unit;
        why = named() + ": beyond any reading (more than 1000000" + (*own ? " " : "") + own + ")";
        return reading_of::refused;
    }
    value += 0.0;  // -0 is 0: a percent of it is never "-0.00"
    return reading_of::number;
}

// A gap in an input the power is determined from makes the row a missing reading; one in Ep or Ip
// with the meter or the RF method only leaves F unknown.
void log_reader::note_gap(log_row& row, input i) const {
    if (rule::for_f_only(inputs_.how, i)) return;
    if (row.missing_input < 0) row.missing_input = rule::index_of(i);
}

// What a determination of each mode takes whatever the row: the method, the nominal power and the
// antenna, and the inputs the options or the mode give. Each row then adds only its own readings.
void log_reader::prepare_determinations() {
    for (const mode_profile& mode : profile_.modes) {
        rule::determination d{};
        d.how = inputs_.how;
        d.measured = true;
        d.nominal_kw = inputs_.nominal_given ? inputs_.nominal_kw : mode.nominal_kw;
        d.directional = inputs_.antenna_given ? inputs_.directional : mode.directional;
        for (input i : rule::info_of(inputs_.how).inputs) {
            int k = rule::index_of(i);
            if (source_of_[k] == source::option) d.value[k] = inputs_.value[k];
            if (source_of_[k] == source::mode) d.value[k] = i == input::f ? mode.f : mode.resistance_ohm;
        }
        mode_determinations_.push_back(d);
    }
    for (input i : rule::info_of(inputs_.how).inputs)
        if (source_of_[rule::index_of(i)] != source::log) inputs_not_logged_.push_back(i);
}

// The figures of a reading, or the row refused when a figure on the way has no result.
void log_reader::determine(log_row& row) {
    if (mode_determinations_.empty()) prepare_determinations();
    rule::determination& d = row.d;
    d = mode_determinations_[static_cast<std::size_t>(row.mode)];
    for (input i : log_inputs_) {
        int k = rule::index_of(i);
        d.value[k] = row.value[k];
        d.absent[k] = !row.from_log[k];
    }
    for (input i : inputs_not_logged_) row.value[rule::index_of(i)] = d.value[rule::index_of(i)];
    row.r = rule::determine(d);
    if (row.r.missing == rule::no_result::none) return;
    // "voltage 25000 x current 1000: DC input power 25000.000 kW outside 0 to 9999.999 kW"
    std::string line;
    for (input i : row.r.refused_from) {
        if (!line.empty()) line += " x ";
        line += std::string(rule::info_of(i).name) + " " + texts::shortest(d.value[rule::index_of(i)]);
    }
    bool dc = row.r.missing == rule::no_result::dc_input_power;
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3f", row.r.refused_kw);
    line += std::string(": ") + (dc ? "DC input power " : "operating power ") + figure + " kW outside " +
            rule::range_text(dc ? rule::dc_input_power_kw : rule::operating_power_kw, "kW");
    refuse(row, line);
}

}  // namespace logs
