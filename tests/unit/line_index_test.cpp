// The line index: where each line of the viewed text begins, and the limits of its scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/info_text.h"
#include "viewer/line_index.h"

namespace {

TEST(line_index, built_in_text_has_232_lines_of_81_bytes) {
    build_line_index(&text[0][0], sizeof text);
    EXPECT_EQ(lines.end, 231);
    EXPECT_EQ(lines.no_bytes, 18711);
    EXPECT_EQ(lines.line_count, 0);
    EXPECT_EQ(lines.buf_ptr, &text[0][0]);
    for (int k = 0; k <= 231; ++k) ASSERT_EQ(lines.line_ptr[k], 81 * k) << "line " << k;
    EXPECT_EQ(lines.buf_ptr[lines.no_bytes], 3) << "no_bytes is the offset of the end marker";
}

TEST(line_index, every_zero_byte_ends_a_line_and_the_first_3_ends_the_text) {
    const char store[] = "ab\0\0cd\0e\3f\0g";  // the zero after g is the literal's own
    build_line_index(store, sizeof store);
    EXPECT_EQ(lines.end, 3);
    EXPECT_EQ((std::vector<int>(lines.line_ptr, lines.line_ptr + 4)), (std::vector<int>{0, 3, 4, 7}));
    EXPECT_EQ(lines.no_bytes, 8);
}

TEST(line_index, a_store_without_marker_ends_at_its_last_byte) {
    // Exactly sized: a read past the last byte is out of bounds (the sanitizer build sees it).
    std::vector<char> store = {'a', 0, 'b', 0, 'c'};
    build_line_index(store.data(), static_cast<long>(store.size()));
    EXPECT_EQ(lines.no_bytes, 5);
    EXPECT_EQ(lines.end, 2);
    EXPECT_EQ(lines.line_ptr[2], 4);

    std::vector<char> big(70000, 'x');
    build_line_index(big.data(), static_cast<long>(big.size()));
    EXPECT_EQ(lines.no_bytes, max_scan_bytes) << "the scan stops after 65,520 bytes";
    EXPECT_EQ(lines.end, 0);
}

TEST(line_index, a_full_index_ends_the_text_at_its_2000th_line) {
    std::vector<char> store(3000, 0);
    store.push_back(3);
    build_line_index(store.data(), static_cast<long>(store.size()));
    EXPECT_EQ(lines.end, max_lines - 1);
    EXPECT_EQ(lines.line_ptr[max_lines - 1], max_lines - 1);
    EXPECT_EQ(lines.no_bytes, max_lines - 1) << "the text ends at the zero byte that closes line 1999";

    std::vector<char> exact(max_lines - 1, 0);  // 1,999 zero bytes: 2,000 lines, the index just full
    build_line_index(exact.data(), static_cast<long>(exact.size()));
    EXPECT_EQ(lines.end, max_lines - 1);
    EXPECT_EQ(lines.no_bytes, max_lines - 1);
}

TEST(line_index, an_empty_store_is_one_empty_line) {
    build_line_index("", 0);
    EXPECT_EQ(lines.end, 0);
    EXPECT_EQ(lines.line_ptr[0], 0);
    EXPECT_EQ(lines.no_bytes, 0);
}

}  // namespace
