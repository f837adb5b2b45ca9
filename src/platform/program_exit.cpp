// Program exit and the run-time error line.
#include "platform/program_exit.h"

#include <cstring>

namespace twosets {

void Exit(int code) { throw ProgramExit{code}; }

void RunError(int number) { throw RunTimeError{number}; }

const char* RunTimeErrorLine(int number, char (&buffer)[64]) {
  // The failing code position is not tracked; every error reports the program's entry segment.
  // Formatted by hand: printf would bring its floating-point formatting into the page's program.
  const int shown = (number % 1000 + 1000) % 1000;
  std::strcpy(buffer, "Runtime error 000 at 0000:0000.");
  buffer[14] = static_cast<char>('0' + shown / 100);
  buffer[15] = static_cast<char>('0' + shown / 10 % 10);
  buffer[16] = static_cast<char>('0' + shown % 10);
  return buffer;
}

}  // namespace twosets
