// The page's parts for the record a chief operator signs: what the figures rest on at its head, the
// sections of the checks beside the power, and at its end the block to review, date and sign.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "review/station_checks.h"

namespace review {

// A file the review read, with its rows and the times of its first and last.
struct file_read {
    std::string name;
    std::int64_t rows = 0;
    bool has_time = false;
    moment first, last;
};

struct record_source {
    std::string_view version;  // the program's
    std::string_view made;     // when the page was made, ISO 8601
    const std::vector<file_read>* files = nullptr;
};

void put_terms_html(std::FILE* out, const station_terms& t, const record_source& source);
// The stretches logged off the air, each with its times: the chart draws them as bands without.
void put_off_air_html(std::FILE* out, const checks_report& c);
void put_checks_html(std::FILE* out, const checks_report& c);
void put_sign_block(std::FILE* out);

}  // namespace review
