// The review's page for long logs: a year of minute readings stays well under a megabyte and keeps
// every excursion, however short, on the chart. (The fixture week in a real browser: e2e/test_review_page.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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

// Every excursion's number over the chart, alone or in a range ("4-25") where the labels crowd, and no
// two labels on a row over each other (by the width the layout gives a character).
TEST(review_page, CrowdedExcursionsKeepEveryNumberInALabel) {
    struct crowd {
        int excursions, every_minutes, days;
    };
    for (crowd c : {crowd{35, 4, 3}, crowd{60, 3, 7}, crowd{12, 20, 1}}) {
        review::reviewer rv;
        for (int i = 0; i < c.days * 1440; ++i) {
            bool dip =
                i >= 600 && i < 600 + c.excursions * c.every_minutes && (i - 600) % c.every_minutes == 0;
            double p = dip ? 80 : 100;
            rv.add({1'735'711'200 + static_cast<std::int64_t>(i) * 60, -21600, "day",
                    review::sample::kind::reading, p, !dip, p / 10, 10});
        }
        review::report r = rv.finish();
        ASSERT_EQ(r.excursions.size(), static_cast<std::size_t>(c.excursions));
        std::string page = page_of(r);
        std::vector<int> seen(static_cast<std::size_t>(c.excursions) + 1, 0);
        std::vector<std::pair<double, double>> rows[2];
        const std::string tag = "<text class=\"label\" x=\"";
        for (std::size_t at = page.find(tag); at != std::string::npos; at = page.find(tag, at + 1)) {
            double x = 0, y = 0;
            int first = 0, last = 0, used = 0;
            ASSERT_EQ(std::sscanf(page.c_str() + at + tag.size(), "%lf\" y=\"%lf\"", &x, &y), 2);
            std::size_t text = page.find('>', at) + 1, end = page.find('<', text);
            std::string label = page.substr(text, end - text);
            if (std::sscanf(label.c_str(), "%d-%d%n", &first, &last, &used) != 2 ||
                used != static_cast<int>(label.size()))
                last = first = std::atoi(label.c_str());
            ASSERT_TRUE(first >= 1 && first <= last && last <= c.excursions) << label;
            for (int n = first; n <= last; ++n) ++seen[static_cast<std::size_t>(n)];
            double half = static_cast<double>(label.size()) * 6.2 / 2;
            auto& row = rows[y < 30 ? 0 : 1];
            for (auto [left, right] : row) EXPECT_TRUE(x + half <= left || x - half >= right) << label;
            row.push_back({x - half, x + half});
        }
        for (int n = 1; n <= c.excursions; ++n)
            EXPECT_EQ(seen[static_cast<std::size_t>(n)], 1) << c.excursions << " excursions: number " << n;
    }
}

TEST(review_page, AnEmptyLogHasNoChart) {
    review::reviewer rv;
    std::string page = page_of(rv.finish());
    EXPECT_NE(page.find("The log holds no row."), std::string::npos);
    EXPECT_EQ(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("</html>"), std::string::npos);
}

}  // namespace
