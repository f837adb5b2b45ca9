// A user's action carried out on the virtual device.
#pragma once
#include "devices/common/user_action.h"
#include "devices/virtual/virtual_device.h"

namespace twosets {

// Adds the action to the device's script, to happen after the ones before it.
void Perform(VirtualDevice& device, const UserAction& action);

}  // namespace twosets
