// `telvanix determine`: the determination of the operating power from the command line, for scripts and
// for the readings a remote-control system logs, beside the full-screen program.
#pragma once

#include <cstdio>

// The subcommand with its arguments (those after the word "determine"). Reads a readings file from in
// when it is named "-", prints the figures to out and every refusal, one line each, to err. Returns the
// exit status: 0 every determination within 90 to 105 %, 3 one outside, 2 usage or refused input, 1 a
// failure to read or write; of several, 1 before 2 before 3.
int determine_command(int argc, char* const* argv, std::FILE* in, std::FILE* out, std::FILE* err);

// The command's synopsis, and its examples: one for each method and one for a readings file.
extern const char* const determine_usage;
extern const char* const determine_examples;
// The one usage line that follows a usage error.
extern const char* const determine_usage_line;
void print_determine_help(std::FILE* out);
