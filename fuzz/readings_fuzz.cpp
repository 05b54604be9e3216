// libFuzzer target: the input is a readings file, fed from a file in memory (the log reader reads a
// descriptor) to `telvanix determine --readings -`
// for one of the three methods (chosen by the first byte, which also decides whether the DC current comes
// from an option instead of a column). Every message must be one line, and the output must be the input's
// header with the method's figures after it, every row as wide as that header.
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "checks.h"
#include "cli/determine.h"

namespace {

struct setup {
    std::vector<const char*> args;
    int figures;  // how many figures the method's rows carry
};

const setup setups[] = {
    {{"--method", "meter", "--nominal", "10", "--antenna", "da", "--readings", "-"}, 6},
    {{"--method", "rf", "--nominal", "1", "--antenna", "nda", "--readings", "-"}, 7},
    {{"--method", "indirect", "--nominal", "50", "--antenna", "da", "--readings", "-"}, 5},
    {{"--method", "meter", "--nominal", "10", "--antenna", "da", "--current", "2", "--readings", "-"}, 6},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const setup& s = setups[data[0] % (sizeof setups / sizeof setups[0])];
    std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    int fd = memfd_create("readings", 0);
    if (fd < 0) return 0;
    if (write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()) ||
        lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return 0;
    }
    std::FILE* in = fdopen(fd, "r");
    if (!in) {
        close(fd);
        return 0;
    }
    fuzz_checks::memory_stream out, err;
    std::vector<char*> argv;
    for (const char* a : s.args) argv.push_back(const_cast<char*>(a));
    int status = determine_command(static_cast<int>(argv.size()), argv.data(), in, out.file(), err.file());
    std::fclose(in);
    std::string figures = out.text(), messages = err.text();

    fuzz_checks::check_messages(messages);
    if (status < 0 || status > 3) fuzz_checks::broken("an exit status of none of the four", messages);
    std::vector<int> widths = fuzz_checks::csv_widths(figures);
    if (widths.empty()) {
        if (status != 1 && status != 2) fuzz_checks::broken("no header out, and no failure", messages);
        return 0;
    }
    std::string_view input = file;
    if (input.starts_with("\xef\xbb\xbf")) input.remove_prefix(3);
    // Blank lines before the header are skipped, as in any log.
    while (input.starts_with('\n') || input.starts_with('\r')) input.remove_prefix(1);
    if (widths[0] != fuzz_checks::record_width(input) + s.figures)
        fuzz_checks::broken("a header other than the input's with the figures", figures);
    for (int w : widths)
        if (w != widths[0]) fuzz_checks::broken("a row not as wide as the header", figures);
    return 0;
}
