// Program exit and the run-time error line.
#include "platform/program_exit.h"

#include <cstdio>

namespace twosets {

void Exit(int code) { throw ProgramExit{code}; }

void RunError(int number) { throw RunTimeError{number}; }

const char* RunTimeErrorLine(int number, char (&buffer)[64]) {
  // The failing code position is not tracked; every error reports the program's entry segment.
  std::snprintf(buffer, sizeof buffer, "Runtime error %03d at 0000:0000.", number % 1000);
  return buffer;
}

}  // namespace twosets
