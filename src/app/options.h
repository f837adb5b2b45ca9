// The command line of twosets: the program as described takes none, so an option only answers a
// question (--help, --version), keeps a record of the session (--record) or shows a recorded one
// (--play), and never changes what a session does.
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
  // Where the session is recorded as a replay script; empty: nowhere.
  std::string recordFile{};
  // A recording or a script to show in the window at its pace instead of a session; empty: none.
  std::string playFile{};
};

// Reads the arguments after the program name, writes what they ask for to out and a warning for
// anything else to err (which is then ignored, as the program has always ignored it). A
// --record or --play without its FILE is a usage error: exit code 2.
ProgramOptions ReadProgramOptions(const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err);

}  // namespace twosets
