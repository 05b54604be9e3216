// A subcommand (`telvanix determine`, `review`, `limits`) run in-process, as a script runs it: its
// arguments, standard input, and what it wrote to standard output and standard error.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct command_outcome {
    int status;
    std::string out, err;
};

// All that was written to a temporary file, read from its start; the file is closed.
std::string contents(std::FILE* f);

// All that write puts on the stream it is given.
std::string written(const std::function<void(std::FILE*)>& write);

using command_entry = int (*)(int argc, char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);
command_outcome run_command(command_entry command, std::vector<std::string> args,
                            const std::string& input = "");

// The command with these arguments (those after "determine"), input as its standard input.
command_outcome run_determine(std::vector<std::string> args, const std::string& input = "");
