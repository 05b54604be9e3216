/*
 * Runs a subcommand's entry function in-process, with temporary files as its three streams, and
 * turns what was written to a stream into a string.
 */
#include "command_run.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "cli/determine.h"

std::string contents(std::FILE* f) {
    std::string s;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    std::fclose(f);
    return s;
}

command_outcome run_determine(std::vector<std::string> args, const std::string& input) {
    return run_command(determine_command, std::move(args), input);
}

command_outcome run_command(command_entry command, std::vector<std::string> args, const std::string& input) {
    std::vector<char*> argv;
    // The strings belong to this function's own args, so the pointers stay valid until the command
    // has returned.
    for (std::string& a : args) argv.push_back(a.data());
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    int status = command(static_cast<int>(argv.size()), argv.data(), in, out, err);
    std::fclose(in);
    return {status, contents(out), contents(err)};
}

std::string written(const std::function<void(std::FILE*)>& write) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    write(out);
    std::fclose(out);
    // data and size are settled only once the stream is closed, and the buffer is then the
    // caller's to free.
    std::string s(data, size);
    std::free(data);
    return s;
}
