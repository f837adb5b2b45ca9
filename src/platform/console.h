// The console: keyboard line input echoed at the text cursor, text output, and Ctrl-Break.
#pragma once
#include <string_view>

namespace twosets {

// Puts the console into its start-up state: text mode, cursor at the top left.
void ConsoleStartUp();

// Told by the graphics library when the screen enters (true) or leaves graphics mode; in graphics
// mode the console draws its text onto the graphics screen, starting at the top left.
void ConsoleSetGraphicsMode(bool on);

// Reads one line from the keyboard and throws it away: returns when Enter is pressed. Typed
// characters are echoed, Backspace erases the last one, Esc the whole line, and at most 126 are
// taken. A noted Ctrl-Break echoes "^C" and ends the program with exit code 255; a failed read is
// a fatal run-time error.
void ReadLine();

// Writes a line of text to standard output (and, in graphics mode, onto the screen).
void WriteLine(std::string_view text);

// Reports a fatal run-time error on standard output.
void WriteRunTimeError(int number);

inline constexpr int kMaxLineLength = 126;
inline constexpr int kConsoleTextColour = 7;  // light grey, the console's default attribute
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

}  // namespace twosets
