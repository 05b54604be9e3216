// Keeping, restoring and exporting the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "session.h"
#include "temp_dir.h"
#include "toolkit/prompt.h"
#include "toolkit/screen_store.h"

namespace {

// Binary mode keeps the CR LF pairs that the size and content checks count. A file that cannot be
// opened reads as an empty string, so a missing record fails the comparison instead of stopping
// the test.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A screen with something in every row, a reverse cell and a code page 437 byte.
void paint_sample() {
    for (int r = 1; r <= 25; ++r) {
        con::gotoxy(1, r);
        con::printf("row %02d", r);
    }
    // Column 80 of row 24 is the last cell a save records, so a record cut short by even one cell
    // loses this byte.
    con::gotoxy(80, 24);
    con::printf("\xb1");
    con::gotoxy(40, 7);
    rev_printf("REV");
    con::gotoxy(1, 25);
}

// Built from the screen as it stands at the call, so call it before the save. Each row gives 80
// characters and a CR LF: 24 x 82 = 1968 bytes.
std::string expected_file() {
    std::string want;
    for (int r = 1; r <= 24; ++r) want += session::row(r) + "\r\n";
    return want;
}

// The keys are queued before the call because save_scrn_to_disk reads the name itself while it
// runs. The cursor goes to the start of row 25 first, where the tests look for the prompt.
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
    // An attribute other than the normal 0x07, so a restore that brought back only the characters
    // would fail the comparison.
    con::textattr(0xF0);
    con::cputs("<S>");
    con::textattr(0x07);
    screen_type before;
    std::memcpy(before, *con::screen_addr(), sizeof before);
    // Away from column 1, so that the check after the push sees the cursor really move.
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
    working_dir dir;
    paint_sample();
    // Taken before the save, so the file is compared with the screen that went in.
    std::string want = expected_file();
    std::string name = "ws.txt";
    EXPECT_EQ(save_as(s, name), save_result::saved);
    std::string got = read_file(name);
    EXPECT_EQ(got.size(), 1968u);
    EXPECT_EQ(got, want);
    // Row 24 starts after 23 rows of 82 bytes, and column 80 is 79 further on: offset 1965, just
    // before the final CR LF. The cast is needed because a signed char would hold 0xB1 as a
    // negative number.
    EXPECT_EQ(static_cast<unsigned char>(got[82 * 23 + 79]), 0xB1);
    EXPECT_EQ(s.term.bells, 0);
    EXPECT_EQ(s.term.now_ms, 0u) << "a good save goes straight on";
    EXPECT_EQ(con::wherex(), 80);
    EXPECT_EQ(con::wherey(), 24);
    EXPECT_EQ(s.row_trimmed(25), "") << "the name prompt is cleared before the write";
}

TEST(screen_store, prompt_in_normal_video_and_cancel_writes_nothing) {
    struct cancel_case {
        std::string typed;  // before the last key
        int last;
        std::string row25;  // what stays on the command line
    };
    // Three ways to cancel: Enter on an empty name, Esc after a name was typed, and Enter on a
    // name that begins with a blank.
    const cancel_case cases[] = {
        {"", keycode::enter, "SAVE TO <DR:FILENAME.EXT>:"},
        {"never", keycode::esc, "SAVE TO <DR:FILENAME.EXT>: never"},
        {" never", keycode::enter, "SAVE TO <DR:FILENAME.EXT>:  never"},
    };
    working_dir dir;
    for (const cancel_case& c : cases) {
        session s;
        s.term.type(c.typed);
        s.term.key(c.last);
        con::gotoxy(1, 25);
        EXPECT_EQ(save_scrn_to_disk(), save_result::cancelled) << c.typed;
        EXPECT_EQ(s.row_trimmed(25), c.row25);
        EXPECT_EQ(s.attr(1, 25), 0x07) << "the name prompt is in normal video";
        EXPECT_EQ(s.term.bells, 0);
        // access returns 0 only if the file is there, so the name typed before Esc must not have
        // been created.
        EXPECT_NE(access("never", F_OK), 0);
    }
}

TEST(screen_store, a_name_of_24_characters_is_used_whole_and_the_25th_key_rings) {
    session s;
    working_dir dir;
    // With the y added below, 25 keys arrive: the last one rings and is dropped, and the file
    // carries the first 24.
    std::string name = "abcdefghijklmnopqrstuvwx";  // 24
    EXPECT_EQ(save_as(s, name + "y"), save_result::saved);
    EXPECT_EQ(s.term.bells, 1);
    EXPECT_EQ(read_file(name).size(), 1968u);
}

// What a failed save shows while it holds its message, and what it leaves afterwards.
struct failed_save {
    save_result result;
    std::string held;            // rows 1 to 25 while the message is held, as one string
    std::string held_attrs_r1;   // the attributes of row 1's first 24 cells then
    unsigned long long held_ms;  // the time the message was held
    // The session's running total, not this save's own count: a second failure in the same session
    // gives 2.
    int bells;
};

failed_save save_failing(session& s, const std::string& name) {
    failed_save f{};
    // Each show overwrites the last capture, so what remains is the screen at the final show,
    // while the message stood.
    s.term.on_show = [&] {
        f.held.clear();
        for (int r = 1; r <= 25; ++r) f.held += s.row(r);
        f.held_attrs_r1 = s.attrs(1, 1, 24);
    };
    unsigned long long start = s.term.now_ms;
    f.result = save_as(s, name);
    f.held_ms = s.term.now_ms - start;  // the last show handed over the held screen
    f.bells = s.term.bells;
    // The hook holds a reference to the local f, so it must be gone before this function returns.
    s.term.on_show = nullptr;
    return f;
}

