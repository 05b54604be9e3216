// libFuzzer target: the input is a command line for `telvanix determine`, its arguments split at NUL
// bytes. The record, if one is asked for, lands in a scratch directory; a readings file is read from an
// empty standard input. Every message must be one line, a single determination refused gives exactly one,
// and the figures of one that is made are the lines of its method.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "checks.h"
#include "cli/determine.h"
#include "scratch.h"

namespace {

// No argument may name a file outside the scratch directory: a path is made a plain name in it.
std::string contained(std::string arg) {
    for (char& c : arg)
        if (c == '/') c = '_';
    return arg;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_scratch::make("options-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size && args.size() <= 64; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    for (std::string& a : args) a = contained(a);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());

    // Empty, and with a descriptor: a readings file is read from one.
    std::FILE* in = std::fopen("/dev/null", "r");
    if (!in) std::abort();
    fuzz_checks::memory_stream out, err;
    int status;
    {
        fuzz_scratch::inside scratch;
        status = determine_command(static_cast<int>(argv.size()), argv.data(), in, out.file(), err.file());
    }
    std::fclose(in);
    std::string figures = out.text(), messages = err.text();

    int said = fuzz_checks::check_messages(messages);
    bool readings = false;
    for (const std::string& a : args) readings = readings || a.starts_with("--readings");
    if (status < 0 || status > 3) fuzz_checks::broken("an exit status of none of the four", messages);
    if (!readings && status == 2 && said != 1)
        fuzz_checks::broken("a refusal not told in one message", messages);
    if (!readings && (status == 0 || status == 3)) {
        if (said != 0) fuzz_checks::broken("a message beside the figures", messages);
        if (figures.empty() || figures.back() != '\n')
            fuzz_checks::broken("figures without a line end", figures);
    }
    return 0;
}
