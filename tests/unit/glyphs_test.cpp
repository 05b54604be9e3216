// Code page 437 as the terminal shows it.
#include <gtest/gtest.h>

#include <set>

#include "platform/glyphs.h"

namespace {

TEST(glyphs, the_viewers_glyphs_show_as_their_unicode_characters) {
    EXPECT_EQ(glyphs::cp437[0xB1], U'\u2592');
    EXPECT_EQ(glyphs::cp437[0x18], U'\u2191');
    EXPECT_EQ(glyphs::cp437[0x19], U'\u2193');
    EXPECT_EQ(glyphs::cp437[0xC4], U'\u2500');
    EXPECT_EQ(glyphs::cp437[0x00], U' ');
    for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(glyphs::cp437[b], static_cast<char32_t>(b));
}

// Two bytes with one glyph could not both map back, so from_unicode depends on the glyphs being
// distinct.
TEST(glyphs, every_upper_byte_has_a_glyph_of_its_own_that_maps_back) {
    std::set<char32_t> seen;
    for (int b = 0x80; b < 256; ++b) {
        char32_t g = glyphs::cp437[b];
        // The bound includes 0xA0 itself, the no-break space, which code page 437 has at byte
        // 0xFF.
        EXPECT_GE(g, 0xA0u) << b;  // never a control character or plain ASCII
        EXPECT_TRUE(seen.insert(g).second) << "byte " << b << " shares its glyph";
        EXPECT_EQ(glyphs::from_unicode(g), b);
    }
    // 0 is the answer for a character that has no byte.
    EXPECT_EQ(glyphs::from_unicode(U'\u20AC'), 0);  // the euro sign is not in the code page
}

TEST(glyphs, the_ascii_stand_ins_are_printable_and_never_a_question_mark) {
    for (int b = 0; b < 256; ++b) {
        char c = glyphs::ascii_stand_in(static_cast<unsigned char>(b));
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
        if (b != '?') {
            EXPECT_NE(c, '?') << b;
        }
    }
    EXPECT_EQ(glyphs::ascii_stand_in(0x18), '^');
    EXPECT_EQ(glyphs::ascii_stand_in(0x19), 'v');
    EXPECT_EQ(glyphs::ascii_stand_in(0xB1), '#');
    EXPECT_EQ(glyphs::ascii_stand_in('A'), 'A');
}

}  // namespace
