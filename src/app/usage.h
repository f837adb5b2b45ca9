// The words that tell a user how to start and work TwoSets: the keys and mouse, the help text.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace twosets {

// One input of the program and what it does, as the README's keys table lists it.
struct InputHelp {
  std::string_view input;
  std::string_view effect;
};

// The keys and mouse buttons, in the order a session meets them.
std::span<const InputHelp> KeysAndMouse();

// The text of `twosets --help`.
std::string ProgramHelp();

// The line of `--version` for a program of TwoSets, e.g. "twosets 1.0.0".
std::string VersionLine(std::string_view programName);

}  // namespace twosets
