// Saving a finished worksheet where the save cannot succeed, over a file that exists, and to names at
// the edge of what the prompt takes: each is driven through the worksheet's leave sequence, and
// afterwards the worksheet is still there, cell for cell, with every value, ready to be saved again.
// The faults hold for root too, whom permission bits do not stop: a full device, a file size limit, a
// missing directory, a directory, a path through a file, a FIFO, a terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "session.h"
#include "shell/menu.h"
#include "temp_dir.h"
#include "toolkit/screen_store.h"
#include "worksheet_reset.h"
#include "worksheets/worksheet_state.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every worksheet value, to compare before and after the leave sequence.
struct snapshot {
    double numbers[9];
    char ant_kind;
    std::string texts[5];

    static snapshot now() {
        return {{values.nom_power, values.meas_power, values.voltage, values.current, values.input_power,
                 values.f_factor, values.da, values.rf_current, values.rf_resistance},
                values.ant,
                {values.station, values.device, values.r_data, values.factor_src, values.transmitter}};
    }
    bool operator==(const snapshot&) const = default;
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

using script = std::function<void(scripted_terminal&)>;

// One leave with a save to `name`, answered N at the restart question: back at the worksheet's prompt.
// `then` types what follows the name (an answer to the replace question, another name).
void type_leave_saving_to(scripted_terminal& term, const std::string& name, const script& then = {}) {
    term.key(keycode::enter);
    term.type("Y");
    term.type(name);
    term.key(keycode::enter);
    if (then) then(term);
    term.type("N");
}

// What one run shows: the screen as the save question came, the replace question if it came, the pause
// if the program held a failure readable, and the screen as the restart question came.
struct leave_watch {
    std::string rows_before;  // rows 1 to 24 at the first save question
    screen_type cells_before;
    snapshot before{};
    int bells_at_question = -1;
    std::string replace_asked;  // row 25 at the replace question, trimmed
    int replace_cursor = 0;     // the cursor's column then
    int bells_at_replace = -1;
    int name_prompts = 0;  // how often the first save asked for a name
    bool paused = false;
    std::string message;              // row 25 during the pause
    std::string screen_while_paused;  // rows 1 to 25 during the pause, as one string
    int bells_at_pause = -1;
    bool restart_seen = false;
    screen_type cells_at_restart;  // at the first restart question
};

std::string rows_joined(int last) {
    std::string s;
    for (int r = 1; r <= last; ++r) s += session::row(r);
    return s;
}

bool row25_starts(const char* start) { return session::row(25).rfind(start, 0) == 0; }

// Rows 1 to 24, every character and attribute.
bool same_record_rows(const screen_type& a, const screen_type& b) {
    return std::memcmp(a, b, sizeof(scrn_char) * 80 * 24) == 0;
}

// Runs the determination, then a leave that saves to `name` and stays, then a second leave that saves
// to retry.txt and stays again. on_pause runs once, while a failure is held.
leave_watch run_with_save_to(session& s, const std::string& name, const script& then = {},
                             const std::function<void()>& on_pause = {}) {
    leave_watch watch;
    s.term.on_wait = [&] {
        if (watch.bells_at_question < 0 && row25_starts("DO YOU WANT TO SAVE")) {
            watch.rows_before = rows_joined(24);
            std::memcpy(watch.cells_before, *con::screen_addr(), sizeof(screen_type));
            watch.before = snapshot::now();
            watch.bells_at_question = s.term.bells;
        }
        if (watch.bells_at_question < 0 || watch.restart_seen) return;
        if (session::row_trimmed(25) == "SAVE TO <DR:FILENAME.EXT>:") ++watch.name_prompts;
        if (watch.bells_at_replace < 0 && row25_starts("DO YOU WANT TO REPLACE")) {
            watch.replace_asked = session::row_trimmed(25);
            watch.replace_cursor = session::cursor_col();
            watch.bells_at_replace = s.term.bells;
        }
        if (row25_starts("DO YOU REALLY WANT TO RESTART")) {
            watch.restart_seen = true;
            std::memcpy(watch.cells_at_restart, *con::screen_addr(), sizeof(screen_type));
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
        if (on_pause) on_pause();
    };
    type_determination(s.term);
    type_leave_saving_to(s.term, name, then);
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

// The worksheet is still shown with every value, and the values are those of the determination; the
// screen came back from the save exactly as it went in, and the next save records it so.
void expect_worksheet_kept(const leave_watch& watch) {
    ASSERT_GE(watch.bells_at_question, 0) << "the save question never came";
    ASSERT_TRUE(watch.restart_seen) << "the restart question never came";
    EXPECT_TRUE(same_record_rows(watch.cells_at_restart, watch.cells_before))
        << "rows 1 to 24 after the save, every character and attribute";
    EXPECT_EQ(session::row(25).substr(0, 11), "PRESS:  <S>") << "back at the worksheet's prompt";
    EXPECT_EQ(rows_joined(24), watch.rows_before) << "rows 1 to 24, the form and every value in it";
    EXPECT_TRUE(snapshot::now() == watch.before);
    EXPECT_EQ(values.nom_power, 10);
    EXPECT_EQ(values.meas_power, 9.5);
    EXPECT_DOUBLE_EQ(values.f_factor, 0.95);
    EXPECT_EQ(values.da, 1.053);
    EXPECT_EQ(std::string(values.station), "WXYZ        ");
    EXPECT_NE(session::row(6).find("WXYZ"), std::string::npos);
    EXPECT_NE(session::row(16).find("NAUTEL ND10"), std::string::npos);
    EXPECT_NE(session::row(20).find("5.3 percent"), std::string::npos);
    // The kept worksheet saves whole the second time, with nothing of a message in it.
    EXPECT_EQ(read_file("retry.txt"), as_file(watch.rows_before));
}

// A pseudo-terminal's far end stands for a terminal that the save must not write to.
struct pseudo_terminal {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    std::string slave;
    int slave_fd = -1;
    pseudo_terminal() {
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = ptsname(master);
        slave_fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
    }
    ~pseudo_terminal() {
        if (slave_fd >= 0) close(slave_fd);
        if (master >= 0) close(master);
    }
    bool received_nothing() const {
        char byte;
        return read(master, &byte, 1) < 0 && errno == EAGAIN;
    }
};

// An open that waits for ever ends the test instead of hanging it.
struct hang_guard {
    hang_guard() { alarm(20); }
    ~hang_guard() { alarm(0); }
};

struct fault_case {
    std::string what;
    std::string name;
};

TEST(save_faults, a_name_that_cannot_be_written_is_refused_at_once_with_the_bell) {
    pseudo_terminal term;
    ASSERT_GE(term.slave_fd, 0) << "no pseudo-terminal";
    std::vector<fault_case> faults = {
        {"a directory that does not exist", "nodir/ws.txt"},
        {"a directory's own name", "sheets"},
        {"the working directory's own name", "."},
        {"a path through a regular file", "file.txt/x"},
        {"a FIFO with no reader", "pipe"},
        {"a link that loops", "loop"},
        {"a terminal", term.slave},
        {"a link to a terminal", "term"},
        {"a terminal through the process's descriptors", "/proc/self/fd/" + std::to_string(term.slave_fd)},
    };
    int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (tty >= 0) {
        faults.push_back({"the controlling terminal", "/dev/tty"});
        close(tty);
    }
    hang_guard guard;
    for (const fault_case& fault : faults) {
        SCOPED_TRACE(fault.what);
        working_dir dir;
        fs::create_directory("sheets");
        std::ofstream("file.txt") << "kept";
        ASSERT_EQ(mkfifo("pipe", 0666), 0);
        fs::create_symlink("loop", "loop");
        fs::create_symlink(term.slave, "term");
        reset_worksheet_state();
        session s;
        leave_watch watch = run_with_save_to(s, fault.name);
        ASSERT_TRUE(watch.paused) << "the failure was never shown";
        EXPECT_EQ(watch.message.substr(0, 46), "!! CANNOT SAVE TO: " + padded_name(fault.name) + " !!");
        EXPECT_EQ(watch.bells_at_pause, watch.bells_at_question + 1) << "one bell for the failure";
        EXPECT_EQ(watch.screen_while_paused.substr(0, 24 * 80), watch.rows_before)
            << "the worksheet itself is untouched";
        EXPECT_EQ(dir.names(),
                  (std::set<std::string>{"sheets", "file.txt", "pipe", "loop", "term", "retry.txt"}));
        EXPECT_EQ(read_file("file.txt"), "kept");
        EXPECT_TRUE(fs::is_empty("sheets"));
        EXPECT_TRUE(term.received_nothing());
        expect_worksheet_kept(watch);
    }
}

TEST(save_faults, a_full_device_is_shown_at_the_refused_cell_and_then_the_screen_is_as_before) {
    working_dir dir;
    reset_worksheet_state();
    session s;
    // A key typed while the message is held answers nothing: the restart question waits for its own.
    leave_watch watch = run_with_save_to(s, "/dev/full", [](scripted_terminal& t) { t.during_pause({'Y'}); });
    ASSERT_TRUE(watch.paused) << "the failure was never shown";
    EXPECT_EQ(watch.screen_while_paused.substr(0, 24), device_error)
        << "on the first cell, whose byte failed";
    EXPECT_EQ(watch.screen_while_paused.substr(24, 24 * 80 - 24), watch.rows_before.substr(24));
    EXPECT_EQ(watch.bells_at_pause, watch.bells_at_question + 1) << "one bell for the failure";
    EXPECT_EQ(s.term.now_ms, failed_save_hold_ms);
    EXPECT_EQ(dir.names(), (std::set<std::string>{"retry.txt"}));
    expect_worksheet_kept(watch);
}

TEST(save_faults, an_existing_file_is_kept_on_no_and_replaced_whole_on_yes) {
    struct answer_case {
        const char* what;
        script then;  // after the name
        int name_prompts;
        bool replaced;
        std::set<std::string> names;
    };
    const answer_case answers[] = {
        {"no, then no name", [](scripted_terminal& t) { t.type("N\r"); }, 2, false, {"ws.txt", "retry.txt"}},
        {"no, then another name",
         [](scripted_terminal& t) { t.type("nother.txt\r"); },
         2,
         false,
         {"ws.txt", "other.txt", "retry.txt"}},
        {"yes", [](scripted_terminal& t) { t.type("y"); }, 1, true, {"ws.txt", "retry.txt"}},
    };
    for (const answer_case& a : answers) {
        SCOPED_TRACE(a.what);
        working_dir dir;
        std::ofstream("ws.txt") << "kept";
        fs::permissions("ws.txt", fs::perms(0640));
        reset_worksheet_state();
        session s;
        leave_watch watch = run_with_save_to(s, "ws.txt", a.then);
        EXPECT_EQ(watch.replace_asked, "DO YOU WANT TO REPLACE THE EXISTING FILE? <Y>es or <N>o? < >");
        EXPECT_EQ(watch.replace_cursor, 59) << "between the brackets";
        EXPECT_EQ(watch.bells_at_replace, watch.bells_at_question + 1) << "the question rings";
        EXPECT_EQ(watch.name_prompts, a.name_prompts);
        EXPECT_FALSE(watch.paused) << watch.message;
        EXPECT_EQ(dir.names(), a.names);
        EXPECT_EQ(read_file("ws.txt"), a.replaced ? as_file(watch.rows_before) : "kept");
        EXPECT_EQ(fs::status("ws.txt").permissions(), fs::perms(0640)) << "the mode stays the file's";
        if (a.names.count("other.txt")) {
            EXPECT_EQ(read_file("other.txt"), as_file(watch.rows_before));
        }
        expect_worksheet_kept(watch);
    }
}

TEST(save_faults, saving_twice_to_one_name_with_yes_leaves_the_second_screen) {
    working_dir dir;
    reset_worksheet_state();
    session s;
    type_determination(s.term);
    type_leave_saving_to(s.term, "ws.txt");
    s.term.type("SKQRS\r");
    type_leave_saving_to(s.term, "ws.txt", [](scripted_terminal& t) { t.type("Y"); });
    EXPECT_FALSE(s.run(main_menu));
    EXPECT_EQ(dir.names(), (std::set<std::string>{"ws.txt"}));
    EXPECT_EQ(read_file("ws.txt"), as_file(rows_joined(24)));
    EXPECT_NE(session::row(6).find("KQRS"), std::string::npos);
}

TEST(save_faults, a_link_is_followed_and_its_target_replaced_whole) {
    working_dir dir;
    fs::create_directory("records");
    std::ofstream("records/ws.txt") << "kept";
    fs::permissions("records/ws.txt", fs::perms(0600));
    fs::create_symlink("records/ws.txt", "ws.lnk");  // relative to the link's own directory
    fs::create_symlink("ws.lnk", "chain.lnk");
    reset_worksheet_state();
    session s;
    leave_watch watch = run_with_save_to(s, "chain.lnk", [](scripted_terminal& t) { t.type("Y"); });
    EXPECT_GE(watch.bells_at_replace, 0) << "the target exists, so the question came";
    EXPECT_EQ(read_file("records/ws.txt"), as_file(watch.rows_before));
    EXPECT_EQ(fs::status("records/ws.txt").permissions(), fs::perms(0600));
    EXPECT_EQ(fs::read_symlink("chain.lnk"), "ws.lnk");
    EXPECT_EQ(fs::read_symlink("ws.lnk"), "records/ws.txt");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"records", "ws.lnk", "chain.lnk", "retry.txt"}));
    EXPECT_EQ(std::distance(fs::directory_iterator("records"), fs::directory_iterator()), 1);
    expect_worksheet_kept(watch);
}

