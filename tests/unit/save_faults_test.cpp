// Saving a finished worksheet where the save cannot succeed, and to names at the edge of what the
// prompt takes: each is driven through the worksheet's leave sequence, and afterwards the worksheet is
// still there with every value, ready to be saved again. The faults hold for root too, whom
// permission bits do not stop: a full device, a missing directory, a directory, a path through a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "session.h"
#include "shell/menu.h"
#include "worksheet_reset.h"
#include "worksheets/worksheet_state.h"

namespace {

namespace fs = std::filesystem;

// A fresh working directory while it lives: the program saves relative to it.
struct temp_dir {
    fs::path path, before;
    temp_dir() : before(fs::current_path()) {
        std::string tmpl = fs::temp_directory_path().string() + "/telvanix-save-XXXXXX";
        path = mkdtemp(tmpl.data());
        fs::current_path(path);
    }
    ~temp_dir() {
        fs::current_path(before);
        fs::remove_all(path);
    }
    std::set<std::string> names() const {
        std::set<std::string> all;
        for (const auto& entry : fs::directory_iterator(path)) all.insert(entry.path().filename());
        return all;
    }
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every worksheet value, to compare before and after the leave sequence.
struct values {
    double numbers[9];
    char ant_kind;
    std::string texts[5];

    static values now() {
        return {{nom_power, meas_power, voltage, current, input_power, f_factor, da, rf_current, rf_resistance},
                ant,
                {station, device, r_data, factor_src, transmitter}};
    }
    bool operator==(const values&) const = default;
};

// The road of one determination in the power-meter worksheet, with every text filled in.
void type_determination(scripted_terminal& term) {
    term.type("1");
    term.type("N10\r");
    term.type("AD");
    term.type("O9.5\r");
    term.type("V5000\r");
    term.type("C2\r");
    term.type("SWXYZ\r");
    term.type("DBIRD 4421\r");
    term.type("TNAUTEL ND10\r");
}

// One leave with a save to `name`, answered N at the restart question: back at the worksheet's prompt.
void type_leave_saving_to(scripted_terminal& term, const std::string& name) {
    term.key(keycode::enter);
    term.type("Y");
    term.type(name);
    term.key(keycode::enter);
    term.type("N");
}

// What one run shows: the screen as the save question came, and, if the program paused after the
// save to keep a failure readable, the screen then.
struct leave_watch {
    std::string rows_before;  // rows 1 to 24 at the first save question
    values before{};
    int bells_at_question = -1;
    bool paused = false;
    std::string message;             // row 25 during the pause
    std::string screen_while_paused; // rows 1 to 25 during the pause, as one string
    int bells_at_pause = -1;
};

std::string rows_joined(int last) {
    std::string s;
    for (int r = 1; r <= last; ++r) s += session::row(r);
    return s;
}

bool row25_starts(const char* start) { return session::row(25).rfind(start, 0) == 0; }

// Runs the determination, then a leave that saves to `name` and stays, then a second leave that saves
// to retry.txt and stays again.
leave_watch run_with_save_to(session& s, const std::string& name) {
    leave_watch watch;
    s.term.on_wait = [&] {
        if (watch.bells_at_question < 0 && row25_starts("DO YOU WANT TO SAVE")) {
            watch.rows_before = rows_joined(24);
            watch.before = values::now();
            watch.bells_at_question = s.term.bells;
        }
    };
    // Every wait hands the screen over, at one of the prompts; a pause after the save does too.
    s.term.on_show = [&] {
        if (watch.bells_at_question < 0 || watch.paused) return;
        if (row25_starts("DO YOU") || row25_starts("SAVE TO") || row25_starts("PRESS:")) return;
        watch.paused = true;
        watch.message = session::row(25);
        watch.screen_while_paused = rows_joined(25);
        watch.bells_at_pause = s.term.bells;
    };
    type_determination(s.term);
    type_leave_saving_to(s.term, name);
    type_leave_saving_to(s.term, "retry.txt");
    EXPECT_FALSE(s.run(main_menu));
    s.term.on_wait = nullptr;
    s.term.on_show = nullptr;
    return watch;
}

// The saved file's bytes for screen rows 1 to 24 given as one string of 1920 characters.
std::string as_file(const std::string& rows) {
    std::string file;
    for (int r = 0; r < 24; ++r) file += rows.substr(r * 80, 80) + "\r\n";
    return file;
}

std::string padded_name(const std::string& name) { return name + std::string(24 - name.size(), ' '); }

// The worksheet is still shown with every value, and the values are those of the determination.
void expect_worksheet_kept(const leave_watch& watch) {
    ASSERT_GE(watch.bells_at_question, 0) << "the save question never came";
    EXPECT_EQ(session::row(25).substr(0, 11), "PRESS:  <S>") << "back at the worksheet's prompt";
    EXPECT_EQ(rows_joined(24).substr(2 * 80), watch.rows_before.substr(2 * 80))
        << "rows 3 to 24, the form and every value in it";
    EXPECT_TRUE(values::now() == watch.before);
    EXPECT_EQ(nom_power, 10);
    EXPECT_EQ(meas_power, 9.5);
    EXPECT_DOUBLE_EQ(f_factor, 0.95);
    EXPECT_EQ(da, 1.053);
    EXPECT_EQ(std::string(station), "WXYZ        ");
    EXPECT_NE(session::row(6).find("WXYZ"), std::string::npos);
    EXPECT_NE(session::row(16).find("NAUTEL ND10"), std::string::npos);
    EXPECT_NE(session::row(20).find("5.3 percent"), std::string::npos);
    // The kept worksheet saves whole the second time.
    std::string retry = read_file("retry.txt");
    EXPECT_EQ(retry.size(), 1968u);
    EXPECT_EQ(retry.substr(2 * 82), as_file(watch.rows_before).substr(2 * 82));
}

struct fault_case {
    const char* what;
    const char* name;
};

TEST(save_faults, a_name_that_cannot_be_opened_is_shown_with_the_bell_and_nothing_is_written) {
    const fault_case faults[] = {
        {"a directory that does not exist", "nodir/ws.txt"},
        {"a directory's own name", "sheets"},
        {"the working directory's own name", "."},
        {"a path through a regular file", "file.txt/x"},
    };
    for (const fault_case& fault : faults) {
        SCOPED_TRACE(fault.what);
        temp_dir dir;
        fs::create_directory("sheets");
        std::ofstream("file.txt") << "kept";
        reset_worksheet_state();
        session s;
        leave_watch watch = run_with_save_to(s, fault.name);
        ASSERT_TRUE(watch.paused) << "the failure was never shown";
        EXPECT_EQ(watch.message.substr(0, 46), "!! CANNOT SAVE TO: " + padded_name(fault.name) + " !!");
        EXPECT_EQ(watch.bells_at_pause, watch.bells_at_question + 1) << "one bell for the failure";
        EXPECT_EQ(watch.screen_while_paused.substr(0, 24 * 80), watch.rows_before)
            << "the worksheet itself is untouched";
        EXPECT_EQ(dir.names(), (std::set<std::string>{"sheets", "file.txt", "retry.txt"}));
        EXPECT_EQ(read_file("file.txt"), "kept");
        EXPECT_TRUE(fs::is_empty("sheets"));
        expect_worksheet_kept(watch);
    }
}

TEST(save_faults, a_full_device_stops_the_save_with_the_bell_and_the_message_in_the_screen_image) {
    temp_dir dir;
    reset_worksheet_state();
    session s;
    leave_watch watch = run_with_save_to(s, "/dev/full");
    ASSERT_TRUE(watch.paused) << "the failure was never shown";
    EXPECT_NE(watch.screen_while_paused.find("!! FILE/DEVICE ERROR !! "), std::string::npos);
    EXPECT_EQ(watch.bells_at_pause, watch.bells_at_question + 1) << "one bell for the failure";
    EXPECT_EQ(dir.names(), (std::set<std::string>{"retry.txt"}));
    expect_worksheet_kept(watch);
}

TEST(save_faults, names_at_the_edge_of_the_prompt_are_used_as_typed) {
    const fault_case names[] = {
        {"exactly 24 characters", "abcdefghijklmnopqrstuvwx"},
        {"blanks inside", "WXYZ  power 31 DEC.txt"},
        {"24 characters with blanks inside", "a b c d e f g h i j k.lm"},
    };
    for (const fault_case& name : names) {
        SCOPED_TRACE(name.what);
        temp_dir dir;
        reset_worksheet_state();
        session s;
        leave_watch watch = run_with_save_to(s, name.name);
        EXPECT_FALSE(watch.paused) << "a save that works shows no message: " << watch.message;
        EXPECT_EQ(dir.names(), (std::set<std::string>{name.name, "retry.txt"}));
        EXPECT_EQ(read_file(name.name), as_file(watch.rows_before));
        expect_worksheet_kept(watch);
    }
}

}  // namespace
