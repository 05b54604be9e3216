// libFuzzer target: the input is a stream of keys typed into the program from the main menu on. Each
// byte is a key; a 0 byte and the byte after it are one extended key (0 and its scan code), as the
// keyboard gives them. After every key the soak's rules must hold; a broken rule aborts with the rule,
// the key index and the screen, and libFuzzer keeps the input that did it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "scratch.h"
#include "soak_driver.h"
#include "toolkit/terminal.h"
#include "worksheet_reset.h"

// Saves land in the scratch directory.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::make("fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_scratch::inside scratch;
    reset_worksheet_state();
    std::size_t at = 0;
    drive_result result = drive([&](screen_kind, int& key) {
        if (at == size) return false;
        key = data[at++];
        if (key == 0 && at < size) key = con::extended(data[at++]);
        return true;
    });
    if (!result.broken.empty()) {
        std::fprintf(stderr, "rule broken after key index %ld:\n%s\n", result.keys - 1,
                     result.broken.c_str());
        std::abort();
    }
    return 0;
}
