// libFuzzer target: the input is a stream of keys typed into the program from the main menu on. Each
// byte is a key; a 0 byte and the byte after it are one extended key (0 and its scan code), as the
// keyboard gives them. After every key the soak's rules must hold; a broken rule aborts with the rule,
// the key index and the screen, and libFuzzer keeps the input that did it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "soak_driver.h"
#include "toolkit/terminal.h"
#include "worksheet_reset.h"

namespace {

namespace fs = std::filesystem;

// Saves land in a scratch directory of our own, in memory where there is a tmpfs. It is the working
// directory only while an input runs: libFuzzer reads and writes its own files relative to the other.
fs::path scratch, home;

void remove_scratch() {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

void empty_scratch() {
    for (const auto& entry : fs::directory_iterator(scratch)) fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string tmpl = (fs::is_directory("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
                       "/telvanix-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    scratch = tmpl;
    home = fs::current_path();
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fs::current_path(scratch);
    reset_worksheet_state();
    std::size_t at = 0;
    drive_result result = drive([&](screen_kind, int& key) {
        if (at == size) return false;
        key = data[at++];
        if (key == 0 && at < size) key = con::extended(data[at++]);
        return true;
    });
    if (!result.broken.empty()) {
        std::fprintf(stderr, "rule broken after key index %ld:\n%s\n", result.keys - 1, result.broken.c_str());
        std::abort();
    }
    empty_scratch();
    fs::current_path(home);
    return 0;
}
