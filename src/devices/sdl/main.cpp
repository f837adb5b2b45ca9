// twosets: the program in a window on the desktop.
#include <csignal>

#include "analysis/program.h"
#include "devices/sdl/sdl_device.h"

namespace {
extern "C" void OnInterrupt(int) { twosets::SdlDevice::NoteInterrupt(); }
}  // namespace

int main() {
  std::signal(SIGINT, OnInterrupt);
  twosets::SdlDevice device;
  return twosets::RunProgram(device);
}
