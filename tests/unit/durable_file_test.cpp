// The durable file writer at the moments between its steps: the test holds the write at its fsync, the
// last step before the file beside takes its place, and does there what a user or another program might
// do meanwhile (create the target, send a signal, hit the file size limit).
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "session.h"
#include "temp_dir.h"
#include "toolkit/durable_file.h"
#include "toolkit/prompt.h"
#include "toolkit/screen_store.h"

namespace {

std::function<void()> at_fsync;

}  // namespace

// The writer's fsync, with the test's action first. The program's own definition wins over the C
// library's at the link, so the writer calls this one.
extern "C" int fsync(int fd) {
    if (at_fsync) at_fsync();
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

const unsigned char bytes[] = "the record\r\n";
constexpr int count = sizeof bytes - 1;

std::string read_file(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

struct held_write {
    held_write(std::function<void()> action) { at_fsync = std::move(action); }
    ~held_write() { at_fsync = nullptr; }
};

// The status a child process ended with, after body ran in it.
int in_child(const std::function<void()>& body) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(durable_file, a_file_that_appears_during_the_write_is_kept_unless_replacing) {
    temp_dir dir;
    const std::string name = dir.path + "/r.txt";
    {
        held_write hold([&] { std::ofstream(name) << "theirs"; });
        write_outcome o = write_durably(name.c_str(), bytes, count, false);
        EXPECT_EQ(o.status, record_status::exists);
    }
    EXPECT_EQ(read_file(name), "theirs");
    EXPECT_EQ(dir.names(), std::set<std::string>{"r.txt"}) << "no file left beside";

    // Told to replace, the file that was there when the write began is replaced.
    held_write hold([&] { std::ofstream(name) << "theirs again"; });
    EXPECT_EQ(write_durably(name.c_str(), bytes, count, true).status, record_status::written);
    EXPECT_EQ(read_file(name), std::string(reinterpret_cast<const char*>(bytes), count));
}

TEST(durable_file, the_screens_save_asks_before_replacing_a_file_that_appeared_meanwhile) {
    // The name was free when the save began; the file that took it meanwhile is kept on a no, and the
    // save asks for another name.
    session s;
    working_dir dir;
    s.term.type("ws.txt\rNother.txt\r");
    con::gotoxy(1, 25);
    int writes = 0;
    held_write hold([&] {
        if (writes++ == 0) std::ofstream("ws.txt") << "theirs";
    });
    EXPECT_EQ(save_scrn_to_disk(), save_result::saved);
    EXPECT_EQ(read_file("ws.txt"), "theirs");
    EXPECT_EQ(read_file("other.txt").size(), 1968u);
    EXPECT_EQ(dir.names(), (std::set<std::string>{"other.txt", "ws.txt"}));
}

TEST(durable_file, an_ending_signal_during_the_write_removes_the_file_beside) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        temp_dir dir;
        const std::string name = dir.path + "/r.txt";
        int status = in_child([&] {
            signal(sig, SIG_DFL);
            held_write hold([&] { raise(sig); });
            write_durably(name.c_str(), bytes, count, false);
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
            << "ended by the signal, status " << status;
        EXPECT_TRUE(dir.names().empty()) << *dir.names().begin();
    }
}

TEST(durable_file, the_file_size_limit_fails_the_write_with_its_reason) {
    temp_dir dir;
    const std::string name = dir.path + "/r.txt";
    int status = in_child([&] {
        signal(SIGXFSZ, SIG_DFL);
        rlimit none{0, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(3);
        write_outcome o = write_durably(name.c_str(), bytes, count, false);
        _exit(o.status == record_status::write_failed && std::string(reason_of(o)) == "File too large" ? 0
                                                                                                       : 4);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
