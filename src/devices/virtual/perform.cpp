// The one switch from the user's actions to the virtual device's scripted input.
#include "devices/virtual/perform.h"

namespace twosets {

// Turns one recorded action into two calls on the device: the first passes on when it is due, the
// second what the user does. The action's verb decides which of its other fields are read; the
// rest are ignored.
void Perform(VirtualDevice& device, const UserAction& action) {
  // Zero is a valid call number: call 0 goes to AtCall, while -1 leaves the action to Timed, with
  // the same at value.
  if (action.call >= 0) {
    device.AtCall(action.call, action.at);
  } else {
    device.Timed(action.at);
  }
  switch (action.verb) {
    case UserVerb::kClick:
      device.Click(action.x, action.y);
      break;
    case UserVerb::kHold:
      device.Hold(action.x, action.y, action.ms);
      break;
    case UserVerb::kBoth:
      device.Both(action.x, action.y);
      break;
    // The right-button verbs pass no position, so x and y set on such an action have no effect.
    case UserVerb::kRightClick:
      device.RightClick();
      break;
    case UserVerb::kRightHold:
      device.RightHold(action.ms);
      break;
    case UserVerb::kMove:
      device.Move(action.x, action.y);
      break;
    case UserVerb::kType:
      device.Type(action.text);
      break;
    case UserVerb::kEnter:
      device.Enter();
      break;
    case UserVerb::kBackspace:
      device.Backspace();
      break;
    case UserVerb::kEscape:
      device.Escape();
      break;
    case UserVerb::kBreak:
      device.Break();
      break;
    case UserVerb::kClose:
      device.Close();
      break;
    case UserVerb::kWait:
      device.Wait(action.ms);
      break;
    case UserVerb::kFailRead:
      device.FailRead();
      break;
    case UserVerb::kInterrupt:
      device.Interrupt();
      break;
    case UserVerb::kDisconnect:
      device.Disconnect();
      break;
    case UserVerb::kButtons:
      // The cast keeps the low eight bits of the button mask: 0x101 would arrive as 1.
      device.SetButtons(action.x, action.y, static_cast<uint8_t>(action.buttons));
      break;
  }
}

}  // namespace twosets