TEST(screen_store, a_failure_is_held_readable_then_the_screen_is_as_before) {
    session s;
    paint_sample();
    con::gotoxy(1, 25);
    screen_type before;
    std::memcpy(before, *con::screen_addr(), sizeof before);

    failed_save open = save_failing(s, "/no/such/dir/x.txt");
    EXPECT_EQ(open.result, save_result::failed);
    // Row 25 starts at 24 x 80. The message is 19 characters of text, the name padded to 24, and 3
    // to close: 46.
    EXPECT_EQ(open.held.substr(24 * 80, 46), "!! CANNOT SAVE TO: /no/such/dir/x.txt       !!");
    EXPECT_EQ(open.held.substr(0, 24 * 80).find("!!"), std::string::npos) << "the record rows stay clean";
    EXPECT_EQ(open.held_ms, failed_save_hold_ms);
    EXPECT_EQ(open.bells, 1);
    // The comparison takes in row 25 too, so both the prompt and the message must be gone.
    EXPECT_EQ(std::memcmp(before, *con::screen_addr(), sizeof before), 0);
    EXPECT_EQ(con::wherex(), 1);
    EXPECT_EQ(con::wherey(), 25);

    // The device refuses the first byte: the message stands on its cell, in the attributes it covers.
    failed_save full = save_failing(s, "/dev/full");
    EXPECT_EQ(full.result, save_result::failed);
    EXPECT_EQ(full.held.substr(0, 24), device_error);
    // The right-hand side is read after the restore, so equal attributes mean the message changed
    // only the characters of the cells it covered.
    EXPECT_EQ(full.held_attrs_r1, s.attrs(1, 1, 24));
    EXPECT_EQ(full.held_ms, failed_save_hold_ms);
    EXPECT_EQ(full.bells, 2);
    EXPECT_EQ(std::memcmp(before, *con::screen_addr(), sizeof before), 0)
        << "every cell and attribute as before the save";
    EXPECT_EQ(con::wherex(), 1);
    EXPECT_EQ(con::wherey(), 25);
}

TEST(screen_store, a_character_device_receives_the_bytes) {
    session s;
    EXPECT_EQ(save_as(s, "/dev/null"), save_result::saved);
    // No bell also means no replace question, though the device already exists.
    EXPECT_EQ(s.term.bells, 0);
}

// The record as the command line writes it: no prompt, no screen, only the file rules.
TEST(screen_store, the_record_written_durably_keeps_an_existing_file_unless_told_to_replace) {
    namespace fs = std::filesystem;
    session s;
    working_dir dir;
    unsigned char record[record_bytes];
    // A repeating alphabet makes lost or shifted bytes show up in the comparison.
    for (int i = 0; i < record_bytes; ++i) record[i] = static_cast<unsigned char>('a' + i % 26);
    const std::string whole(reinterpret_cast<const char*>(record), record_bytes);
    std::ofstream("old.txt") << "kept";
    fs::create_directory("sheets");
    fs::create_symlink("made.txt", "new.lnk");  // nothing there yet

    struct write_case {
        const char* name;
        bool replace;
        record_status want;
        const char* file;     // the file to look at afterwards, or nullptr
        std::string content;  // what it holds then
    };
    // The order matters, since all cases share one directory. The first save through new.lnk
    // creates made.txt, so the second finds it there and is refused; old.txt is refused before it
    // is replaced, and old.txt/x needs it to be a regular file.
    const write_case cases[] = {
        {"new.txt", false, record_status::written, "new.txt", whole},
        {"old.txt", false, record_status::exists, "old.txt", "kept"},
        {"old.txt", true, record_status::written, "old.txt", whole},
        {"new.lnk", false, record_status::written, "made.txt", whole},
        {"new.lnk", false, record_status::exists, "made.txt", whole},
        {"nodir/x.txt", true, record_status::cannot_open, nullptr, ""},
        {"sheets", true, record_status::cannot_open, nullptr, ""},
        {"old.txt/x", true, record_status::cannot_open, nullptr, ""},
        {"", true, record_status::cannot_open, nullptr, ""},
        {"/dev/full", false, record_status::write_failed, nullptr, ""},
        {"/dev/null", false, record_status::written, nullptr, ""},
    };
    for (const write_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.replace ? ", replacing" : ""));
        EXPECT_EQ(write_durably(c.name, record, record_bytes, c.replace).status, c.want);
        if (c.file) {
            EXPECT_EQ(read_file(c.file), c.content);
        }
    }
    // Every entry is listed, so a leftover temporary file under any name would break the match.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"made.txt", "new.lnk", "new.txt", "old.txt", "sheets"}))
        << "no temporary file is left beside them";
    EXPECT_TRUE(fs::is_symlink("new.lnk")) << "the link stays a link";
    EXPECT_EQ(s.term.bells, 0);
    // A blank screen reads as 25 empty lines, so a single character shown anywhere would fail
    // this.
    EXPECT_EQ(s.screen_text(), std::string(25, '\n')) << "nothing is shown";
}

}  // namespace
