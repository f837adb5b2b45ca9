// The options of twosets: --help and --version answer and end, --record names the session's
// script, --play the script to show; anything else is named and ignored.
#include "app/options.h"

#include "app/usage.h"

#include <string_view>
#include <utility>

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
  ProgramOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool named = false;
    for (auto [name, file] : {std::pair{std::string_view("--record"), &options.recordFile},
                              std::pair{std::string_view("--play"), &options.playFile}}) {
      if (arg != name && !arg.starts_with(std::string(name) + "=")) continue;
      named = true;
      if (arg != name) {
        *file = arg.substr(name.size() + 1);
      } else if (i + 1 < args.size()) {
        *file = args[++i];
      }
      if (file->empty()) {
        err << "twosets: " << name << " needs a FILE (twosets --help lists the options)\n";
        return {.run = false, .exitCode = 2};
      }
    }
    if (named) continue;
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
  return options;
}

}  // namespace twosets
