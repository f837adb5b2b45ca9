// The usage words of TwoSets, kept once for the desktop program and the page.
#include "app/usage.h"

#include <algorithm>

#include "app/version.h"

namespace twosets {
namespace {

// One short of the 80 columns, so a full line leaves the last column free.
constexpr size_t kLineWidth = 79;

// The order here is the order of the help table. The wrapping breaks only at spaces, so no word of
// an effect may be longer than the effect column, 57 characters with the present inputs.
constexpr InputHelp kKeysAndMouse[] = {
    {"left button", "adds a point where the pointer is (held down: a point about every 300 ms)"},
    {"right button", "ends the current set (both buttons together: ends it too, without a point)"},
    {"Enter", "leaves the current analysis screen"},
    {"other keys",
     "echoed at the top left of the screen; Backspace erases a character, Esc the line"},
    {"Ctrl+C, Ctrl+Break",
     "ends the program at its next key read, with exit code 255; a second Ctrl+C in the "
     "terminal ends it at once"},
    {"Alt+Enter, F11", "toggles full screen (never reaches the program)"},
    {"F9", "toggles whole-number scales only (never reaches the program)"},
    {"F12, Print Screen",
     "saves the screen as a PNG in the pictures folder (never reaches the program)"},
    {"closing the window", "ends the program at once, with exit code 255"},
};

}  // namespace

// The span views a constant array of literals, so it stays valid for the whole run and the caller
// owns nothing.
std::span<const InputHelp> KeysAndMouse() { return kKeysAndMouse; }

// The text ends with a newline, so ReadProgramOptions writes it as it is.
std::string ProgramHelp() {
  std::string text =
      "usage: twosets [--record FILE] | --play FILE | --help | --version\n"
      "\n"
      "An interactive plane-geometry exercise on two point sets. Click a first set\n"
      "(white) and a second set (magenta) on the plot frame; four analysis screens\n"
      "follow: a circle around the first set, then the nearest pair, the farthest pair\n"
      "and the centroids, each with the line that separates the two sets.\n"
      "\n"
      "Keys and mouse:\n";
  size_t width = 0;
  // The longest inputs have 18 characters, which puts the effects at column 22 and leaves them 57.
  for (const InputHelp& help : kKeysAndMouse) width = std::max(width, help.input.size());
  // Each effect is wrapped at word ends so that the table fits a terminal's 80 columns.
  const size_t indent = 2 + width + 2;
  for (const InputHelp& help : kKeysAndMouse) {
    std::string line = std::string(2, ' ').append(help.input);
    std::string_view rest = help.effect;
    while (!rest.empty()) {
      // The first line is padded after its input, later ones from empty. The indent exceeds the
      // longest input, so the subtraction cannot wrap below zero.
      line.append(indent - line.size(), ' ');
      size_t take = rest.size();
      // A space at index 57 still counts, as the 57 characters before it just fit. The left
      // button's effect has 73 characters: its last usable space is at 53, so "about every 300
      // ms)" moves to the next line.
      if (indent + take > kLineWidth) take = rest.rfind(' ', kLineWidth - indent);
      line.append(rest.substr(0, take));
      text.append(line).append("\n");
      line.clear();
      // Drops the space at the break as well. The last piece has none, hence the limit to what is
      // left.
      rest.remove_prefix(std::min(rest.size(), take + 1));
    }
  }
  // Broken by hand, since only the table is wrapped. An option added to ReadProgramOptions needs
  // its line here and in the usage line.
  text +=
      "\n"
      "Options:\n"
      "  --record FILE  writes the session, as it goes, as a script that\n"
      "                 twosets-replay replays to the same screens and exit code\n"
      "  --play FILE    shows a recording or a replay script in the window at its\n"
      "                 pace (Esc or closing the window ends it)\n"
      "  --help         shows this text and exits\n"
      "  --version      shows the version and exits\n"
      "\n"
      "Exit codes: 0 after the last screen; 1 when graphics cannot start; 2 when the\n"
      "--record FILE cannot be created or the --play FILE is not a script; 3 when the\n"
      "played script has run out; 255 after Ctrl+C or a closed window; a run-time\n"
      "error's number otherwise.\n";
  return text;
}

// Has no newline at its end; ReadProgramOptions adds it.
std::string VersionLine(std::string_view programName) {
  return std::string(programName).append(" ").append(kVersion);
}

}  // namespace twosets
