// The command line of twosets: what answers and ends, what is ignored with one warning, the help.
#include "app/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/usage.h"
#include "app/version.h"

namespace twosets {
namespace {

// Calls ReadProgramOptions with lists of arguments and checks the returned options together with
// all that was written. String streams take the place of standard output and standard error, so a
// stray message on either one fails a test. The tables cover answers, ignored arguments and the
// options that take a file; the last test reads the help text itself and holds it against the list
// of keys and mouse inputs.
struct OptionsCase {
  const char* name;
  std::vector<std::string> args;
  // False when the program has given its answer and must end without opening a session.
  bool run;
  const char* outStart;  // what standard output begins with ("" : nothing written)
  const char* err;       // standard error, whole
};

const OptionsCase kOptions[] = {
    {"bare", {}, true, "", ""},
    {"help", {"--help"}, false, "usage: twosets", ""},
    {"short help", {"-h"}, false, "usage: twosets", ""},
    {"version", {"--version"}, false, "twosets ", ""},
    {"the first answer wins", {"--version", "--help"}, false, "twosets ", ""},
    {"help after an ignored argument", {"x", "--help"}, false, "usage: twosets", ""},
    {"one ignored",
     {"--fast"},
     true,
     "",
     "twosets: ignoring argument \"--fast\" (twosets --help lists the options)\n"},
    {"several ignored, one line",
     {"a", "b c", ""},
     true,
     "",
     "twosets: ignoring arguments \"a\" \"b c\" \"\" (twosets --help lists the options)\n"},
};

TEST(ReadProgramOptions, AnswersOrIgnores) {
  for (const OptionsCase& c : kOptions) {
    SCOPED_TRACE(c.name);
    std::ostringstream out, err;
    const ProgramOptions options = ReadProgramOptions(c.args, out, err);
    EXPECT_EQ(options.run, c.run);
    // Ignored arguments are no error: the exit code stays 0 in each of these cases.
    EXPECT_EQ(options.exitCode, 0);
    // Any text starts with "", so starts_with would accept stray output here; an empty expectation
    // needs the exact comparison.
    if (*c.outStart == '\0') {
      EXPECT_EQ(out.str(), "");
    } else {
      EXPECT_TRUE(out.str().starts_with(c.outStart)) << out.str();
    }
    EXPECT_EQ(err.str(), c.err);
  }
}

// The option takes the next argument whatever it looks like, so "--record --help" records to a
// file named "--help" and prints no help. A missing name and an empty one, as in "--record=", are
// both refused with exit code 2.
TEST(ReadProgramOptions, RecordTakesItsFileInEitherForm) {
  struct Case {
    std::vector<std::string> args;
    bool run;
    int exitCode;
    const char* file;
    const char* err;
  };
  const Case cases[] = {
      {{"--record", "s.txt"}, true, 0, "s.txt", ""},
      {{"--record=s.txt"}, true, 0, "s.txt", ""},
      {{"--record", "--help"}, true, 0, "--help", ""},  // a FILE may begin with "-"
      {{"x", "--record", "a b"},
       true,
       0,
       "a b",
       "twosets: ignoring argument \"x\" (twosets --help lists the options)\n"},
      {{"--record"},
       false,
       2,
       "",
       "twosets: --record needs a FILE (twosets --help lists the options)\n"},
      {{"--record="},
       false,
       2,
       "",
       "twosets: --record needs a FILE (twosets --help lists the options)\n"},
  };
  for (const Case& c : cases) {
    // These cases have no name, so a failure is labelled with its arguments.
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::ostringstream out, err;
    const ProgramOptions options = ReadProgramOptions(c.args, out, err);
    EXPECT_EQ(options.run, c.run);
    EXPECT_EQ(options.exitCode, c.exitCode);
    EXPECT_EQ(options.recordFile, c.file);
    EXPECT_EQ(err.str(), c.err);
    // Holds for the refused cases too: the complaint goes to standard error only.
    EXPECT_EQ(out.str(), "");
  }
}

TEST(ReadProgramOptions, PlayTakesItsFileInEitherForm) {
  const std::vector<std::string> forms[] = {{"--play", "s.txt"}, {"--play=s.txt"}};
  for (const std::vector<std::string>& args : forms) {
    std::ostringstream out, err;
    const ProgramOptions options = ReadProgramOptions(args, out, err);
    EXPECT_TRUE(options.run);
    EXPECT_EQ(options.playFile, "s.txt");
    // The two file options must not fill each other's field.
    EXPECT_EQ(options.recordFile, "");
  }
  // Fresh streams, so that the exact comparison of the error text sees this call alone.
  std::ostringstream out, err;
  const ProgramOptions missing = ReadProgramOptions({"--play"}, out, err);
  EXPECT_FALSE(missing.run);
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(err.str(), "twosets: --play needs a FILE (twosets --help lists the options)\n");
}

TEST(ReadProgramOptions, VersionIsTheProjects) {
  std::ostringstream out, err;
  ReadProgramOptions({"--version"}, out, err);
  // The whole output is compared, so the version line must end in one newline with nothing after
  // it.
  EXPECT_EQ(out.str(), "twosets " + std::string(kVersion) + "\n");
}

// The help fits a terminal, and its wrapping loses no word of any input's effect.
TEST(ReadProgramOptions, AnAnswerThatCannotBeWrittenExitsWithTwo) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    std::ostringstream out, err;
    // With badbit set each write to the stream fails, and the answer is lost. That must show in
    // the exit code, since a script reading the output could not tell otherwise.
    out.setstate(std::ios::badbit);  // as a full or closed standard output leaves it
    const ProgramOptions options = ReadProgramOptions({option}, out, err);
    EXPECT_FALSE(options.run);
    EXPECT_EQ(options.exitCode, 2);
    EXPECT_EQ(err.str(), "twosets: cannot write to standard output\n");
  }
}

TEST(ProgramHelp, ListsEveryInputWithinEightyColumns) {
  // The text is read twice: by lines for the width, where 79 characters leave the last of 80
  // columns free, and by words for the content.
  const std::string help = ProgramHelp();
  std::istringstream lines(help);
  std::string line;
  while (std::getline(lines, line)) EXPECT_LE(line.size(), 79u) << line;
  // The words of the whole text, one blank between each, as a reader takes them in.
  std::istringstream words(help);
  // Each word is put in with a blank before it, which undoes line breaks and indents: "a b"
  // wrapped after "a" still reads " a b".
  std::string word, joined;
  while (words >> word) joined.append(" ").append(word);
  for (const InputHelp& input : KeysAndMouse()) {
    // The leading blank makes the match begin at a word. Inputs and effects must have single
    // blanks between their words, or they could not be found in the joined text.
    std::string entry = " ";  // built piece by piece: GCC 12 at -O3 takes `" " + s` for overlap
    entry.append(input.input).append(" ").append(input.effect);
    EXPECT_NE(joined.find(entry), std::string::npos) << input.input;
  }
}

}  // namespace
}  // namespace twosets
