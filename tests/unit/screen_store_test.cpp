// Keeping, restoring and exporting the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "session.h"
#include "toolkit/prompt.h"
#include "toolkit/screen_store.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fresh directory that is the working directory while it lives: names typed at the save prompt
// are short and relative, as a user types them.
struct temp_dir {
    std::string path;
    temp_dir() {
        char tmpl[] = "/tmp/telvanix-test-XXXXXX";
        path = mkdtemp(tmpl);
        if (chdir(path.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path;
    }
    ~temp_dir() {
        if (chdir("/") != 0) ADD_FAILURE();
        std::system(("rm -rf '" + path + "'").c_str());
    }
};

// A screen with something in every row, a reverse cell and a code page 437 byte.
void paint_sample() {
    for (int r = 1; r <= 25; ++r) {
        con::gotoxy(1, r);
        con::printf("row %02d", r);
    }
    con::gotoxy(80, 24);
    con::printf("\xb1");
    con::gotoxy(40, 7);
    rev_printf("REV");
    con::gotoxy(1, 25);
}

std::string expected_file() {
    std::string want;
    for (int r = 1; r <= 24; ++r) want += session::row(r) + "\r\n";
    return want;
}

save_result save_as(session& s, const std::string& name) {
    s.term.type(name);
    s.term.key(keycode::enter);
    con::gotoxy(1, 25);
    return save_scrn_to_disk();
}

TEST(screen_store, pop_restores_every_character_and_attribute) {
    session s;
    paint_sample();
    con::gotoxy(1, 6);
    con::textattr(0xF0);
    con::cputs("<S>");
    con::textattr(0x07);
    screen_type before;
    std::memcpy(before, *con::screen_addr(), sizeof before);
    con::gotoxy(9, 9);
    push_scrn();
    EXPECT_EQ(con::wherex(), 1) << "the push makes the whole screen the window";
    con::clrscr();
    con::printf("the viewer was here");
    pop_scrn();
    EXPECT_EQ(std::memcmp(before, *con::screen_addr(), sizeof before), 0);
    pop_scrn();
    EXPECT_EQ(std::memcmp(before, *con::screen_addr(), sizeof before), 0) << "pop can be repeated";
}

TEST(screen_store, save_writes_rows_1_to_24_as_1968_bytes) {
    session s;
    temp_dir dir;
    paint_sample();
    std::string want = expected_file();
    std::string name = "ws.txt";
    EXPECT_EQ(save_as(s, name), save_result::saved);
    std::string got = read_file(name);
    EXPECT_EQ(got.size(), 1968u);
    EXPECT_EQ(got, want);
    EXPECT_EQ(static_cast<unsigned char>(got[82 * 23 + 79]), 0xB1);
    EXPECT_EQ(s.term.bells, 0);
    EXPECT_EQ(con::wherex(), 80);
    EXPECT_EQ(con::wherey(), 24);
    EXPECT_EQ(s.row_trimmed(25), "") << "the name prompt is cleared before the write";

    // Saving again to the same name leaves one file with the second screen.
    con::gotoxy(1, 1);
    con::printf("second");
    want = expected_file();
    EXPECT_EQ(save_as(s, name), save_result::saved);
    EXPECT_EQ(read_file(name), want);
}

TEST(screen_store, prompt_in_normal_video_and_cancel_writes_nothing) {
    struct cancel_case {
        std::string typed;  // before the last key
        int last;
        std::string row25;  // what stays on the command line
    };
    const cancel_case cases[] = {
        {"", keycode::enter, "SAVE TO <DR:FILENAME.EXT>:"},
        {"never", keycode::esc, "SAVE TO <DR:FILENAME.EXT>: never"},
        {" never", keycode::enter, "SAVE TO <DR:FILENAME.EXT>:  never"},
    };
    temp_dir dir;
    for (const cancel_case& c : cases) {
        session s;
        s.term.type(c.typed);
        s.term.key(c.last);
        con::gotoxy(1, 25);
        EXPECT_EQ(save_scrn_to_disk(), save_result::cancelled) << c.typed;
        EXPECT_EQ(s.row_trimmed(25), c.row25);
        EXPECT_EQ(s.attr(1, 25), 0x07) << "the name prompt is in normal video";
        EXPECT_EQ(s.term.bells, 0);
        EXPECT_NE(access("never", F_OK), 0);
    }
}

TEST(screen_store, a_name_of_24_characters_is_used_whole_and_the_25th_key_rings) {
    session s;
    temp_dir dir;
    std::string name = "abcdefghijklmnopqrstuvwx";  // 24
    EXPECT_EQ(save_as(s, name + "y"), save_result::saved);
    EXPECT_EQ(s.term.bells, 1);
    EXPECT_EQ(read_file(name).size(), 1968u);
}

TEST(screen_store, open_failure_names_the_whole_24_character_buffer) {
    session s;
    paint_sample();
    EXPECT_EQ(save_as(s, "/no/such/dir/x.txt"), save_result::failed);
    EXPECT_EQ(s.row(25).substr(0, 46), "!! CANNOT SAVE TO: /no/such/dir/x.txt       !!");
    EXPECT_EQ(s.attr(1, 25), 0x07);
    EXPECT_EQ(s.term.bells, 1);
}

TEST(screen_store, write_failure_shows_in_the_screen_image_with_the_bell) {
    session s;
    paint_sample();
    EXPECT_EQ(save_as(s, "/dev/full"), save_result::failed);
    // The first row fails: the message starts on its last cell and runs on into row 2.
    EXPECT_EQ(s.ch(80, 1), '!');
    EXPECT_EQ(s.row(2).substr(0, 23), "! FILE/DEVICE ERROR !! ");
    EXPECT_EQ(s.term.bells, 1);
}

TEST(screen_store, a_character_device_receives_the_bytes) {
    session s;
    EXPECT_EQ(save_as(s, "/dev/null"), save_result::saved);
    EXPECT_EQ(s.term.bells, 0);
}

}  // namespace
