// The lines `telvanix determine` writes for a station's log: one CSV row or one JSON object per time
// stamp with the time as read and as ISO 8601 with its offset, the mode, the inputs in the program's own
// units and the figures; a gap has its inputs and no figures.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_text.h"
#include "cli/output.h"
#include "logs/log_reader.h"

namespace cli {

// csv: a station's log as the program's own columns; json: JSON Lines; as_read: a plain readings file's
// CSV, each row as it was read and then the figures (none for a gap).
enum class log_format { csv, json, as_read };

class log_writer {
public:
    log_writer(log_format format, method how, const logs::station_profile& profile);
    // The CSV header (as_read: after the log's own, `log_header`); nothing for JSON Lines. Then one line
    // per reading or gap, in the writer's own text, which the next row writes over.
    void header(std::string& line, std::string_view log_header) const;
    std::string_view row(const logs::log_row& row);
    // The same line written straight after what `answers` holds; false when the output refused it.
    bool answer(const logs::log_row& row, answer_blocks& answers);

private:
    std::string_view json_row(const logs::log_row& row);
    // A CSV line (as_read or csv) written at room(size), which gives the start of `size` bytes for the
    // size it is asked; returns the line's end.
    template <typename room_for>
    char* csv_row(const logs::log_row& row, room_for room);
    // Each figure after a comma (only the commas for a gap); returns the end.
    char* figures_into(char* at, const figures& r, bool gap);
    // Room for the inputs of any method, or for its figures, each after its comma, and a line's end.
    static constexpr int tail_room = 8 * (figure_chars + 1) + 1;

    log_format format_;
    method how_;
    const logs::station_profile& profile_;
    std::string
        file_;  // the file of the row before (by name: a file's name may take another's place), its field
    std::string file_field_;
    std::string time_field_;                // a time as read that is no CSV field as it stands, as one
    std::string text_;                      // the row written last
    std::vector<std::string> mode_fields_;  // each mode's name as its CSV field
    logs::iso8601_writer iso_;
    figure_texts figures_;
};

}  // namespace cli
