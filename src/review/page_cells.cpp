/*
 * Writes figures and times as whole table cells, classed as number or time, with the wording left
 * to the shared output functions.
 */
#include "review/page_cells.h"

#include "review/review_output.h"
#include "review/time_text.h"

namespace review {

void put_number_cell(std::FILE* out, long long n) { std::fprintf(out, "<td class=\"number\">%lld</td>", n); }

// The opening tag goes out first, since put_percent writes to the stream itself.
void put_percent_cell(std::FILE* out, double percent) {
    std::fputs("<td class=\"number\">", out);
    put_percent(out, percent);
    std::fputs("</td>", out);
}

void put_minutes_cell(std::FILE* out, double minutes) {
    std::fputs("<td class=\"number\">", out);
    put_minutes(out, minutes);
    std::fputs("</td>", out);
}

void put_time_cell(std::FILE* out, moment m) {
    std::fputs("<td class=\"time\">", out);
    put_local_html(out, m);
    std::fputs("</td>", out);
}

}  // namespace review
