// twosets: the program in a window on the desktop.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/program.h"
#include "app/options.h"
#include "devices/sdl/sdl_device.h"
#ifdef _WIN32
#include "devices/sdl/windows_console.h"
#endif

namespace {
extern "C" void OnInterrupt(int) { twosets::SdlDevice::NoteInterrupt(); }
}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  twosets::AttachToParentConsole();
  twosets::HandleConsoleBreaks(twosets::SdlDevice::NoteInterrupt);
  twosets::HandleWindowBreakKey(twosets::SdlDevice::NoteInterrupt);
#endif
  // Answered before anything of SDL starts, so that --help and --version need no display.
  const twosets::ProgramOptions options = twosets::ReadProgramOptions(
      std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  if (!options.run) return options.exitCode;
  std::signal(SIGINT, OnInterrupt);
  twosets::SdlDevice device;
  return twosets::RunProgram(device);
}
