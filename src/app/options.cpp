// The options of twosets: --help and --version answer and end; anything else is named and ignored.
#include "app/options.h"

#include "app/usage.h"

namespace twosets {
namespace {

// An answer that cannot be written (a closed or full standard output) is a failure, exit code 2.
ProgramOptions Answer(const std::string& text, std::ostream& out, std::ostream& err) {
  out << text << std::flush;
  if (out) return {.run = false, .exitCode = 0};
  err << "twosets: cannot write to standard output\n";
  return {.run = false, .exitCode = 2};
}

}  // namespace

ProgramOptions ReadProgramOptions(const std::vector<std::string>& args, std::ostream& out,
                                  std::ostream& err) {
  std::vector<std::string> ignored;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      return Answer(ProgramHelp(), out, err);
    }
    if (arg == "--version") {
      return Answer(VersionLine("twosets") + "\n", out, err);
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
