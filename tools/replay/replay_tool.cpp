// The command: reads the options and the script, runs the session, writes DIR's files.
#include "replay/replay_tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>

#include "replay/png_file.h"
#include "replay/report.h"
#include "replay/script.h"
#include "replay/session.h"

namespace twosets {
namespace {

namespace fs = std::filesystem;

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

// Reads at most one byte more than the limit, so that an endless input is refused, not read.
bool ReadAll(std::istream& in, std::string& text) {
  char buffer[1 << 16];
  while (text.size() <= kMaxScriptBytes && in.read(buffer, sizeof buffer).gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
  }
  return !in.bad();
}

bool ReadScript(const Options& options, std::istream& in, const std::string& name,
                std::string& text, std::ostream& err) {
  if (options.script == "-") {
    if (!ReadAll(in, text)) {
      err << kToolName << ": " << name << ": cannot read\n";
      return false;
    }
  } else {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(options.script.c_str(), "rb"), &std::fclose);
    if (file == nullptr) {
      err << kToolName << ": " << name << ": " << std::strerror(errno) << "\n";
      return false;
    }
    char buffer[1 << 16];
    size_t got = 0;
    while (text.size() <= kMaxScriptBytes &&
           (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
      text.append(buffer, got);
    }
    if (std::ferror(file.get()) != 0) {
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

bool WriteText(const fs::path& path, const std::string& text, std::ostream& err) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    err << kToolName << ": cannot write " << path.string() << "\n";
    return false;
  }
  return true;
}

bool WriteOutputs(const Options& options, const SessionResult& session, std::ostream& err) {
  const fs::path dir(options.outDir);
  std::vector<std::string> produced = {"report.txt"};
  if (options.trace) produced.push_back("trace.txt");
  for (const ScreenShot& shot : session.shots) produced.push_back(shot.name + ".png");
  for (const char* name : kOutputNames) {
    if (std::find(produced.begin(), produced.end(), name) != produced.end()) continue;
    std::error_code error;
    fs::remove(dir / name, error);
    if (error) {
      err << kToolName << ": cannot remove " << (dir / name).string() << ": " << error.message()
          << "\n";
      return false;
    }
  }
  for (const ScreenShot& shot : session.shots) {
    std::string error;
    if (!WriteScreenPng((dir / (shot.name + ".png")).string(), shot.pixels, error)) {
      err << kToolName << ": cannot write " << error << "\n";
      return false;
    }
  }
  if (!WriteText(dir / "report.txt", ReportText(session.report), err)) return false;
  if (options.trace) {
    std::string trace;
    for (const GraphCall& call : session.trace) (trace += FormatCall(call)) += '\n';
    if (!WriteText(dir / "trace.txt", trace, err)) return false;
  }
  return true;
}

}  // namespace

int RunReplayTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  const std::optional<Options> options = ParseOptions(args, err);
  if (!options) return kExitBadInput;
  if (options->help) {
    out << kUsage << "\n\n" << ScriptSyntax();
    return 0;
  }
  const std::string name = options->script == "-" ? kStandardInputName : options->script;
  std::string text;
  if (!ReadScript(*options, in, name, text, err)) return kExitBadInput;
  const ParsedScript script = ParseScript(text, name);
  if (!script.errors.empty()) {
    for (const std::string& error : script.errors) err << error << "\n";
    return kExitBadInput;
  }

  std::error_code error;
  fs::create_directories(options->outDir, error);
  if (!error && !fs::is_directory(options->outDir, error))
    error = std::make_error_code(std::errc::not_a_directory);
  if (error) {
    err << kToolName << ": cannot use " << options->outDir
        << " as the output directory: " << error.message() << "\n";
    return kExitBadInput;
  }

  const SessionResult session = RunSession(script.actions, options->trace);
  out << session.output;
  if (!WriteOutputs(*options, session, err)) return kExitBadInput;
  if (session.scriptRanOut) {
    const bool onScreen = session.phase >= ProgramPhase::kCircle;
    err << kToolName << ": " << name << " ran out " << (onScreen ? "on " : "during ")
        << PhaseName(session.phase)
        << (onScreen ? " (the program waits for Enter)" : " (a right click ends a set)") << "\n";
  }
  return session.exitCode;
}

}  // namespace twosets
