// The twosets-replay command: its options, the script file, and the files it writes.
#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "devices/virtual/script.h"

namespace twosets {

// Bad usage, a bad script, or outputs that cannot be written.
inline constexpr int kExitBadInput = 2;

// Runs the command with its arguments (the program name left out): in serves a SCRIPT of "-",
// out receives the program's standard output, err the tool's messages. Returns the exit code.
int RunReplayTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace twosets
