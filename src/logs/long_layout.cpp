// The long layout: a row a channel, the rows of one time stamp gathered into one determination.
#include "logs/log_reader.h"

#include <string>
#include <utility>

#include "logs/log_reader_parts.h"
#include "logs/values.h"
#include "text/escape.h"
#include "text/names.h"

namespace logs {

using reader_parts::choose_delimiter;
using reader_parts::clear;
using reader_parts::same_bytes;
using reader_parts::shown;
using reader_parts::unreadable;
using rule::input;

// The long layout: the rows of one time stamp make one determination; a row of the next time stamp
// ends the one before.
log_reader::got log_reader::long_record(log_row& row) {
    record_reader& r = file_->reader;
    for (;;) {
        record_reader::got read = r.next();
        if (read == record_reader::got::read_error) return fail_to_read(row);
        if (read == record_reader::got::end) {
            if (!gathering_->active) return log_reader::got::end;
            std::swap(gathering_, finished_);
            gathering_->active = false;
            finish_group(*finished_, row);
            return failure_ != failure::none ? log_reader::got::failed : log_reader::got::row;
        }
        // Blank lines, and the header again where logs were joined end to end, are no rows.
        if (r.blank() || (header_fields_ && r.bytes() == header_bytes_) || r.line() < profile_.log.data_line)
            continue;
        if (r.delimiter() == any_delimiter) choose_delimiter(r);
        if (std::string why = unreadable(r, header_fields_, needed_fields_); !why.empty()) {
            clear(row, file_->name.c_str(), r.line());
            row.bytes = r.bytes();
            refuse(row, why);
            return log_reader::got::row;
        }
        if (another_source(r)) {
            clear(row, file_->name.c_str(), r.line());
            row.bytes = r.bytes();
            row.what = log_row::kind::other;
            return log_reader::got::row;
        }
        // Mostly a row carries the time fields of its time stamp's first row, byte for byte.
        const bool same_fields = gathering_->active && gathering_->has_time_fields(r, time_at_);
        stamp_read next{};
        bool ends_one = false;
        if (!same_fields) {
            join_time(r);
            ends_one = gathering_->active && time_text_ != gathering_->time_text &&
                       !same_instant(time_text_, *gathering_, next);
        }
        if (ends_one) std::swap(gathering_, finished_);
        group& g = *gathering_;
        if (!g.active || ends_one) {
            g.start(r.line());
            g.time_text = time_text_;
            g.keep_time_fields(r, time_at_);
            if (ends_one && !profile_.log.time_format.empty()) {
                g.stamp_read = true;
                g.stamp_ok = next.ok;
                g.stamp = next.t;
            }
        }
        // A logger may write the mode and the transmitter's state on one row of the time stamp only.
        if (mode_at_ >= 0 && g.mode_text.empty()) g.mode_text = trimmed(r.field(mode_at_));
        if (offset_at_ >= 0 && g.offset_text.empty()) g.offset_text = trimmed(r.field(offset_at_));
        if (status_at_ >= 0) {
            std::string_view status = trimmed(r.field(status_at_));
            // The row that says most of the state speaks for the time stamp: on, then off, then unknown.
            if (g.status_text.empty() || status_of(status) < status_of(g.status_text)) g.status_text = status;
        }
        std::string_view channel = trimmed(r.field(channel_at_));
        for (std::size_t t = 0; t < profile_.log.towers.size() && g.refusal.empty(); ++t) {
            const tower_channels& tc = profile_.log.towers[t];
            bool ratio = channel == tc.ratio.name, phase = channel == tc.phase.name;
            if (!ratio && !phase) continue;
            tower_reading& tr = g.towers[t];
            std::string why;
            std::string_view unit = unit_at_ >= 0 ? r.field(unit_at_) : std::string_view();
            bool ok = ratio ? read_tower(r.field(value_at_), unit, true, tc.ratio_in_percent, channel,
                                         tr.has_ratio, tr.ratio, why)
                            : read_tower(r.field(value_at_), unit, false, false, channel, tr.has_phase,
                                         tr.phase, why);
            if (!ok) g.refusal = file_->name + ":" + std::to_string(r.line()) + ": " + why;
        }
        for (input i : log_inputs_) {
            int k = rule::index_of(i);
            const std::string& name = column_of_[k].name;
            // Mostly the channel is written as the profile names it, or has another length.
            if (channel.size() != name.size() || (channel != name && !texts::same_letters(channel, name)))
                continue;
            channel_seen_[k] = true;
            if (!g.refusal.empty()) break;
            std::string why;
            auto where = [&] { return file_->name + ":" + std::to_string(r.line()) + ": "; };
            if (g.got[k] != group::state::none) {
                g.refusal = where() + "channel " + shown(channel) + " twice at " + shown(g.time_text);
                break;
            }
            // In the long layout each channel's row carries its own marks (where the log has a column for
            // them): a reading not read is a gap.
            if ((error_at_ >= 0 || quality_at_ >= 0) && marked_unread(r)) {
                g.got[k] = group::state::gap;
                break;
            }
            switch (read_input(i, r.field(value_at_), unit_at_ >= 0 ? r.field(unit_at_) : std::string_view(),
                               column_scale_[k], channel, g.value[k], why)) {
            case reading_of::number: g.got[k] = group::state::number; break;
            case reading_of::gap: g.got[k] = group::state::gap; break;
            case reading_of::refused:
                g.refusal = where() + why;
                g.fix = fix_;
                break;
            }
        }
        if (ends_one) {
            finish_group(*finished_, row);
            return failure_ != failure::none ? log_reader::got::failed : log_reader::got::row;
        }
    }
}

// Two time stamps written differently ("...Z" and "...-06:00") may name one instant: then they are one.
bool log_reader::same_instant(std::string_view text, group& g, stamp_read& read) const {
    wall_time ta{}, tb{};
    const std::string_view format = profile_.log.time_format;
    if (format.empty()) {
        if (!parse_time(text, format, ta) || !parse_time(g.time_text, format, tb)) return false;
    } else {
        if (!g.stamp_read) {
            g.stamp_ok = stamp_reader_.read(g.time_text, g.stamp);
            g.stamp_read = true;
        }
        read.ok = stamp_reader_.read(text, read.t);
        if (!g.stamp_ok || !read.ok) return false;
        ta = read.t;
        tb = g.stamp;
    }
    // Two wall times of the station's clock are one instant only when they are one wall time.
    if (!ta.has_offset && !tb.has_offset && ta.local_seconds != tb.local_seconds) return false;
    const std::int64_t previous = has_last_ ? last_utc_ : INT64_MIN;
    std::int64_t ua = 0, ub = 0;
    return to_utc(ta, clock_zone(), previous, ua) && to_utc(tb, clock_zone(), previous, ub) && ua == ub;
}

bool log_reader::read_stamp(std::string_view text, wall_time& t) const {
    if (finishing_ && finishing_->stamp_read && text.size() == finishing_->time_text.size() &&
        same_bytes(text.data(), finishing_->time_text.data(), text.size())) {
        t = finishing_->stamp;
        return finishing_->stamp_ok;
    }
    return stamp_reader_.read(text, t);
}

// A channel the profile names that no row of the whole log carries is a name mistyped, not a week of
// dropouts: told once, as a log that cannot be used.
bool log_reader::unseen_channel(log_row& row) {
    if (profile_.log.rows != layout::long_rows || !any_group_ || channels_checked_) return false;
    channels_checked_ = true;
    for (input i : log_inputs_) {
        const int k = rule::index_of(i);
        if (channel_seen_[k] || optional_[k]) continue;
        fail(row, failure::unusable_log,
             "channel \"" + shown(column_of_[k].name) + "\" (" + rule::info_of(i).name + ", " +
                 profile_.path + ") is in no row of the log");
        return true;
    }
    return false;
}

void log_reader::finish_group(group& g, log_row& row) {
    g.active = false;
    any_group_ = true;
    clear(row, file_->name.c_str(), g.line);
    row.time_text = g.time_text;
    if (!g.refusal.empty()) {
        row.what = log_row::kind::refused;
        row.fix = g.fix;
        row.message.clear();
        texts::append_escaped(row.message, g.refusal);
        return;
    }
    offset_text_ = g.offset_text;
    finishing_ = &g;
    read_time(row);
    finishing_ = nullptr;
    if (row.what == log_row::kind::refused) return;
    if (status_at_ >= 0 && status_of(g.status_text) != transmitter::on) {
        if (status_of(g.status_text) == transmitter::unknown) {
            row.what = log_row::kind::missing;
            row.missing_mark = "status";
            return;
        }
        resolve_mode(g.mode_text, row, false);
        row.what = log_row::kind::off;
        return;
    }
    resolve_mode(g.mode_text, row, true);
    if (row.what == log_row::kind::refused) return;
    if (takes_towers(row)) row.towers = g.towers;
    for (input i : log_inputs_) {
        int k = rule::index_of(i);
        if (g.got[k] == group::state::number) {
            row.value[k] = g.value[k];
            row.from_log[k] = true;
        } else {
            note_gap(row, i);
        }
    }
    if (row.missing_input >= 0) {
        row.what = log_row::kind::missing;
        return;
    }
    determine(row);
}

}  // namespace logs
