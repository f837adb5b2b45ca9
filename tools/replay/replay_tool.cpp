// The command: reads the options and the script, runs the session, writes DIR's files.
#include "replay/replay_tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>

#include "devices/virtual/script.h"
#include "files/output_set.h"
#include "replay/png_file.h"
#include "replay/report.h"
#include "replay/session.h"

namespace twosets {
namespace {

constexpr const char* kToolName = "twosets-replay";
constexpr const char* kUsage = "usage: twosets-replay SCRIPT --out DIR [--trace]";
constexpr const char* kStandardInputName = "<stdin>";
// Every file the tool may write; those a run does not produce are removed, so that DIR never
// mixes this run's results with an earlier one's.
constexpr const char* kOutputNames[] = {"entry.png",    "circle.png",    "nearest.png",
                                        "farthest.png", "centroids.png", "report.txt",
                                        "trace.txt"};

struct Options {
  std::string script;
  std::string outDir;
  bool trace = false;
  bool help = false;
};

// Reads the command line; on a usage error returns nothing after saying what is wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::ostream& err) {
  Options options;
  bool haveScript = false;
  bool haveOut = false;
  bool optionsEnd = false;
  auto fail = [&err](const std::string& message) {
    err << kToolName << ": " << message << "\n" << kUsage << "\n";
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnd && (arg == "--out" || arg.starts_with("--out="))) {
      if (haveOut) return fail("--out given twice");
      if (arg == "--out") {
        if (i + 1 == args.size()) return fail("--out needs a directory");
        options.outDir = args[++i];
      } else {
        options.outDir = arg.substr(6);
      }
      if (options.outDir.empty()) return fail("--out needs a directory");
      haveOut = true;
    } else if (!optionsEnd && arg == "--trace") {
      options.trace = true;
    } else if (!optionsEnd && (arg == "--help" || arg == "-h")) {
      options.help = true;
      return options;
    } else if (!optionsEnd && arg == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      return fail("unknown option \"" + arg + "\"");
    } else {
      if (haveScript) return fail("unexpected argument \"" + arg + "\" (one SCRIPT only)");
      options.script = arg;
      haveScript = true;
    }
  }
  if (!haveScript) return fail("missing SCRIPT");
  if (!haveOut) return fail("missing --out DIR");
  return options;
}

// Each reader takes at most one byte more than the limit, so that an endless input is refused,
// not read.
bool ReadAll(std::istream& in, std::string& text) {
  char buffer[1 << 16];
  while (text.size() <= kMaxScriptBytes && in.read(buffer, sizeof buffer).gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
  }
  return !in.bad();
}

// False with errno set on a read error, which the standard streams would take for the end.
bool ReadAll(std::FILE* file, std::string& text) {
  char buffer[1 << 16];
  size_t got = 0;
  while (text.size() <= kMaxScriptBytes && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
  }
  return std::ferror(file) == 0;
}

bool ReadScript(const Options& options, std::istream& in, const std::string& name,
                std::string& text, std::ostream& err) {
  if (options.script == "-" && (&in != &std::cin || in.bad())) {  // bad: a closed descriptor
    if (!ReadAll(in, text)) {
      err << kToolName << ": " << name << ": cannot read (standard input is closed or failed)\n";
      return false;
    }
  } else if (options.script == "-") {
    if (!ReadAll(stdin, text)) {
      err << kToolName << ": " << name << ": cannot read: " << std::strerror(errno) << "\n";
      return false;
    }
  } else {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(options.script.c_str(), "rb"), &std::fclose);
    if (file == nullptr || !ReadAll(file.get(), text)) {
      err << kToolName << ": " << name << ": " << std::strerror(errno) << "\n";
      return false;
    }
  }
  if (text.size() > kMaxScriptBytes) {
    err << kToolName << ": " << name << ": larger than " << (kMaxScriptBytes >> 20) << " MiB\n";
    return false;
  }
  return true;
}

// The names of kOutputNames that this run does not write.
std::vector<std::string> Unproduced(const Options& options, const SessionResult& session) {
  std::vector<std::string> produced = {"report.txt"};
  if (options.trace) produced.push_back("trace.txt");
  for (const ScreenShot& shot : session.shots) produced.push_back(shot.name + ".png");
  std::vector<std::string> unproduced;
  for (const char* name : kOutputNames) {
    if (std::find(produced.begin(), produced.end(), name) == produced.end()) {
      unproduced.emplace_back(name);
    }
  }
  return unproduced;
}

// The screens and the report join the trace, which the session has written meanwhile.
bool WriteOutputs(const Options& options, const SessionResult& session, OutputSet& outputs,
                  std::ostream& err) {
  for (const ScreenShot& shot : session.shots) {
    std::string bytes;
    std::string error;
    if (!EncodeScreenPng(shot.pixels, bytes, error)) {
      err << kToolName << ": cannot encode " << shot.name << ".png: " << error << "\n";
      return false;
    }
    if (!outputs.Add(shot.name + ".png", bytes)) break;
  }
  if (outputs.Add("report.txt", ReportText(session.report)) &&
      outputs.Commit(Unproduced(options, session))) {
    return true;
  }
  err << kToolName << ": " << outputs.Error() << "\n";
  return false;
}

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
  const std::optional<Options> options = ParseOptions(args, err);
  if (!options) return kExitBadInput;
  if (options->help) {
    out << kUsage << "\n\n" << ScriptSyntax() << std::flush;
    if (!out) {
      err << kToolName << ": cannot write the usage to standard output\n";
      return kExitBadInput;
    }
    return 0;
  }
  const std::string name = options->script == "-" ? kStandardInputName : options->script;
  std::string text;
  if (!ReadScript(*options, in, name, text, err)) return kExitBadInput;
  // A first reading only checks, so that nothing is written for a bad script; the session reads
  // the script again as it goes, and no list of its actions is ever held.
  ScriptReader check(text, name);
  for (UserAction action; check.Next(action);) {
  }
  if (const std::vector<std::string> errors = check.Errors(); !errors.empty()) {
    for (const std::string& error : errors) err << error << "\n";
    return kExitBadInput;
  }

  OutputSet outputs(options->outDir);
  if (!outputs.Open()) {
    err << kToolName << ": " << outputs.Error() << "\n";
    return kExitBadInput;
  }
  // The trace goes straight to its file: it may be far longer than the script.
  TraceSink trace;
  if (options->trace && outputs.Start("trace.txt")) {
    trace = [&outputs](const GraphCall& call) {
      outputs.Write(FormatCall(call)) && outputs.Write("\n");
    };
  }
  ScriptReader reader(text, name);
  const SessionResult session =
      RunSession([&reader](UserAction& action) { return reader.Next(action); }, trace);
  // A reader that has gone away (a closed pipe) changes nothing: the exit code stays the
  // program's.
  out << session.output << std::flush;
  if (!WriteOutputs(*options, session, outputs, err)) return kExitBadInput;
  if (session.scriptRanOut) {
    const bool onScreen = session.phase >= ProgramPhase::kCircle;
    err << kToolName << ": " << name << " ran out " << (onScreen ? "on " : "during ")
        << PhaseName(session.phase)
        << (onScreen ? " (the program waits for Enter)" : " (a right click ends a set)") << "\n";
  }
  return session.exitCode;
}

}  // namespace

int RunReplayTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  try {
    return Run(args, in, out, err);
  } catch (const std::bad_alloc&) {
    // The outputs' temporary files are gone by now; the message needs no memory of its own.
    err << kToolName << ": out of memory\n";
    return kExitBadInput;
  }
}

}  // namespace twosets
