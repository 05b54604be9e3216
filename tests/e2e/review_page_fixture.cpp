// The week of fixture readings through the review, written as one of its outputs, for the page's
// browser test: review_page_fixture text|json|csv|html FILE.
#include <cstdio>
#include <cstring>

#include "review/review_output.h"
#include "review/review_page.h"
#include "review_week.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: review_page_fixture text|json|csv|html FILE\n", stderr);
        return 2;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    review::report r = review_week::reviewed();
    const char* format = argv[1];
    if (std::strcmp(format, "text") == 0)
        review::write_text(out, r);
    else if (std::strcmp(format, "json") == 0)
        review::write_json(out, r);
    else if (std::strcmp(format, "csv") == 0)
        review::write_csv(out, r);
    else
        review::write_page(out, r, {"WXYZ <AM> & \"Sons\"", "Main, serial 4421"});
    return std::fclose(out) == 0 ? 0 : 1;
}
