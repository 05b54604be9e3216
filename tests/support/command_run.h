// `telvanix determine` run in-process, as a script runs it: its arguments, standard input, and what it
// wrote to standard output and standard error.
#pragma once

#include <string>
#include <vector>

struct command_outcome {
    int status;
    std::string out, err;
};

// The command with these arguments (those after "determine"), input as its standard input.
command_outcome run_determine(std::vector<std::string> args, const std::string& input = "");
