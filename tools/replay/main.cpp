// twosets-replay: the program on the virtual device, driven by a script.
#include <iostream>
#include <string>
#include <vector>

#include "app/usage.h"
#include "files/standard_streams.h"
#include "replay/replay_tool.h"

namespace {

// Whether --version stands among the options: before a "--", and not as the DIR of "--out DIR".
bool AsksVersion(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
    if (args[i] == "--out") {
      ++i;
    } else if (args[i] == "--version") {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!twosets::GuardStandardStreams()) std::cin.setstate(std::ios::badbit);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (AsksVersion(args)) {
    std::cout << twosets::VersionLine("twosets-replay") << "\n" << std::flush;
    if (std::cout) return 0;
    std::cerr << "twosets-replay: cannot write the version to standard output\n";
    return 2;
  }
  return twosets::RunReplayTool(args, std::cin, std::cout, std::cerr);
}
