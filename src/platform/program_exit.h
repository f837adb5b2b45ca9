// How a run of the program ends: an exit with a code, or a fatal run-time error.
#pragma once

namespace twosets {

// Thrown by Exit; the run of the program unwinds to RunProgram, which returns the code.
struct ProgramExit {
  int code;
};

// Thrown by RunError; RunProgram writes the run-time error line and returns the number.
struct RunTimeError {
  int number;
};

// Ends the program with an exit code.
[[noreturn]] void Exit(int code);

// Ends the program with a fatal run-time error (for example 200 for a division by zero).
[[noreturn]] void RunError(int number);

// The line a fatal run-time error writes: "Runtime error 200 at 0000:0000.".
const char* RunTimeErrorLine(int number, char (&buffer)[64]);

// Run-time error numbers of the arithmetic and of the console.
inline constexpr int kErrorDiskRead = 100;
inline constexpr int kErrorDivisionByZero = 200;
inline constexpr int kErrorFloatOverflow = 205;
inline constexpr int kErrorInvalidFloat = 207;

}  // namespace twosets
