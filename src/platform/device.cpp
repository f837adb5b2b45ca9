// The device binding of the running program.
#include "platform/device.h"

#include <cassert>

namespace twosets {
namespace {
Device* boundDevice = nullptr;
}  // namespace

Device& CurrentDevice() {
  assert(boundDevice != nullptr && "no device bound: run the program through RunProgram");
  return *boundDevice;
}

void BindDevice(Device* device) { boundDevice = device; }

}  // namespace twosets
