// The review as one self-contained page for the station records: the station and the period, the
// summary, an SVG chart of the percent of authorized power over time, and the tables of excursions,
// gaps and days. Nothing outside the page is named (no script, font, image or style sheet), it is
// well-formed markup, and it prints on letter or A4 paper with nothing cut. A failure to write is left in the
// stream's error flag.
#pragma once

#include <cstdio>
#include <string_view>

#include "review/checks_page.h"
#include "review/review.h"

namespace review {

enum class paper { letter, a4 };

struct page_heading {
    std::string_view station;               // call letters, "" when not known
    std::string_view transmitter;           // "" when not known
    const checks_report* checks = nullptr;  // with them: the terms, their sections and the block to sign
    record_source source = {};
    review::paper paper = paper::letter;
};

void write_page(std::FILE* out, const report& r, const page_heading& heading);

}  // namespace review
