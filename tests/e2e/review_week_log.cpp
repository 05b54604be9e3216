// The fixture week as a station's profile and log, for the page's browser test to review with the
// program itself: review_week_log DIR writes DIR/wxyz.toml and DIR/week.csv.
#include <cstdio>
#include <string>

#include "review_week.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: review_week_log DIR\n", stderr);
        return 2;
    }
    std::string dir = argv[1];
    review_week::write_profile(dir + "/wxyz.toml");
    review_week::write_log(dir + "/week.csv");
    return 0;
}
