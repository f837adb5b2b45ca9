// twosets-replay: the program on the virtual device, driven by a script.
#include <iostream>
#include <string>
#include <vector>

#include "files/standard_streams.h"
#include "replay/replay_tool.h"

int main(int argc, char** argv) {
  if (!twosets::GuardStandardStreams()) std::cin.setstate(std::ios::badbit);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return twosets::RunReplayTool(args, std::cin, std::cout, std::cerr);
}
