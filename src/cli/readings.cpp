/*
 * Parses a header row as comma-separated text and tests each column name against the inputs the
 * chosen method takes, stopping at the first refusal.
 */
#include "cli/readings.h"

#include "logs/values.h"

#include "cli/output.h"

namespace cli {

int check_plain_header(std::string_view header, const logs::run_inputs& inputs, const char* file,
                       std::FILE* err) {
    logs::memory_source bytes(header);
    logs::record_reader reader(bytes);
    reader.use_delimiter(',');
    // A header that gives no record is passed with 0, not refused.
    if (reader.next() != logs::record_reader::got::record) return 0;
    std::string where = shown(file) + ":1: column ";
    bool named[input_count] = {};
    for (int j = 0; j < reader.field_count(); ++j) {
        std::string_view name, unit;
        logs::split_unit(reader.field(j), name, unit);
        for (int i = 0; i < input_count; ++i) {
            input_info info = about(static_cast<input>(i));
            // Compared without the unit. A column naming no input falls through every comparison
            // and is accepted.
            if (name != info.column) continue;
            if (!takes(inputs.how, static_cast<input>(i)))
                return refuse(err, "%s%s: not an input of --method %s", where.c_str(), info.column,
                              name_of(inputs.how));
            if (named[i]) return refuse(err, "%s%s: given twice", where.c_str(), info.column);
            named[i] = true;
        }
    }
    return 0;
}

}  // namespace cli
