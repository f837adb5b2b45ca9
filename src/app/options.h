// The command line of twosets: the program as described takes none, so an option only ever
// answers a question (--help, --version) and never changes what a session does.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace twosets {

struct ProgramOptions {
  // False when the command line was answered (help, version) and the program does not start.
  bool run = true;
  // The exit code when run is false.
  int exitCode = 0;
};

// Reads the arguments after the program name, writes what they ask for to out and a warning for
// anything else to err (which is then ignored, as the program has always ignored it).
ProgramOptions ReadProgramOptions(const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err);

}  // namespace twosets
