// Turning the bytes terminals send into the PC key codes.
#include <gtest/gtest.h>

#include <string>

#include "platform/keymap.h"
#include "toolkit/terminal.h"

namespace {

using keys::decoded;

decoded decode(const keys::key_decoder& d, const std::string& bytes, bool no_more = false, bool utf8 = true) {
    return d.decode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                    no_more, utf8);
}

struct sequence_case {
    const char* sequence;
    int scan;
};

// The forms xterm, tmux/screen, the Linux console and rxvt send, whatever terminal description is in use.
const sequence_case builtin_forms[] = {
    {"\x1b[1~", keys::home}, {"\x1b[H", keys::home},  {"\x1bOH", keys::home},    {"\x1b[7~", keys::home},
    {"\x1b[4~", keys::end},  {"\x1b[F", keys::end},   {"\x1bOF", keys::end},     {"\x1b[8~", keys::end},
    {"\x1b[5~", keys::pgup}, {"\x1b[6~", keys::pgdn}, {"\x1b[A", keys::up},      {"\x1bOB", keys::down},
    {"\x1b[C", keys::right}, {"\x1bOD", keys::left},  {"\x1b[2~", keys::insert}, {"\x1b[3~", keys::del},
    {"\x1bOP", keys::f1},    {"\x1b[11~", keys::f1},  {"\x1b[[A", keys::f1},     {"\x1b[[E", keys::f5},
    {"\x1b[15~", keys::f5},  {"\x1b[21~", keys::f10}, {"\x1b[23~", keys::f11},   {"\x1b[24~", keys::f12},
};

TEST(keymap, every_common_form_gives_its_extended_key) {
    keys::key_decoder d;
    for (const sequence_case& c : builtin_forms) {
        decoded r = decode(d, c.sequence);
        EXPECT_EQ(r.kind, decoded::complete) << c.sequence + 1;
        EXPECT_EQ(r.key, con::extended(c.scan)) << c.sequence + 1;
        EXPECT_EQ(r.length, static_cast<int>(std::string(c.sequence).size())) << c.sequence + 1;
    }
}

TEST(keymap, a_key_followed_by_more_input_takes_only_its_own_bytes) {
    keys::key_decoder d;
    decoded r = decode(d, "\x1b[5~abc");
    EXPECT_EQ(r.key, con::extended(keys::pgup));
    EXPECT_EQ(r.length, 4);
}

TEST(keymap, a_sequence_from_the_terminal_description_is_added_and_can_replace_a_form) {
    keys::key_decoder d;
    d.add("\x1b[25~", con::extended(keys::f3));
    d.add("\x1b[11~", con::extended(keys::f2));
    d.add("x", con::extended(keys::f4));  // not an escape sequence: skipped
    EXPECT_EQ(decode(d, "\x1b[25~").key, con::extended(keys::f3));
    EXPECT_EQ(decode(d, "\x1b[11~").key, con::extended(keys::f2));
    EXPECT_EQ(decode(d, "x").key, 'x');
}

TEST(keymap, esc_waits_for_the_escape_time_then_stands_alone) {
    keys::key_decoder d;
    EXPECT_EQ(decode(d, "\x1b").kind, decoded::partial);
    decoded r = decode(d, "\x1b", true);
    EXPECT_EQ(r.kind, decoded::complete);
    EXPECT_EQ(r.key, 27);
    EXPECT_EQ(r.length, 1);
}

TEST(keymap, the_start_of_a_longer_sequence_is_partial_until_the_escape_time_is_over) {
    keys::key_decoder d;
    for (const char* start : {"\x1b[", "\x1b[1", "\x1bO", "\x1b[[", "\x1b[1;5"})
        EXPECT_EQ(decode(d, start).kind, decoded::partial) << start + 1;
    // Over: Esc, and the rest is typed text.
    decoded r = decode(d, "\x1b[", true);
    EXPECT_EQ(r.key, 27);
    EXPECT_EQ(r.length, 1);
}

TEST(keymap, alt_with_a_letter_or_digit_gives_the_pc_scan_code) {
    keys::key_decoder d;
    struct {
        const char* bytes;
        int scan;
    } cases[] = {{"\x1bk", 37},
                 {"\x1bK", 37},
                 {"\x1b"
                  "a",
                  30},
                 {"\x1bz", 44},
                 {"\x1b"
                  "1",
                  120},
                 {"\x1b"
                  "0",
                  129}};
    for (auto& c : cases) {
        decoded r = decode(d, c.bytes);
        EXPECT_EQ(r.key, con::extended(c.scan)) << c.bytes + 1;
        EXPECT_EQ(r.length, 2);
    }
    // Esc before anything else is Esc on its own, and the next byte is a key of its own.
    decoded r = decode(d, "\x1b\x1b");
    EXPECT_EQ(r.key, 27);
    EXPECT_EQ(r.length, 1);
}

