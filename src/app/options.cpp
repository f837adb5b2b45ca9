// The options of twosets: --help and --version answer and end; anything else is named and ignored.
#include "app/options.h"

#include "app/usage.h"

namespace twosets {

ProgramOptions ReadProgramOptions(const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
  std::vector<std::string> ignored;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << ProgramHelp();
      return {.run = false, .exitCode = 0};
    }
    if (arg == "--version") {
      out << VersionLine("twosets") << "\n";
      return {.run = false, .exitCode = 0};
    }
    ignored.push_back(arg);
  }
  if (!ignored.empty()) {
    // One line for all of them, so that a long command line does not bury the window's output.
    err << "twosets: ignoring " << (ignored.size() == 1 ? "argument" : "arguments");
    for (const std::string& arg : ignored) err << " \"" << arg << "\"";
    err << " (twosets --help lists the options)\n";
  }
  return {};
}

}  // namespace twosets