// Runs body in a child process, whose failures print as they happen; the test fails unless it ends well.
void in_child(const std::function<void()>& body) {
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    std::fflush(stdout);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int parts_before = result.total_part_count();
        body();
        bool failed = false;
        for (int i = parts_before; i < result.total_part_count(); ++i)
            failed |= result.GetTestPartResult(i).failed();
        std::fflush(stdout);
        _exit(failed ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
}

TEST(save_faults, a_file_size_limit_part_way_leaves_the_old_file_whole_and_no_new_one) {
    constexpr rlim_t limit = 1000;  // the record breaks off in row 13, at column 17
    struct limit_case {
        const char* what;
        const char* name;
        bool exists;
    };
    const limit_case cases[] = {{"over an existing file", "ws.txt", true}, {"a new name", "new.txt", false}};
    const std::string old_file(record_bytes, 'o');
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.what);
        working_dir dir;
        if (c.exists) std::ofstream(c.name, std::ios::binary) << old_file;
        in_child([&] {
            rlimit lim;
            getrlimit(RLIMIT_FSIZE, &lim);
            rlimit small = lim;
            small.rlim_cur = limit;
            std::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            reset_worksheet_state();
            session s;
            leave_watch watch = run_with_save_to(
                s, c.name,
                [&](scripted_terminal& t) {
                    if (c.exists) t.type("Y");
                },
                [&] { setrlimit(RLIMIT_FSIZE, &lim); });  // the next save has room again
            ASSERT_TRUE(watch.paused) << "the failure was never shown";
            EXPECT_EQ(watch.screen_while_paused.substr(12 * 80 + 16, 24), device_error)
                << "at the cell whose byte was refused";
            EXPECT_EQ(watch.bells_at_pause, watch.bells_at_question + 1 + (c.exists ? 1 : 0));
            expect_worksheet_kept(watch);
        });
        if (c.exists) {
            EXPECT_EQ(read_file(c.name), old_file) << "the old file is whole";
            EXPECT_EQ(dir.names(), (std::set<std::string>{c.name, "retry.txt"}));
        } else {
            EXPECT_EQ(dir.names(), (std::set<std::string>{"retry.txt"})) << "no partial file";
        }
    }
}

TEST(save_faults, names_at_the_edge_of_the_prompt_are_used_as_typed) {
    const fault_case names[] = {
        {"exactly 24 characters", "abcdefghijklmnopqrstuvwx"},
        {"blanks inside", "WXYZ  power 31 DEC.txt"},
        {"24 characters with blanks inside", "a b c d e f g h i j k.lm"},
    };
    for (const fault_case& name : names) {
        SCOPED_TRACE(name.what);
        working_dir dir;
        reset_worksheet_state();
        session s;
        leave_watch watch = run_with_save_to(s, name.name);
        EXPECT_FALSE(watch.paused) << "a save that works shows no message: " << watch.message;
        EXPECT_EQ(watch.bells_at_replace, -1) << "a new name asks nothing";
        EXPECT_EQ(dir.names(), (std::set<std::string>{name.name, "retry.txt"}));
        EXPECT_EQ(read_file(name.name), as_file(watch.rows_before));
        expect_worksheet_kept(watch);
    }
}

}  // namespace