// A stock xterm sends Meta as the eighth bit: Alt+K is 0xEB, in a UTF-8 locale the character U+00EB
// (c3 ab). Both are Alt+K; the other characters of that range stay characters.
TEST(keymap, alt_k_in_its_8_bit_meta_form_is_alt_k) {
    keys::key_decoder d;
    struct {
        const char* bytes;
        bool utf8;
        int key;
    } cases[] = {
        {"\xeb", false, con::extended(37)},
        {"\xcb", false, con::extended(37)},
        {"\xc3\xab", true, con::extended(37)},
        {"\xc3\x8b", true, con::extended(37)},
        {"\xea", false, 0xEA},
        {"\xc3\xaa", true, 0x88},  // ê, the 8-bit form of j
    };
    for (auto& c : cases) {
        decoded r = decode(d, c.bytes, false, c.utf8);
        EXPECT_EQ(r.kind, decoded::complete) << c.bytes;
        EXPECT_EQ(r.key, c.key) << c.bytes;
        EXPECT_EQ(r.length, static_cast<int>(std::string(c.bytes).size())) << c.bytes;
    }
}

// The keys the terminal description names are added from its capabilities; a missing one adds nothing.
TEST(keymap, keys_the_terminal_description_names_are_added_by_capability) {
    keys::key_decoder d;
    d.add_described_keys([](const char* capability) -> const char* {
        const std::string name = capability;
        if (name == "kf1") return "\x1b[99~";
        if (name == "kcuu1") return "\x1b[90~";
        return nullptr;
    });
    EXPECT_EQ(decode(d, "\x1b[99~").key, con::extended(keys::f1));
    EXPECT_EQ(decode(d, "\x1b[90~").key, con::extended(keys::up));
    EXPECT_EQ(decode(d, "\x1b[A").key, con::extended(keys::up)) << "the built-in forms stay";
}

TEST(keymap, a_control_sequence_of_an_unknown_key_is_dropped_whole) {
    keys::key_decoder d;
    for (const char* s : {"\x1b[1;5A", "\x1b[15;2~", "\x1bOM", "\x1b[200~"}) {
        decoded r = decode(d, s);
        EXPECT_EQ(r.kind, decoded::ignored) << s + 1;
        EXPECT_EQ(r.length, static_cast<int>(std::string(s).size())) << s + 1;
    }
}

TEST(keymap, plain_bytes_give_the_pc_codes) {
    keys::key_decoder d;
    struct {
        char byte;
        int key;
    } cases[] = {{'\r', 13}, {'\n', 10}, {'\x7f', 8}, {'\b', 8}, {'a', 'a'}, {'~', '~'}, {'\t', 9}};
    for (auto& c : cases) {
        decoded r = decode(d, std::string(1, c.byte));
        EXPECT_EQ(r.key, c.key) << int(c.byte);
        EXPECT_EQ(r.length, 1);
    }
}

TEST(keymap, a_character_outside_ascii_is_one_code_of_128_or_more) {
    keys::key_decoder d;
    struct {
        const char* bytes;
        int key;
    } cases[] = {
        {"\xc3\xa9", 0x82},          // é, in code page 437
        {"\xe2\x82\xac", 0xFE},      // €, which the code page lacks
        {"\xf0\x9f\x93\xbb", 0xFE},  // a radio, four bytes
        {"\x80", 0xFE},              // a stray continuation byte
    };
    for (auto& c : cases) {
        decoded r = decode(d, c.bytes);
        EXPECT_EQ(r.kind, decoded::complete);
        EXPECT_EQ(r.key, c.key);
        EXPECT_EQ(r.length, static_cast<int>(std::string(c.bytes).size()));
    }
    EXPECT_EQ(decode(d, "\xe2\x82").kind, decoded::partial);
    EXPECT_EQ(decode(d, "\xe2\x82", true).length, 2);
    // Outside a UTF-8 locale each byte is a code of its own.
    decoded r = decode(d, "\xc3\xa9", false, false);
    EXPECT_EQ(r.key, 0xC3);
    EXPECT_EQ(r.length, 1);
}

}  // namespace
