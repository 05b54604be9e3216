// The review's page for long logs: a year of minute readings stays well under a megabyte and keeps
// every excursion, however short, on the chart. (The fixture week in a real browser: e2e/test_review_page.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "review/review_page.h"

namespace {

std::string page_of(const review::report& r) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    review::write_page(out, r, {"WXYZ", "Main"});
    std::fclose(out);
    std::string s(data, size);
    std::free(data);
    return s;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(review_page, AYearOfMinutesUnderAMegabyteWithEveryExcursionOnTheChart) {
    review::reviewer rv;
    constexpr int minutes = 525'600;
    // Two single readings outside, far apart, and one of three readings; day and night twice a day.
    auto percent_at = [](int i) {
        if (i == 10'000) return 89.0;
        if (i == 300'000) return 106.0;
        if (i >= 450'000 && i < 450'003) return 80.0;
        return 100 + (i % 11 - 5) * 0.4;
    };
    for (int i = 0; i < minutes; ++i) {
        double p = percent_at(i);
        int minute_of_day = i % 1440;
        rv.add({1'735'711'200 + static_cast<std::int64_t>(i) * 60, -21600,
                minute_of_day >= 360 && minute_of_day < 1080 ? "day" : "night", review::sample::kind::reading,
                p, p >= 90 && p <= 105, p / 10, 10});
    }
    review::report r = rv.finish();
    ASSERT_EQ(r.excursions.size(), 3u);
    std::string page = page_of(r);
    EXPECT_LT(page.size(), 1'000'000u);
    EXPECT_EQ(count(page, "class=\"excursion\""), 3u);  // each a band of its own
    EXPECT_EQ(count(page, "class=\"label\""), 3u);      // with its time
    EXPECT_EQ(count(page, "<tr class=\"outside\">"), 3u);
    EXPECT_EQ(count(page, "class=\"mode-change\""), 0u);  // 730 changes: too many lines to tell apart
    EXPECT_NE(page.find("mode night"), std::string::npos);
}

TEST(review_page, AnEmptyLogHasNoChart) {
    review::reviewer rv;
    std::string page = page_of(rv.finish());
    EXPECT_NE(page.find("The log holds no row."), std::string::npos);
    EXPECT_EQ(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("</html>"), std::string::npos);
}

}  // namespace
