// vibfrf-lab's command line: the program, its subcommands, and the exit statuses.
#pragma once

namespace vibfrf::lab {

// Parses the command line, runs the subcommand, and returns the exit status: 0 done, 2 a wrong
// command line, 3 an input that cannot be used, 4 an output that cannot be written. Messages go
// to standard error, each naming the file, line or option and the reason.
int run_lab(int argc, const char* const* argv);

}  // namespace vibfrf::lab
